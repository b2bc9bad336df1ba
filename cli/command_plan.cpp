// plan: what a run would do, from a dry run: the archives in the order a run
// reads them, the matches it refuses or leaves out, and for every name held
// more than once the archive that supplies it and the entries refused.
#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli/command_support.h"
#include "cli/display_width.h"
#include "cli/duplicate_pairs.h"
#include "cli/exit_status.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "cli/searched_folder.h"
#include "run/directory_search.h"
#include "run/system_names.h"

namespace zelvor {

namespace {

// Where the entry counts of the archives start: after the longest name a slot
// holds (15 bytes), as it is shown.
constexpr std::size_t kNameColumn = 16;

// An entry of an archive read, by its slot and position, with its name.
struct Place {
    int slot = 0;
    std::uint32_t entryIndex = 0;
    std::string name;
};

struct PlannedArchive {
    std::string name;      // the match, as the run opens it
    std::string slotName;  // the name as its slot in the fat holds it
    std::uint32_t entries = 0;
};

struct Refusal {
    std::string name;
    std::string reason;   // the warning the run shows
    FormatDetail detail;  // why and where the reader refused it
};

// The record a run keeps for a name, and the entries refused because of it.
struct DuplicateGroup {
    Place kept;
    std::vector<Place> refused;
};

// An entry that no record can take: its extension has no type code.
struct Unsupported {
    Place place;
    std::string reason;
};

// An archive left by Cancel at a duplicate.
struct CutShort {
    int slot = 0;
    std::uint32_t afterEntry = 0;
    std::uint32_t entriesLeftOut = 0;
};

// What a run would do, as it tells it.
class Plan : public RunObserver {
  public:
    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override {
        archives.resize(static_cast<std::size_t>(slot) + 1);
        archives.back() = {name, std::string(slotName),
                           static_cast<std::uint32_t>(std::max(archive.entryCount, 0))};
    }
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override {
        refused.push_back({name, reason, detail});
    }
    void ArchiveLeftOut(const std::string& name) override { leftOut.push_back(name); }
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName, const FatRecord& kept) override {
        ++duplicateCount;
        auto [group, added] = groupOf_.emplace(KeyOf(record), duplicates.size());
        if (added) duplicates.push_back({{kept.archiveIndex, kept.entryIndex, ""}, {}});
        duplicates[group->second].refused.push_back({slot, entryIndex, std::string(entryName)});
    }
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                          const std::string& reason) override {
        unsupported.push_back({{slot, entryIndex, std::string(entryName)}, reason});
    }
    void ArchiveCutShort(int slot, std::uint32_t entryIndex,
                         std::uint32_t entriesLeftOut) override {
        cutShort.push_back({slot, entryIndex, entriesLeftOut});
    }
    void TableComplete(const FatTable& table) override {
        writesFat = true;
        records = table.recordList().size();
    }

    // The names of the entries kept, from a second look at the folder that
    // keeps only those.
    void NameKept(const CommandContext& context) {
        if (duplicates.empty()) return;
        FolderArchives folder{FolderArchives::OnlyWanted{}};
        for (const DuplicateGroup& group : duplicates) {
            folder.Want(archives[group.kept.slot].slotName, group.kept.entryIndex);
        }
        ObserveDryRun(context, folder);
        for (DuplicateGroup& group : duplicates) {
            FatRecord record;
            record.entryIndex = group.kept.entryIndex;
            const EntryLookup lookup =
                folder.LookUp(folder.ArchiveNamed(archives[group.kept.slot].slotName), record);
            group.kept.name = lookup.name;
        }
    }

    std::vector<PlannedArchive> archives;    // archive k takes slot k
    std::vector<Refusal> refused;            // in the order of the search
    std::vector<std::string> leftOut;        // matches after the 99th archive
    std::vector<DuplicateGroup> duplicates;  // in the order of the first refusal
    std::size_t duplicateCount = 0;
    std::vector<Unsupported> unsupported;
    std::vector<CutShort> cutShort;
    bool writesFat = false;
    std::size_t records = 0;

  private:
    std::unordered_map<std::uint64_t, std::size_t> groupOf_;  // key -> group
};

const std::string& ArchiveAt(const Plan& plan, const Place& place) {
    return plan.archives[place.slot].name;
}

Json PlaceJson(const Plan& plan, const Place& place) {
    Json json;
    PutText(json, "archive", ArchiveAt(plan, place));
    json["slot"] = place.slot;
    json["entry"] = place.entryIndex;
    PutText(json, "name", place.name);
    return json;
}

// "a.big (entry 3)", with the entry's name when it differs from `name`.
std::string PlaceText(const Plan& plan, const Place& place, const std::string& name) {
    std::string text =
        Printable(ArchiveAt(plan, place)) + " (entry " + std::to_string(place.entryIndex);
    if (place.name != name) text += ", as " + Printable(place.name);
    return text + ")";
}

void PrintJson(const CommandContext& context, const Plan& plan, int status) {
    for (std::size_t slot = 0; slot < plan.archives.size(); ++slot) {
        Json json;
        json["type"] = "archive";
        json["slot"] = slot;
        PutText(json, "name", plan.archives[slot].name);
        PutSlotText(json, "slot_name", plan.archives[slot].slotName);
        json["entries"] = plan.archives[slot].entries;
        WriteJsonLine(context.out, json);
    }
    for (const Refusal& refusal : plan.refused) {
        Json json;
        json["type"] = "refused";
        PutUtf8Text(json, "name", refusal.name);
        PutUtf8Text(json, "reason", refusal.reason);
        if (!refusal.detail.why.empty()) json["detail"] = DetailJson(refusal.detail);
        WriteJsonLine(context.out, json);
    }
    for (const std::string& name : plan.leftOut) {
        Json json;
        json["type"] = "left-out";
        PutUtf8Text(json, "name", name);
        WriteJsonLine(context.out, json);
    }
    for (const DuplicateGroup& group : plan.duplicates) {
        Json json;
        json["type"] = "duplicate";
        PutText(json, "name", group.kept.name);
        json["kept"] = PlaceJson(plan, group.kept);
        json["refused"] = Json::array();
        for (const Place& place : group.refused) json["refused"].push_back(PlaceJson(plan, place));
        WriteJsonLine(context.out, json);
    }
    for (const CutShort& cut : plan.cutShort) {
        Json json;
        json["type"] = "cut-short";
        PutText(json, "archive", plan.archives[cut.slot].name);
        json["slot"] = cut.slot;
        json["after_entry"] = cut.afterEntry;
        json["entries_left_out"] = cut.entriesLeftOut;
        WriteJsonLine(context.out, json);
    }
    for (const Unsupported& entry : plan.unsupported) {
        Json json;
        json["type"] = "unsupported";
        json.update(PlaceJson(plan, entry.place));
        PutText(json, "reason", entry.reason);
        WriteJsonLine(context.out, json);
    }
    Json json;
    json["type"] = "plan";
    json["status"] = status;
    json["writes_fat"] = plan.writesFat;
    json["archives"] = plan.archives.size();
    json["records"] = plan.records;
    json["refused"] = plan.refused.size();
    json["left_out"] = plan.leftOut.size();
    json["duplicates"] = plan.duplicateCount;
    json["unsupported"] = plan.unsupported.size();
    if (!plan.writesFat) PutUtf8Text(json, "folder", SearchedFolder(*context.files));
    WriteJsonLine(context.out, json);
}

// The sums of the duplicates by pair of archives, as a run tells them.
std::vector<std::string> PairLines(const Plan& plan) {
    std::vector<DuplicatePair> pairs;
    std::map<std::pair<int, int>, std::size_t> pairIndex;
    for (const DuplicateGroup& group : plan.duplicates) {
        for (const Place& place : group.refused) {
            const auto [at, added] =
                pairIndex.emplace(std::pair(place.slot, group.kept.slot), pairs.size());
            if (added) pairs.push_back({place.slot, group.kept.slot, 0});
            ++pairs[at->second].count;
        }
    }
    std::vector<PairArchive> archives;
    // The folder's names as the run opens them, also those told as text.
    std::vector<std::string> names;
    for (const std::string& name : plan.leftOut) names.push_back(SystemNameOf(name).value_or(name));
    for (const PlannedArchive& archive : plan.archives) {
        archives.push_back({archive.name, archive.entries});
        names.push_back(archive.name);
    }
    for (const Refusal& refusal : plan.refused)
        names.push_back(SystemNameOf(refusal.name).value_or(refusal.name));
    return DuplicateAccount(pairs, archives, names);
}

void PrintText(const CommandContext& context, const Plan& plan) {
    if (!plan.archives.empty()) {
        PrintLine(context, "Archives, in the order a run reads them:");
        // The names as shown, escapes and all; the column as wide as the
        // widest of them and a space.
        std::vector<std::string> shown;
        std::size_t column = kNameColumn;
        for (const PlannedArchive& archive : plan.archives) {
            shown.push_back(Printable(archive.name));
            column = std::max(column, DisplayWidth(shown.back()) + 1);
        }
        for (std::size_t slot = 0; slot < plan.archives.size(); ++slot) {
            const PlannedArchive& archive = plan.archives[slot];
            const std::size_t count = archive.entries;
            std::string line = "  slot " + Padded(std::to_string(slot), 3) +
                               Padded(shown[slot], column) + std::to_string(count) +
                               (count == 1 ? " entry" : " entries");
            // The slot's bytes again only where they read otherwise.
            if (const std::string inSlot = PrintableSlot(archive.slotName); inSlot != shown[slot]) {
                line += " (in the fat as \"" + inSlot + "\", in Windows-" +
                        std::to_string(SlotCodePage()) + ")";
            }
            PrintLine(context, line);
        }
    }
    if (!plan.refused.empty()) {
        PrintLine(context, "Refused:");
        for (const Refusal& refusal : plan.refused) {
            std::string line =
                "  " + PrintableUtf8(refusal.name) + ": " + PrintableUtf8(refusal.reason);
            if (!refusal.detail.why.empty()) line += " (" + Printable(refusal.detail.why) + ")";
            PrintLine(context, line);
        }
    }
    if (!plan.leftOut.empty()) {
        PrintLine(context, "Left out, after the 99th archive:");
        for (const std::string& name : plan.leftOut) PrintLine(context, "  " + PrintableUtf8(name));
    }
    if (!plan.duplicates.empty()) {
        // The sums first, then each name.
        PrintLine(context, "Duplicates, by pair of archives:");
        for (const std::string& line : PairLines(plan)) PrintLine(context, "  " + line);
        PrintLine(context, "Names held more than once (the first archive read keeps a name):");
        for (const DuplicateGroup& group : plan.duplicates) {
            const std::string& name = group.kept.name;
            std::string line = "  " + Printable(name) + ": from " +
                               PlaceText(plan, group.kept, name) + "; not from ";
            for (std::size_t k = 0; k < group.refused.size(); ++k) {
                if (k > 0) line += ", ";
                line += PlaceText(plan, group.refused[k], name);
            }
            PrintLine(context, line);
        }
    }
    for (const CutShort& cut : plan.cutShort) {
        PrintLine(context, "Cancel leaves out the rest of " +
                               Printable(plan.archives[cut.slot].name) + " after entry " +
                               std::to_string(cut.afterEntry) + ": " +
                               std::to_string(cut.entriesLeftOut) + " entries");
    }
    if (!plan.unsupported.empty()) {
        PrintLine(context, "Left out, no supported type:");
        for (const Unsupported& entry : plan.unsupported) {
            PrintLine(context, "  " + Printable(entry.place.name) + " in " +
                                   Printable(ArchiveAt(plan, entry.place)));
        }
    }
    if (!plan.writesFat) {
        PrintLine(context, "No archive can be read: a run would write no fifa.fat.");
        PrintLine(context, "Hint: " + NothingReadHint(*context.files, plan.refused.size()));
    } else {
        PrintLine(context, "A run would write fifa.fat with " +
                               std::to_string(plan.archives.size()) + " archives and " +
                               std::to_string(plan.records) + " records.");
    }
}

}  // namespace

int PlanCommand(const CommandContext& context) {
    Plan plan;
    const RunOutcome outcome = ObserveDryRun(context, plan);
    plan.NameKept(context);
    const int status = ExitStatusOf(outcome);
    if (context.json) {
        PrintJson(context, plan, status);
    } else {
        PrintText(context, plan);
    }
    return status;
}

}  // namespace zelvor
