// check: whether fifa.fat is, byte for byte, what a run would write now; when
// it is not, what differs: archives added, removed or renamed in their slot,
// those moved to another slot (told once for each run of them), records
// added, removed or changed, with the first few by name and, for those
// changed, the fields that differ.
#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "cli/check_finding.h"
#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/folder_archives.h"
#include "cli/observer_pair.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "formats/format_error.h"

namespace zelvor {

namespace {

constexpr std::size_t kNamesShown = 5;

constexpr char kNothingReadText[] = "No archive can be read: a run would write no fifa.fat.";
constexpr char kUpToDateText[] = "fifa.fat is up to date: a run would write it as it is.";
constexpr char kStaleText[] = "fifa.fat is stale: a run would write another fat now.";

enum class SlotChangeKind { Added, Removed, Renamed };

// The word a slot change is told by, in text and in JSON.
const char* NameOf(SlotChangeKind kind) {
    switch (kind) {
        case SlotChangeKind::Added:
            return "added";
        case SlotChangeKind::Removed:
            return "removed";
        case SlotChangeKind::Renamed:
            return "renamed";
    }
    return "";
}

struct SlotChange {
    int slot = 0;
    SlotChangeKind kind = SlotChangeKind::Renamed;
    std::string was, now;
};

// A record of the fat compared: its fields, with its slot's name.
struct Compared {
    const FatRecord* record;
    std::string_view slotName;
};

bool SameRecord(const Compared& a, const Compared& b) {
    return a.record->entryIndex == b.record->entryIndex &&
           a.record->unpackedSize == b.record->unpackedSize &&
           a.record->compressed == b.record->compressed &&
           a.record->archiveIndex == b.record->archiveIndex && a.slotName == b.slotName;
}

// An archive named in a slot of one fat and not in the other.
struct ArchiveInSlot {
    int slot = 0;
    std::string name;
};

// An archive named in both fats, in another slot.
struct ArchiveMove {
    std::string name;
    int was = 0, now = 0;
};

// A field of a record that differs between the old fat and the new.
struct FieldChange {
    const char* field;               // its JSON key
    std::uint32_t was = 0, now = 0;  // a number, or the compressed flag
    std::string wasName, nowName;    // the archive: the names in the slots
};

// One record as the account names it.
struct RecordNote {
    std::string name;  // empty when no archive gives it
    std::string archive;
    std::uint32_t entry = 0;
    std::uint32_t hash = 0;
    std::vector<FieldChange> fields;  // of a record changed
    bool archiveIsSlot = true;        // `archive` is a slot's name, not the folder's
};

struct RecordChanges {
    std::size_t count = 0;
    std::vector<RecordNote> first;  // the first kNamesShown
    // Whether the next record counted is one of those named.
    bool NamesNext() const { return count < kNamesShown; }
    void Add(RecordNote note) {
        if (++count <= kNamesShown) first.push_back(std::move(note));
    }
};

struct Account {
    std::vector<SlotChange> slots;
    std::vector<ArchiveInSlot> archivesAdded, archivesRemoved;  // in the order of the slots
    std::vector<ArchiveMove> archivesMoved;                     // in the order of the old slots
    RecordChanges added, removed, changed;
    bool reordered = false;  // the same records in another order
};

FieldChange NumberChange(const char* field, std::uint32_t was, std::uint32_t now) {
    return {field, was, now, {}, {}};
}

// The fields in which the record `now` differs from `was`.
std::vector<FieldChange> FieldsChanged(const Compared& was, const Compared& now) {
    std::vector<FieldChange> fields;
    const FatRecord& a = *was.record;
    const FatRecord& b = *now.record;
    if (a.archiveIndex != b.archiveIndex) {
        fields.push_back(NumberChange("slot", a.archiveIndex, b.archiveIndex));
    }
    if (was.slotName != now.slotName) {
        fields.push_back({"archive", 0, 0, std::string(was.slotName), std::string(now.slotName)});
    }
    if (a.entryIndex != b.entryIndex) {
        fields.push_back(NumberChange("entry", a.entryIndex, b.entryIndex));
    }
    if (a.unpackedSize != b.unpackedSize) {
        fields.push_back(NumberChange("unpacked_size", a.unpackedSize, b.unpackedSize));
    }
    if ((a.compressed != 0) != (b.compressed != 0)) {
        fields.push_back(
            NumberChange("compressed", a.compressed != 0 ? 1u : 0u, b.compressed != 0 ? 1u : 0u));
    }
    return fields;
}

// The archives of the slots of `old` and `now` matched by name: those that
// only one of them names, and those that both name in other slots.
void CompareArchives(const FatFile& old, const FatFile& now, Account& account) {
    std::vector<bool> matched(FatLayout::kSlotCount, false);
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
        if (old.SlotUnused(slot)) continue;
        const std::string_view name = old.SlotName(slot);
        int found = -1;
        // The same slot first, so that an archive named twice stays put where it can.
        if (!now.SlotUnused(slot) && now.SlotName(slot) == name && !matched[slot]) found = slot;
        for (int k = 0; found < 0 && k < FatLayout::kSlotCount; ++k) {
            if (!matched[k] && !now.SlotUnused(k) && now.SlotName(k) == name) found = k;
        }
        if (found < 0) {
            account.archivesRemoved.push_back({slot, std::string(name)});
            continue;
        }
        matched[found] = true;
        if (found != slot) account.archivesMoved.push_back({std::string(name), slot, found});
    }
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
        if (!matched[slot] && !now.SlotUnused(slot)) {
            account.archivesAdded.push_back({slot, std::string(now.SlotName(slot))});
        }
    }
}

// The records of a fat by their keys, each key once (the first record with it).
class ByKey {
  public:
    template <class Records>
    explicit ByKey(const Records& records) {
        keys_.reserve(records.size());
        std::uint32_t k = 0;
        for (const FatRecord& record : records) keys_.push_back({KeyOf(record), k++});
        std::stable_sort(keys_.begin(), keys_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // The index of the first record with `key`.
    std::optional<std::uint32_t> Find(std::uint64_t key) const {
        const auto found = std::lower_bound(keys_.begin(), keys_.end(), key,
                                            [](const std::pair<std::uint64_t, std::uint32_t>& a,
                                               std::uint64_t b) { return a.first < b; });
        if (found == keys_.end() || found->first != key) return std::nullopt;
        return found->second;
    }

  private:
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys_;
};

// A record that the account names, once the folder has been looked at again:
// the new fat's by the entry the run reads for it, the old fat's only where
// that entry still has the record's keys.
struct NotePlace {
    RecordChanges* changes;
    std::size_t index;  // in changes->first
    FatRecord record;
    std::string slotName;
    bool old;
};

// Compares the old fat with the table a run would write now; the names of the
// records noted are put in later (NameNotes).
// `account` is where the places point, filled in place.
void Compare(const FatFile& old, const FatTable& table, Account& account,
             std::vector<NotePlace>& places) {
    FatFile now;
    now.slots = table.slotBytes();
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
        const bool wasUsed = !old.SlotUnused(slot), isUsed = !now.SlotUnused(slot);
        const std::string was(old.SlotName(slot)), is(now.SlotName(slot));
        if (!wasUsed && isUsed) {
            account.slots.push_back({slot, SlotChangeKind::Added, "", is});
        } else if (wasUsed && !isUsed) {
            account.slots.push_back({slot, SlotChangeKind::Removed, was, ""});
        } else if (wasUsed && isUsed && was != is) {
            account.slots.push_back({slot, SlotChangeKind::Renamed, was, is});
        }
    }

    CompareArchives(old, now, account);

    const std::deque<FatRecord>& records = table.recordList();
    const auto note = [&](RecordChanges& changes, const FatFile& fat, const FatRecord& record,
                          std::vector<FieldChange> fields = {}) {
        if (!changes.NamesNext()) {
            ++changes.count;
            return;
        }
        const std::string slotName(fat.SlotName(record.archiveIndex));
        changes.Add(
            RecordNote{"", slotName, record.entryIndex, record.nameHash, std::move(fields), true});
        places.push_back({&changes, changes.count - 1, record, slotName, &fat == &old});
    };
    const ByKey oldByKey(old.records);
    const ByKey nowByKey(records);
    for (const FatRecord& record : records) {
        const std::optional<std::uint32_t> found = oldByKey.Find(KeyOf(record));
        if (!found) {
            note(account.added, now, record);
            continue;
        }
        const Compared was{&old.records[*found], old.SlotName(old.records[*found].archiveIndex)};
        const Compared is{&record, now.SlotName(record.archiveIndex)};
        if (!SameRecord(was, is)) {
            note(account.changed, now, record,
                 account.changed.NamesNext() ? FieldsChanged(was, is) : std::vector<FieldChange>{});
        }
    }
    for (const FatRecord& record : old.records) {
        if (!nowByKey.Find(KeyOf(record))) note(account.removed, old, record);
    }
    account.reordered =
        account.added.count == 0 && account.removed.count == 0 && account.changed.count == 0 &&
        !std::equal(old.records.begin(), old.records.end(), records.begin(), records.end(),
                    [](const FatRecord& a, const FatRecord& b) { return KeyOf(a) == KeyOf(b); });
}

Json NotesJson(const RecordChanges& changes) {
    Json list = Json::array();
    for (const RecordNote& note : changes.first) {
        Json json;
        if (!note.name.empty()) PutText(json, "name", note.name);
        json["hash"] = note.hash;
        if (note.archiveIsSlot) {
            PutSlotText(json, "archive", note.archive);
        } else {
            PutText(json, "archive", note.archive);
        }
        json["entry"] = note.entry;
        if (!note.fields.empty()) {
            json["fields"] = Json::array();
            for (const FieldChange& field : note.fields) {
                Json change;
                change["field"] = field.field;
                if (std::string_view(field.field) == "archive") {
                    PutSlotText(change, "was", field.wasName);
                    PutSlotText(change, "now", field.nowName);
                } else if (std::string_view(field.field) == "compressed") {
                    change["was"] = field.was != 0;
                    change["now"] = field.now != 0;
                } else {
                    change["was"] = field.was;
                    change["now"] = field.now;
                }
                json["fields"].push_back(change);
            }
        }
        list.push_back(json);
    }
    return list;
}

// "unpacked 12 -> 22", "compressed no -> yes", "archive a.big -> b.big".
std::string FieldText(const FieldChange& field) {
    const std::string_view key = field.field;
    if (key == "archive") {
        return "archive " + PrintableSlot(field.wasName) + " -> " + PrintableSlot(field.nowName);
    }
    if (key == "compressed") {
        return std::string("compressed ") + (field.was != 0 ? "yes" : "no") + " -> " +
               (field.now != 0 ? "yes" : "no");
    }
    const std::string name = key == "unpacked_size" ? "unpacked" : std::string(key);
    return name + " " + std::to_string(field.was) + " -> " + std::to_string(field.now);
}

// "one slot", "two slots", "5 slots".
std::string SlotsText(int count) {
    if (count == 1) return "one slot";
    if (count == 2) return "two slots";
    return std::to_string(count) + " slots";
}

// The archives moved, a line for each run of them that moved together: next
// to each other in the old fat, and by the same number of slots.
std::vector<std::string> MovesText(const std::vector<ArchiveMove>& moves) {
    std::vector<std::string> lines;
    for (std::size_t first = 0, last; first < moves.size(); first = last + 1) {
        const int by = moves[first].now - moves[first].was;
        last = first;
        while (last + 1 < moves.size() && moves[last + 1].was == moves[last].was + 1 &&
               moves[last + 1].now - moves[last + 1].was == by) {
            ++last;
        }
        // In the words of the slot numbers: a later slot has a higher number.
        const std::string direction =
            " moved " + SlotsText(by < 0 ? -by : by) + (by < 0 ? " earlier" : " later");
        const ArchiveMove& a = moves[first];
        const ArchiveMove& b = moves[last];
        if (first == last) {
            lines.push_back(PrintableSlot(a.name) + direction + " (slot " + std::to_string(a.was) +
                            ", now " + std::to_string(a.now) + ")");
        } else {
            lines.push_back(std::to_string(last - first + 1) + " archives" + direction + ": " +
                            PrintableSlot(a.name) + " to " + PrintableSlot(b.name) + " (slots " +
                            std::to_string(a.was) + "-" + std::to_string(b.was) + ", now " +
                            std::to_string(a.now) + "-" + std::to_string(b.now) + ")");
        }
    }
    return lines;
}

// The archives added and removed by slot, one removed and one added in the
// same slot told as a rename.
std::vector<std::string> ArchivesText(const Account& account) {
    std::vector<std::string> lines;
    std::size_t r = 0, a = 0;
    const auto& removed = account.archivesRemoved;
    const auto& added = account.archivesAdded;
    while (r < removed.size() || a < added.size()) {
        const int slot = std::min(r < removed.size() ? removed[r].slot : FatLayout::kSlotCount,
                                  a < added.size() ? added[a].slot : FatLayout::kSlotCount);
        const bool wasThere = r < removed.size() && removed[r].slot == slot;
        const bool isThere = a < added.size() && added[a].slot == slot;
        std::string line = "slot " + std::to_string(slot) + ": ";
        if (wasThere && isThere) {
            line +=
                PrintableSlot(removed[r++].name) + " renamed to " + PrintableSlot(added[a++].name);
        } else if (wasThere) {
            line += PrintableSlot(removed[r++].name) + " removed";
        } else {
            line += PrintableSlot(added[a++].name) + " added";
        }
        lines.push_back(line);
    }
    return lines;
}

std::string NotesText(const RecordChanges& changes) {
    std::string text;
    for (const RecordNote& note : changes.first) {
        if (!text.empty()) text += ", ";
        text += note.name.empty() ? Hex32(note.hash) : Printable(note.name);
        text += " (" +
                (note.archiveIsSlot ? PrintableSlot(note.archive) : Printable(note.archive)) +
                ", entry " + std::to_string(note.entry);
        for (std::size_t k = 0; k < note.fields.size(); ++k) {
            text += k == 0 ? ": " : ", ";
            text += FieldText(note.fields[k]);
        }
        text += ")";
    }
    if (changes.count > changes.first.size()) text += ", ...";
    return text;
}

Json AccountJson(const Account& account, int status) {
    Json json;
    json["type"] = "check";
    json["state"] = "stale";
    json["status"] = status;
    json["slots"] = Json::array();
    for (const SlotChange& change : account.slots) {
        Json slot;
        slot["slot"] = change.slot;
        slot["change"] = NameOf(change.kind);
        if (!change.was.empty()) PutSlotText(slot, "was", change.was);
        if (!change.now.empty()) PutSlotText(slot, "now", change.now);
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
    const auto archives = [&](const char* key, const std::vector<ArchiveInSlot>& list) {
        json[key] = Json::array();
        for (const ArchiveInSlot& archive : list) {
            Json item;
            item["slot"] = archive.slot;
            PutSlotText(item, "name", archive.name);
            json[key].push_back(item);
        }
    };
    archives("archives_added", account.archivesAdded);
    archives("archives_removed", account.archivesRemoved);
    json["archives_moved"] = Json::array();
    for (const ArchiveMove& move : account.archivesMoved) {
        Json item;
        PutSlotText(item, "name", move.name);
        item["was_slot"] = move.was;
        item["now_slot"] = move.now;
        json["archives_moved"].push_back(item);
    }
    return json;
}

// The account as text, a line each, names printable.
std::vector<std::string> AccountLines(const Account& account) {
    std::vector<std::string> lines{kStaleText};
    for (const std::string& line : ArchivesText(account)) lines.push_back("  " + line);
    for (const std::string& line : MovesText(account.archivesMoved)) {
        lines.push_back("  " + line);
    }
    if (account.reordered) {
        lines.push_back("  records: the same, in another order");
        return lines;
    }
    const bool recordsDiffer =
        account.added.count > 0 || account.removed.count > 0 || account.changed.count > 0;
    if (!recordsDiffer && account.slots.empty()) {
        lines.push_back("  the archive slots hold other bytes after their names");
        return lines;
    }
    lines.push_back("  records: " + std::to_string(account.added.count) + " added, " +
                    std::to_string(account.removed.count) + " removed, " +
                    std::to_string(account.changed.count) + " changed");
    if (account.added.count > 0) lines.push_back("    added: " + NotesText(account.added));
    if (account.removed.count > 0) lines.push_back("    removed: " + NotesText(account.removed));
    if (account.changed.count > 0) lines.push_back("    changed: " + NotesText(account.changed));
    return lines;
}

void PrintAccount(const CommandContext& context, const Account& account, int status) {
    if (context.json) {
        WriteJsonLine(context.out, AccountJson(account, status));
        return;
    }
    for (const std::string& line : AccountLines(account)) PrintLine(context, line);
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

// Compares fifa.fat with the table once the run has made it, a chunk of records
// at a time; only when they differ is the old fat read whole, for the account.
class Checker : public RunObserver {
  public:
    void TableComplete(const FatTable& table) override {
        tableComplete_ = true;
        const std::optional<std::string> filePath = FilePathOf(kFatPath);
        try {
            FatReader old(filePath->c_str());
            const std::deque<FatRecord>& records = table.recordList();
            bool same =
                old.head().slots == table.slotBytes() && old.recordCount() == records.size();
            auto next = records.begin();
            for (auto chunk = old.Next(); !chunk.empty(); chunk = old.Next()) {
                for (const FatRecord& record : chunk) {
                    if (!same) continue;  // read on: a damaged record is refused all the same
                    const FatRecord& now = *next++;
                    same = record.nameHash == now.nameHash && record.bucket == now.bucket &&
                           record.entryIndex == now.entryIndex &&
                           record.unpackedSize == now.unpackedSize &&
                           record.archiveIndex == now.archiveIndex &&
                           record.compressed == now.compressed && record.reserved == now.reserved;
                }
            }
            upToDate_ = same;
            if (!same) Compare(ReadFat(filePath->c_str()), table, account_, places_);
        } catch (const FormatError& error) {
            const std::string& why = error.detail().why;
            failure_ = error.message() + (why.empty() ? "" : " (" + why + ")");
        }
    }

    bool tableComplete() const { return tableComplete_; }
    bool upToDate() const { return upToDate_; }
    const std::optional<std::string>& failure() const { return failure_; }
    Account& account() { return account_; }
    std::vector<NotePlace>& places() { return places_; }

  private:
    bool tableComplete_ = false;
    bool upToDate_ = false;
    std::optional<std::string> failure_;
    Account account_;
    std::vector<NotePlace> places_;
};

// The names of the records the account notes, from a second look at the
// folder that keeps only their entries.
void NameNotes(const CommandContext& context, std::vector<NotePlace>& places) {
    if (places.empty()) return;
    FolderArchives folder{FolderArchives::OnlyWanted{}};
    for (const NotePlace& place : places) folder.Want(place.slotName, place.record.entryIndex);
    ObserveDryRun(context, folder);
    for (const NotePlace& place : places) {
        RecordNote& note = place.changes->first[place.index];
        const int archive = folder.ArchiveNamed(place.slotName);
        const EntryLookup lookup = folder.LookUp(archive, place.record);
        if (place.old) {
            const bool named =
                lookup.state == EntryState::Matches || lookup.state == EntryState::OtherData;
            if (named) note.name = lookup.name;
        } else if (archive != FolderArchives::kNoArchive) {
            note.name = lookup.name;
            note.archive = folder.ArchiveName(archive);
            note.archiveIsSlot = false;
        }
    }
}

// check's dry run, with `beside` observing it too; when the fat is stale, the
// names of the account put in.
RunOutcome RunCheck(const CommandContext& context, Checker& checker, RunObserver& beside) {
    ObserverPair both(checker, beside);
    const RunOutcome outcome = ObserveDryRun(context, both);
    if (checker.tableComplete() && !checker.failure() && !checker.upToDate()) {
        NameNotes(context, checker.places());
    }
    return outcome;
}

}  // namespace

CheckFinding FindFatState(const CommandContext& context, RunObserver& beside) {
    Checker checker;
    CheckFinding finding;
    finding.outcome = RunCheck(context, checker, beside);
    if (!checker.tableComplete()) {
        finding.state = "nothing-read";
        finding.lines = {kNothingReadText};
    } else if (checker.failure()) {
        finding.failure = checker.failure();
    } else if (checker.upToDate()) {
        finding.state = "up-to-date";
        finding.lines = {kUpToDateText};
    } else {
        finding.state = "stale";
        finding.lines = AccountLines(checker.account());
    }
    return finding;
}

int CheckCommand(const CommandContext& context) {
    Checker checker;
    RunCheck(context, checker, NoObserver());
    if (!checker.tableComplete()) {
        PrintState(context, "nothing-read", kExitNothingRead, kNothingReadText);
        return kExitNothingRead;
    }
    if (checker.failure()) throw CommandFailure{*checker.failure(), kExitNoFat};
    if (checker.upToDate()) {
        PrintState(context, "up-to-date", kExitOk, kUpToDateText);
        return kExitOk;
    }
    PrintAccount(context, checker.account(), kExitMismatch);
    return kExitMismatch;
}

}  // namespace zelvor
