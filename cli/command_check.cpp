// check: whether fifa.fat is, byte for byte, what a run would write now; when
// it is not, what differs: slots added, removed or renamed, records added,
// removed or changed, with the first few by name.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/folder_archives.h"
#include "cli/printable.h"

namespace {

constexpr std::size_t kNamesShown = 5;

struct SlotChange {
    int slot = 0;
    const char* change = "";  // "added", "removed", "renamed"
    std::string was, now;
};

// One record as the account names it.
struct RecordNote {
    std::string name;  // empty when no archive gives it
    std::string archive;
    std::uint32_t entry = 0;
    std::uint32_t hash = 0;
};

struct RecordChanges {
    std::size_t count = 0;
    std::vector<RecordNote> first;  // the first kNamesShown
    void Add(RecordNote note) {
        if (++count <= kNamesShown) first.push_back(std::move(note));
    }
};

struct Account {
    std::vector<SlotChange> slots;
    RecordChanges added, removed, changed;
    bool reordered = false;  // the same records in another order
};

bool SameRecord(const FatRecord& a, const FatFile& fatA, const FatRecord& b, const FatFile& fatB) {
    return a.entryIndex == b.entryIndex && a.unpackedSize == b.unpackedSize &&
           a.compressed == b.compressed && a.archiveIndex == b.archiveIndex &&
           fatA.SlotName(a.archiveIndex) == fatB.SlotName(b.archiveIndex);
}

Account Compare(const FatFile& old, const FatFile& now, const DryRun& run) {
    Account account;
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
        const bool wasUsed = !old.SlotUnused(slot), isUsed = !now.SlotUnused(slot);
        const std::string was(old.SlotName(slot)), is(now.SlotName(slot));
        if (!wasUsed && isUsed) {
            account.slots.push_back({slot, "added", "", is});
        } else if (wasUsed && !isUsed) {
            account.slots.push_back({slot, "removed", was, ""});
        } else if (wasUsed && isUsed && was != is) {
            account.slots.push_back({slot, "renamed", was, is});
        }
    }

    const FolderArchives folder(run);
    const auto noteOfNew = [&](const FatRecord& record) {
        const DryRunArchive& archive = run.archives[record.archiveIndex];
        return RecordNote{archive.entries[record.entryIndex].name, archive.name, record.entryIndex,
                          record.nameHash};
    };
    const auto noteOfOld = [&](const FatRecord& record) {
        const EntryLookup lookup = folder.LookUp(old, record);
        const bool named =
            lookup.state == EntryState::Matches || lookup.state == EntryState::OtherData;
        return RecordNote{named ? lookup.name : "", std::string(old.SlotName(record.archiveIndex)),
                          record.entryIndex, record.nameHash};
    };

    std::map<std::uint64_t, std::size_t> oldByKey;
    for (std::size_t k = 0; k < old.records.size(); ++k) oldByKey.emplace(KeyOf(old.records[k]), k);
    std::map<std::uint64_t, std::size_t> nowByKey;
    for (std::size_t k = 0; k < now.records.size(); ++k) nowByKey.emplace(KeyOf(now.records[k]), k);

    for (const FatRecord& record : now.records) {
        const auto found = oldByKey.find(KeyOf(record));
        if (found == oldByKey.end()) {
            account.added.Add(noteOfNew(record));
        } else if (!SameRecord(old.records[found->second], old, record, now)) {
            account.changed.Add(noteOfNew(record));
        }
    }
    for (const FatRecord& record : old.records) {
        if (!nowByKey.contains(KeyOf(record))) account.removed.Add(noteOfOld(record));
    }
    account.reordered =
        account.added.count == 0 && account.removed.count == 0 && account.changed.count == 0 &&
        !std::equal(old.records.begin(), old.records.end(), now.records.begin(), now.records.end(),
                    [](const FatRecord& a, const FatRecord& b) { return KeyOf(a) == KeyOf(b); });
    return account;
}

Json NotesJson(const RecordChanges& changes) {
    Json list = Json::array();
    for (const RecordNote& note : changes.first) {
        Json json;
        if (!note.name.empty()) PutText(json, "name", note.name);
        json["hash"] = note.hash;
        PutText(json, "archive", note.archive);
        json["entry"] = note.entry;
        list.push_back(json);
    }
    return list;
}

std::string NotesText(const RecordChanges& changes) {
    std::string text;
    for (const RecordNote& note : changes.first) {
        if (!text.empty()) text += ", ";
        text += note.name.empty() ? Hex32(note.hash) : Printable(note.name);
        text += " (" + Printable(note.archive) + ", entry " + std::to_string(note.entry) + ")";
    }
    if (changes.count > changes.first.size()) text += ", ...";
    return text;
}

void PrintAccount(const CommandContext& context, const Account& account, int status) {
    if (context.json) {
        Json json;
        json["type"] = "check";
        json["state"] = "stale";
        json["status"] = status;
        json["slots"] = Json::array();
        for (const SlotChange& change : account.slots) {
            Json slot;
            slot["slot"] = change.slot;
            slot["change"] = change.change;
            if (!change.was.empty()) PutText(slot, "was", change.was);
            if (!change.now.empty()) PutText(slot, "now", change.now);
            json["slots"].push_back(slot);
        }
        const auto counts = [&](const char* key, const RecordChanges& changes) {
            json["records_" + std::string(key)] = changes.count;
            json["first_" + std::string(key)] = NotesJson(changes);
        };
        counts("added", account.added);
        counts("removed", account.removed);
        counts("changed", account.changed);
        json["records_reordered"] = account.reordered;
        WriteJsonLine(context.out, json);
        return;
    }
    PrintLine(context, "fifa.fat is stale: a run would write another fat now.");
    for (const SlotChange& change : account.slots) {
        std::string line = "  slot " + std::to_string(change.slot) + ": ";
        if (std::string_view(change.change) == "added") {
            line += Printable(change.now) + " added";
        } else if (std::string_view(change.change) == "removed") {
            line += Printable(change.was) + " removed";
        } else {
            line += Printable(change.was) + " renamed to " + Printable(change.now);
        }
        PrintLine(context, line);
    }
    if (account.reordered) {
        PrintLine(context, "  records: the same, in another order");
        return;
    }
    const bool recordsDiffer =
        account.added.count > 0 || account.removed.count > 0 || account.changed.count > 0;
    if (!recordsDiffer && account.slots.empty()) {
        PrintLine(context, "  the archive slots hold other bytes after their names");
        return;
    }
    PrintLine(context, "  records: " + std::to_string(account.added.count) + " added, " +
                           std::to_string(account.removed.count) + " removed, " +
                           std::to_string(account.changed.count) + " changed");
    if (account.added.count > 0) PrintLine(context, "    added: " + NotesText(account.added));
    if (account.removed.count > 0) PrintLine(context, "    removed: " + NotesText(account.removed));
    if (account.changed.count > 0) PrintLine(context, "    changed: " + NotesText(account.changed));
}

void PrintState(const CommandContext& context, const char* state, int status,
                std::string_view text) {
    if (context.json) {
        Json json;
        json["type"] = "check";
        json["state"] = state;
        json["status"] = status;
        WriteJsonLine(context.out, json);
    } else {
        PrintLine(context, text);
    }
}

}  // namespace

int CheckCommand(const CommandContext& context) {
    const DryRun run = DryRunFor(context, "check");
    if (run.fat.empty()) {
        PrintState(context, "nothing-read", kExitNothingRead,
                   "No archive can be read: a run would write no fifa.fat.");
        return kExitNothingRead;
    }
    const FatRead old = ReadFatFor(context, "check", kFatPath);
    if (old.bytes == run.fat) {
        PrintState(context, "up-to-date", kExitOk,
                   "fifa.fat is up to date: a run would write it as it is.");
        return kExitOk;
    }
    PrintAccount(context, Compare(old.fat, FatOf(run), run), kExitStale);
    return kExitStale;
}
