/*
 * Compares a fat read from a file with one held in memory and tells the differences as text or
 * JSON. The old fat comes through a FatReader in chunks, in one pass; the new one is indexed by
 * key, so that records are paired whatever their order. SameFat gives a quick yes or no, while
 * CompareFats fills a FatAccount, first with archives and slots, then with records. AccountLines
 * and AccountJson turn that account into output and compare nothing themselves. The notes start
 * without names; account.noted points at them so that names can be put in before the output is
 * made.
 */
#include "cli/fat_comparison.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "cli/command_support.h"
#include "cli/printable.h"

namespace zelvor {

namespace {

// The limit holds for each list of notes on its own; the counts beside the lists go on past it.
constexpr std::size_t kNamesShown = 5;

// These words are the values of `change` in the JSON, so altering one alters that output.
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

// A record of a fat compared: its fields, with its slot's name.
struct Compared {
    const FatRecord* record;
    std::string_view slotName;
};

// The key is not compared, because CompareFats pairs records by key before it asks. The slot
// number and the slot's name both count: the same number can stand for another archive in the
// other fat.
bool SameRecord(const Compared& a, const Compared& b) {
    return a.record->entryIndex == b.record->entryIndex &&
           a.record->unpackedSize == b.record->unpackedSize &&
           a.record->compressed == b.record->compressed &&
           a.record->archiveIndex == b.record->archiveIndex && a.slotName == b.slotName;
}

// Whether `now` differs from `was` in nothing but the slot number, the slot
// holding the same archive's name.
bool OnlyMoved(const Compared& was, const Compared& now) {
    return was.slotName == now.slotName && was.record->entryIndex == now.record->entryIndex &&
           was.record->unpackedSize == now.record->unpackedSize &&
           was.record->compressed == now.record->compressed;
}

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
    // Any value but 0 counts as compressed, and the change is kept as 0 or 1, so going from one
    // nonzero value to another adds no field.
    if ((a.compressed != 0) != (b.compressed != 0)) {
        fields.push_back(
            NumberChange("compressed", a.compressed != 0 ? 1u : 0u, b.compressed != 0 ? 1u : 0u));
    }
    return fields;
}

// The archives of the slots of `old` and `now` matched by name: those that
// only one of them names, and those that both name in other slots.
void CompareArchives(const FatFile& old, const FatFile& now, FatAccount& account) {
    // Marks the slots of `now` already paired, so that an archive named twice in the old fat needs
    // two slots in the new one to count as kept twice. With a, b before and x, a, b now, a moves
    // from 0 to 1, b from 1 to 2, and x is left unmatched in slot 0, which makes it added.
    std::vector<bool> matched(FatLayout::kSlotCount, false);
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
        if (old.SlotUnused(slot)) continue;
        const std::string_view name = old.SlotName(slot);
        int found = -1;
        // The same slot first, so that an archive named twice stays put where it can.
        if (!now.SlotUnused(slot) && now.SlotName(slot) == name && !matched[slot]) found = slot;
        // Runs when the same slot did not match, and stops at the lowest free slot with the name.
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

bool Holds(const std::vector<ArchiveInSlot>& list, int slot) {
    return std::any_of(list.begin(), list.end(),
                       [slot](const ArchiveInSlot& archive) { return archive.slot == slot; });
}

// The slots that name another archive now, told by what their archives did.
void CompareSlots(const FatFile& old, const FatFile& now, FatAccount& account) {
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
        const bool wasUsed = !old.SlotUnused(slot), isUsed = !now.SlotUnused(slot);
        const std::string was(old.SlotName(slot)), is(now.SlotName(slot));
        const bool added = Holds(account.archivesAdded, slot);
        const bool removed = Holds(account.archivesRemoved, slot);
        if (!wasUsed && isUsed) {
            account.slots.push_back({slot, SlotChangeKind::Added, "", is, added});
        } else if (wasUsed && !isUsed) {
            account.slots.push_back({slot, SlotChangeKind::Removed, was, "", removed});
        } else if (wasUsed && isUsed && was != is) {
            // When one archive came and another went in the same slot, it is a rename. It is also
            // a rename when neither happened and moved archives just pass through the slot, but
            // then it is not told.
            const SlotChangeKind kind = added && !removed   ? SlotChangeKind::Added
                                        : removed && !added ? SlotChangeKind::Removed
                                                            : SlotChangeKind::Renamed;
            account.slots.push_back({slot, kind, was, is, added || removed});
        }
    }
}

// The records of a held fat by their keys, each key once (the first record with it).
class ByKey {
  public:
    explicit ByKey(const HeldFat& fat) {
        keys_.reserve(fat.size());
        for (std::size_t k = 0; k < fat.size(); ++k) {
            keys_.push_back({KeyOf(fat[k]), static_cast<std::uint32_t>(k)});
        }
        // A stable sort leaves records with equal keys in the order of the fat, and that is what
        // makes the lower bound in Find the first of them.
        std::stable_sort(keys_.begin(), keys_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // The index of the first record with `key`.
    std::optional<std::uint32_t> Find(std::uint64_t key) const {
        const auto found = std::lower_bound(keys_.begin(), keys_.end(), key,
                                            [](const std::pair<std::uint64_t, std::uint32_t>& a,
                                               std::uint64_t b) { return a.first < b; });
        // Without the second test, a missing key would be answered with the next higher one.
        if (found == keys_.end() || found->first != key) return std::nullopt;
        return found->second;
    }

  private:
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys_;
};

// The first few records of the new fat that changed, in its order, whatever
// the order in which the old fat's records find them.
class FirstChanged {
  public:
    // Keeps the smallest indexes offered, in ascending order. With 2, 4, 6, 8, 9 held, 12 is
    // merely counted, while 5 goes in after 4 and pushes out 9. An index must not be offered
    // twice; CompareFats sees to that with `matched`.
    void Offer(std::uint32_t now, const FatRecord& was) {
        ++count_;
        if (first_.size() == kNamesShown && now > first_.back().first) return;
        first_.insert(std::upper_bound(first_.begin(), first_.end(), now,
                                       [](std::uint32_t a, const auto& b) { return a < b.first; }),
                      {now, was});
        if (first_.size() > kNamesShown) first_.pop_back();
    }
    // Fields are worked out here, for the few records kept, rather than for each record offered.
    // `records` and `first` grow together, so that index n means the same record in both.
    RecordChanges Notes(const HeldFat& now, const FatFile& oldSlots) const {
        RecordChanges changes;
        changes.count = count_;
        for (const auto& [k, was] : first_) {
            const FatRecord& record = now[k];
            const FatFile& nowSlots = now.slots();
            changes.records.push_back(record);
            changes.first.push_back(
                {"", std::string(nowSlots.SlotName(record.archiveIndex)), record.entryIndex,
                 record.nameHash,
                 FieldsChanged({&was, oldSlots.SlotName(was.archiveIndex)},
                               {&record, nowSlots.SlotName(record.archiveIndex)}),
                 true});
        }
        return changes;
    }

  private:
    std::size_t count_ = 0;
    // The old record is held by value, so it does not depend on the chunk it was read from.
    std::vector<std::pair<std::uint32_t, FatRecord>> first_;  // by the new fat's order
};

RecordNote NoteOf(const FatFile& slots, const FatRecord& record) {
    return {"",
            std::string(slots.SlotName(record.archiveIndex)),
            record.entryIndex,
            record.nameHash,
            {},
            true};
}

// Keeps the first few records in the order of the calls. That is enough for added and removed
// records, which are met in the order of their own fat; changed ones are met in the old fat's
// order but shown in the new one's, so they go through FirstChanged.
void Note(RecordChanges& changes, const FatFile& slots, const FatRecord& record) {
    if (++changes.count > kNamesShown) return;
    changes.first.push_back(NoteOf(slots, record));
    changes.records.push_back(record);
}

}  // namespace

// The records are reached through a pointer into the table, so the table must outlive this object
// and keep its records unchanged meanwhile.
HeldFat::HeldFat(const FatTable& table) : deque_(&table.recordList()) {
    slots_.slots = table.slotBytes();
    size_ = deque_->size();
}

HeldFat::HeldFat(const FatFile& fat) : span_(fat.records), size_(fat.records.size()) {
    slots_.slots = fat.slots;
}

bool SameFat(FatReader& old, const HeldFat& now) {
    // The whole slot bytes are compared, not just the names, so fats whose names and records agree
    // can still differ here. AccountLines has a line for that case.
    bool same = old.head().slots == now.slots().slots && old.recordCount() == now.size();
    std::size_t k = 0;
    for (auto chunk = old.Next(); !chunk.empty(); chunk = old.Next()) {
        for (const FatRecord& record : chunk) {
            if (!same) continue;  // read on: a damaged record is refused all the same
            // `same` can be true here only if the counts were equal, which keeps `k` inside `now`
            // as long as the reader gives no more records than it announced. After the first
            // difference `now` is not read again.
            same = record == now[k++];
        }
    }
    return same;
}

// The reader must stand at its first record, because the order is checked by position, and it is
// read to its end. The account is added to, not cleared, so it should come in empty.
void CompareFats(FatReader& old, const HeldFat& now, FatAccount& account) {
    const FatFile& oldSlots = old.head();
    const FatFile& nowSlots = now.slots();
    CompareArchives(oldSlots, nowSlots, account);
    CompareSlots(oldSlots, nowSlots, account);

    const ByKey nowByKey(now);
    std::vector<bool> matched(now.size(), false);
    // `changed` takes every paired record that differs; `changedInPlace` leaves out those that
    // merely moved to another slot along with their archive.
    FirstChanged changed, changedInPlace;
    // Counts, by slot of the new fat, the names that are now served by an archive of another name.
    std::vector<std::size_t> nowFrom(FatLayout::kSlotCount, 0);
    bool sameOrder = old.recordCount() == now.size();
    std::size_t k = 0;
    for (auto chunk = old.Next(); !chunk.empty(); chunk = old.Next()) {
        for (const FatRecord& record : chunk) {
            const std::uint64_t key = KeyOf(record);
            // Once false it stays false, and `now[k]` is no longer read. It starts out true only
            // for equal counts, which keeps `k` in range.
            if (sameOrder) sameOrder = KeyOf(now[k]) == key;
            ++k;
            const std::optional<std::uint32_t> found = nowByKey.Find(key);
            if (!found) {
                Note(account.removed, oldSlots, record);
                continue;
            }
            // A later record of the old fat with the same keys is compared with nothing.
            if (matched[*found]) continue;
            matched[*found] = true;
            const FatRecord& is = now[*found];
            const Compared was{&record, oldSlots.SlotName(record.archiveIndex)};
            const Compared isNow{&is, nowSlots.SlotName(is.archiveIndex)};
            if (SameRecord(was, isNow)) continue;
            changed.Offer(*found, record);
            // If an archive goes from slot 3 to slot 4, its untouched records differ in the slot
            // number alone. They are counted here, so that they do not bury the real changes among
            // the notes.
            if (OnlyMoved(was, isNow)) {
                ++account.movedWithArchives;
                continue;
            }
            changedInPlace.Offer(*found, record);
            if (was.slotName != isNow.slotName) ++nowFrom[is.archiveIndex];
        }
    }
    // What no old record was paired with is new. This has to wait until the old fat is read to its
    // end.
    for (std::size_t n = 0; n < now.size(); ++n) {
        if (!matched[n]) Note(account.added, nowSlots, now[n]);
    }
    account.changed = changed.Notes(now, oldSlots);
    account.changedInPlace = changedInPlace.Notes(now, oldSlots);
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
        if (nowFrom[slot] > 0) {
            account.namesNowFrom.push_back(
                {slot, std::string(nowSlots.SlotName(slot)), nowFrom[slot]});
        }
    }
    // Only the sequence is left to differ once no record was added, removed or changed.
    // `sameOrder` looks at keys alone, which is enough here because the fields of paired records
    // have been compared already.
    account.reordered = account.added.count == 0 && account.removed.count == 0 &&
                        account.changed.count == 0 && !sameOrder;

    // Stores pointers to the notes inside the account's own lists. It therefore runs last, when
    // these lists are complete, and they must not grow or be replaced while account.noted is in
    // use.
    const auto notedOf = [&](RecordChanges& changes, bool isOld) {
        for (std::size_t n = 0; n < changes.first.size(); ++n) {
            RecordNote& note = changes.first[n];
            account.noted.push_back({&note, changes.records[n], note.archive, isOld});
        }
    };
    notedOf(account.added, false);
    notedOf(account.removed, true);
    // The changed records are noted as they are in the new fat, so they are not marked as old.
    notedOf(account.changed, false);
    notedOf(account.changedInPlace, false);
}

namespace {

Json NotesJson(const RecordChanges& changes) {
    Json list = Json::array();
    for (const RecordNote& note : changes.first) {
        Json json;
        // A note whose name was not found has no `name` at all; its hash is always there to tell
        // the record by.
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
                // An archive change carries its values in the two names and leaves the numbers at
                // 0; the other fields use the numbers. `compressed` is written as true or false.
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

// "unpacked 12 -> 22", "compressed no -> yes", "from a.big" (the archive it
// came from before).
std::string FieldText(const FieldChange& field) {
    const std::string_view key = field.field;
    // The new archive is not repeated, because NoteText has already put it before the fields.
    if (key == "archive") return "from " + PrintableSlot(field.wasName);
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
    // Relies on the moves being in the order of their old slots, as CompareArchives adds them. If
    // a and b go from slots 0 and 1 to 1 and 2, both move by 1 and share one entry: `2 archives
    // moved one slot later: a to b`, then `slots 0-1, now 1-2`. A gap in the old slots or another
    // distance starts a new entry.
    for (std::size_t first = 0, last; first < moves.size(); first = last + 1) {
        // Never 0, since an archive that kept its slot is not listed as moved. A negative number
        // means an earlier slot.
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
            // The slots on a line of their own, so that both fit a terminal.
            lines.push_back(std::to_string(last - first + 1) + " archives" + direction + ": " +
                            PrintableSlot(a.name) + " to " + PrintableSlot(b.name));
            lines.push_back("  slots " + std::to_string(a.was) + "-" + std::to_string(b.was) +
                            ", now " + std::to_string(a.now) + "-" + std::to_string(b.now));
        }
    }
    return lines;
}

// The slots that name another archive, by the word their JSON has.
std::vector<std::string> SlotsText(const FatAccount& account) {
    std::vector<std::string> lines;
    for (const SlotChange& change : account.slots) {
        // A change that is not told comes from archives that moved, and MovesText gives those
        // lines. The JSON lists it all the same.
        if (!change.told) continue;
        std::string line = "slot " + std::to_string(change.slot) + ": ";
        switch (change.kind) {
            case SlotChangeKind::Added:
                line += PrintableSlot(change.now) + " added";
                break;
            case SlotChangeKind::Removed:
                line += PrintableSlot(change.was) + " removed";
                break;
            case SlotChangeKind::Renamed:
                line += PrintableSlot(change.was) + " renamed to " + PrintableSlot(change.now);
                break;
        }
        lines.push_back(line);
    }
    return lines;
}

// One line a record noted: "  NAME (ARCHIVE, entry N: FIELD was -> now, ...)".
std::string NoteText(const RecordNote& note) {
    std::string text = note.name.empty() ? Hex32(note.hash) : Printable(note.name);
    text += " (" + (note.archiveIsSlot ? PrintableSlot(note.archive) : Printable(note.archive)) +
            ", entry " + std::to_string(note.entry);
    // A record from another archive has another slot number too: the
    // archive says it.
    const bool otherArchive = std::any_of(
        note.fields.begin(), note.fields.end(),
        [](const FieldChange& field) { return std::string_view(field.field) == "archive"; });
    bool first = true;
    for (const FieldChange& field : note.fields) {
        // `first` stays true when a field is passed over, so the list still opens with a colon and
        // not a comma.
        if (otherArchive && std::string_view(field.field) == "slot") continue;
        text += first ? ": " : ", ";
        text += FieldText(field);
        first = false;
    }
    return text + ")";
}

// "    WHAT: " and the first note, then a line for each other note below it,
// and "..." when more are left out.
void NotesLines(std::vector<std::string>& lines, const char* what, const RecordChanges& changes) {
    if (changes.count == 0) return;
    const std::string head = std::string("    ") + what + ": ";
    for (std::size_t k = 0; k < changes.first.size(); ++k) {
        // The later lines are indented by the length of the head, so that the notes line up below
        // the first one.
        lines.push_back((k == 0 ? head : std::string(head.size(), ' ')) +
                        NoteText(changes.first[k]));
    }
    // With 8 records and 5 notes this adds `... (3 more)`. The test also keeps the unsigned
    // subtraction from going below zero.
    if (changes.count > changes.first.size()) {
        lines.push_back(std::string(head.size(), ' ') + "... (" +
                        std::to_string(changes.count - changes.first.size()) + " more)");
    }
}

std::string NamesText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " name" : " names");
}

std::string RecordsText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " record" : " records");
}

}  // namespace

// Meant for fats that SameFat has found to differ: the lines for reordered records and for other
// slot bytes are reached by ruling out the other differences, not by a test of their own.
std::vector<std::string> AccountLines(const FatAccount& account) {
    std::vector<std::string> lines;
    for (const std::string& line : SlotsText(account)) lines.push_back("  " + line);
    for (const std::string& line : MovesText(account.archivesMoved)) {
        lines.push_back("  " + line);
    }
    if (account.reordered) {
        lines.push_back("  records: the same, in another order");
        return lines;
    }
    const bool recordsDiffer =
        account.added.count > 0 || account.removed.count > 0 || account.changed.count > 0;
    // `slots` is asked rather than the lines made from it, because it also holds the changes that
    // are not told.
    if (!recordsDiffer && account.slots.empty()) {
        lines.push_back("  the archive slots hold other bytes after their names");
        return lines;
    }
    lines.push_back("  records: " + std::to_string(account.added.count) + " added, " +
                    std::to_string(account.removed.count) + " removed, " +
                    std::to_string(account.changedInPlace.count) + " changed");
    if (account.movedWithArchives > 0) {
        lines.push_back("    " + RecordsText(account.movedWithArchives) +
                        " moved with their archives");
    }
    for (const NamesNowFrom& from : account.namesNowFrom) {
        lines.push_back("    " + NamesText(from.count) + " now come from " +
                        PrintableSlot(from.archive));
    }
    NotesLines(lines, "added", account.added);
    NotesLines(lines, "removed", account.removed);
    NotesLines(lines, "changed", account.changedInPlace);
    return lines;
}

// `status` is passed through as the caller gives it. Lists are set to an array before they are
// filled, so that an empty one is still written as a list.
Json AccountJson(const FatAccount& account, int status) {
    Json json;
    json["type"] = "check";
    json["state"] = "stale";
    json["status"] = status;
    json["slots"] = Json::array();
    for (const SlotChange& change : account.slots) {
        Json slot;
        slot["slot"] = change.slot;
        slot["change"] = NameOf(change.kind);
        // A side without a name is left out: a slot that was unused has no `was`, and one that is
        // unused now has no `now`.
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
    // Unlike the text, this count includes the records that moved with their archives: with 10
    // moved and 2 changed otherwise, it is 12 here and 2 in AccountLines.
    // `records_moved_with_archives` gives the 10, so a reader can take them off.
    counts("changed", account.changed);
    json["records_moved_with_archives"] = account.movedWithArchives;
    json["names_now_from"] = Json::array();
    for (const NamesNowFrom& from : account.namesNowFrom) {
        Json item;
        item["slot"] = from.slot;
        PutSlotText(item, "archive", from.archive);
        item["records"] = from.count;
        json["names_now_from"].push_back(item);
    }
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

}  // namespace zelvor
