// plan: what a run would do, writing nothing: the archives in the order a run
// reads them, the matches it refuses or leaves out, and for every name held
// more than once the archive that supplies it and the entries refused.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/printable.h"
#include "formats/fat_keys.h"
#include "formats/format_error.h"

namespace {

// The record a run keeps for a name, and the entries refused because of it.
struct DuplicateGroup {
    DryRunPlace kept;
    std::vector<DryRunPlace> refused;
};

// An entry that no record can take: its extension has no type code.
struct Unsupported {
    DryRunPlace place;
    std::string reason;
};

struct Plan {
    DryRun run;
    FatFile fat;
    std::vector<DuplicateGroup> duplicates;  // in the order of the first refusal
    std::vector<Unsupported> unsupported;
    std::vector<DryRunPlace> cutShort;  // archives left by Cancel at this duplicate
};

Plan MakePlan(const CommandContext& context, DryRun run) {
    Plan plan;
    plan.run = std::move(run);
    plan.fat = FatOf(plan.run);

    std::map<std::uint64_t, std::size_t> kept;  // key -> record
    for (std::size_t k = 0; k < plan.fat.records.size(); ++k) {
        kept.emplace(KeyOf(plan.fat.records[k]), k);
    }
    std::map<std::size_t, std::size_t> groupOf;  // record -> group
    for (const DryRunDuplicate& duplicate : plan.run.duplicates) {
        const std::size_t record = kept.at(KeyOf(duplicate.keys));
        auto [group, added] = groupOf.emplace(record, plan.duplicates.size());
        if (added) {
            const FatRecord& keeper = plan.fat.records[record];
            plan.duplicates.push_back({{keeper.archiveIndex, keeper.entryIndex}, {}});
        }
        plan.duplicates[group->second].refused.push_back({duplicate.slot, duplicate.entryIndex});
        if (context.answer == MessageAnswer::AnswerCancel) {
            plan.cutShort.push_back({duplicate.slot, duplicate.entryIndex});
        }
    }
    for (const DryRunPlace& place : plan.run.unsupported) {
        const std::string& name = plan.run.archives[place.slot].entries[place.entryIndex].name;
        std::string reason;
        try {
            TypeCodeOf(name);
        } catch (const FormatError& error) {
            reason = error.message();
        }
        plan.unsupported.push_back({{place.slot, place.entryIndex}, reason});
    }
    return plan;
}

const DryRunEntry& EntryAt(const Plan& plan, DryRunPlace place) {
    return plan.run.archives[place.slot].entries[place.entryIndex];
}
const std::string& ArchiveAt(const Plan& plan, DryRunPlace place) {
    return plan.run.archives[place.slot].name;
}

Json PlaceJson(const Plan& plan, DryRunPlace place) {
    Json json;
    PutText(json, "archive", ArchiveAt(plan, place));
    json["slot"] = place.slot;
    json["entry"] = place.entryIndex;
    PutText(json, "name", EntryAt(plan, place).name);
    return json;
}

// "a.big (entry 3)", with the entry's name when it differs from `name`.
std::string PlaceText(const Plan& plan, DryRunPlace place, const std::string& name) {
    std::string text =
        Printable(ArchiveAt(plan, place)) + " (entry " + std::to_string(place.entryIndex);
    if (EntryAt(plan, place).name != name) text += ", as " + Printable(EntryAt(plan, place).name);
    return text + ")";
}

std::size_t EntriesLeftOut(const Plan& plan, DryRunPlace place) {
    return plan.run.archives[place.slot].entries.size() - place.entryIndex - 1;
}

void PrintJson(const CommandContext& context, const Plan& plan, int status) {
    const DryRun& run = plan.run;
    for (std::size_t slot = 0; slot < run.archives.size(); ++slot) {
        Json json;
        json["type"] = "archive";
        json["slot"] = slot;
        PutText(json, "name", run.archives[slot].name);
        PutText(json, "slot_name", run.archives[slot].slotName);
        json["entries"] = run.archives[slot].entries.size();
        WriteJsonLine(context.out, json);
    }
    for (const DryRunRefusal& refusal : run.refused) {
        Json json;
        json["type"] = "refused";
        PutText(json, "name", refusal.name);
        PutText(json, "reason", refusal.reason);
        WriteJsonLine(context.out, json);
    }
    for (const std::string& name : run.leftOut) {
        Json json;
        json["type"] = "left-out";
        PutText(json, "name", name);
        WriteJsonLine(context.out, json);
    }
    for (const DuplicateGroup& group : plan.duplicates) {
        Json json;
        json["type"] = "duplicate";
        PutText(json, "name", EntryAt(plan, group.kept).name);
        json["kept"] = PlaceJson(plan, group.kept);
        json["refused"] = Json::array();
        for (const DryRunPlace& place : group.refused)
            json["refused"].push_back(PlaceJson(plan, place));
        WriteJsonLine(context.out, json);
    }
    for (const DryRunPlace& place : plan.cutShort) {
        Json json;
        json["type"] = "cut-short";
        PutText(json, "archive", ArchiveAt(plan, place));
        json["slot"] = place.slot;
        json["after_entry"] = place.entryIndex;
        json["entries_left_out"] = EntriesLeftOut(plan, place);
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
    json["writes_fat"] = !run.fat.empty();
    json["archives"] = run.archives.size();
    json["records"] = plan.fat.records.size();
    json["refused"] = run.refused.size();
    json["left_out"] = run.leftOut.size();
    json["duplicates"] = run.duplicates.size();
    json["unsupported"] = plan.unsupported.size();
    WriteJsonLine(context.out, json);
}

void PrintText(const CommandContext& context, const Plan& plan) {
    const DryRun& run = plan.run;
    if (!run.archives.empty()) {
        PrintLine(context, "Archives, in the order a run reads them:");
        for (std::size_t slot = 0; slot < run.archives.size(); ++slot) {
            const DryRunArchive& archive = run.archives[slot];
            const std::size_t count = archive.entries.size();
            std::string line = "  slot " + Padded(std::to_string(slot), 3) +
                               Padded(Printable(archive.name), 16) + std::to_string(count) +
                               (count == 1 ? " entry" : " entries");
            if (archive.slotName != archive.name) {
                line += " (in the fat as \"" + Printable(archive.slotName) + "\")";
            }
            PrintLine(context, line);
        }
    }
    if (!run.refused.empty()) {
        PrintLine(context, "Refused:");
        for (const DryRunRefusal& refusal : run.refused) {
            PrintLine(context, "  " + Printable(refusal.name) + ": " + Printable(refusal.reason));
        }
    }
    if (!run.leftOut.empty()) {
        PrintLine(context, "Left out, after the 99th archive:");
        for (const std::string& name : run.leftOut) PrintLine(context, "  " + Printable(name));
    }
    if (!plan.duplicates.empty()) {
        PrintLine(context, "Names held more than once (the first archive read keeps a name):");
        for (const DuplicateGroup& group : plan.duplicates) {
            const std::string& name = EntryAt(plan, group.kept).name;
            std::string line = "  " + Printable(name) + ": from " +
                               PlaceText(plan, group.kept, name) + "; not from ";
            for (std::size_t k = 0; k < group.refused.size(); ++k) {
                if (k > 0) line += ", ";
                line += PlaceText(plan, group.refused[k], name);
            }
            PrintLine(context, line);
        }
    }
    for (const DryRunPlace& place : plan.cutShort) {
        PrintLine(context, "Cancel leaves out the rest of " + Printable(ArchiveAt(plan, place)) +
                               " after entry " + std::to_string(place.entryIndex) + ": " +
                               std::to_string(EntriesLeftOut(plan, place)) + " entries");
    }
    if (!plan.unsupported.empty()) {
        PrintLine(context, "Left out, no supported type:");
        for (const Unsupported& entry : plan.unsupported) {
            PrintLine(context, "  " + Printable(EntryAt(plan, entry.place).name) + " in " +
                                   Printable(ArchiveAt(plan, entry.place)));
        }
    }
    if (run.fat.empty()) {
        PrintLine(context, "No archive can be read: a run would write no fifa.fat.");
    } else {
        PrintLine(context, "A run would write fifa.fat with " +
                               std::to_string(run.archives.size()) + " archives and " +
                               std::to_string(plan.fat.records.size()) + " records.");
    }
}

}  // namespace

int PlanCommand(const CommandContext& context) {
    const Plan plan = MakePlan(context, DryRunFor(context, "plan"));
    const int status = ExitStatusOf(plan.run.outcome);
    if (context.json) {
        PrintJson(context, plan, status);
    } else {
        PrintText(context, plan);
    }
    return status;
}
