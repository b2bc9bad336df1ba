// Two fats compared record by record: an old one read a chunk at a time, so
// that its size costs nothing, against a new one held whole (a run's table or
// a fat file read). What differs is told as an account: archives added,
// removed or renamed in their slots, archives moved to other slots (and the
// records that only moved with them), records added, removed or changed, with
// the first few of each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "cli/json_output.h"
#include "formats/fat_file.h"
#include "formats/fat_table.h"

namespace zelvor {

// The fat compared against: its slots and its records, held.
class HeldFat {
  public:
    explicit HeldFat(const FatTable& table);
    explicit HeldFat(const FatFile& fat);

    const FatFile& slots() const { return slots_; }  // its records left empty
    std::size_t size() const { return size_; }
    const FatRecord& operator[](std::size_t k) const {
        return deque_ != nullptr ? (*deque_)[k] : span_[k];
    }

  private:
    FatFile slots_;
    const std::deque<FatRecord>* deque_ = nullptr;
    std::span<const FatRecord> span_;
    std::size_t size_ = 0;
};

// Whether the fat `old` holds, byte for byte, the slots and records of `now`.
// Reads `old` to its end all the same, so that a damaged record is refused.
// Throws FormatError as FatReader::Next does.
bool SameFat(FatReader& old, const HeldFat& now);

enum class SlotChangeKind { Added, Removed, Renamed };

// A slot that names another archive now. The kind is that of the archives:
// a slot whose archive moved elsewhere and that another archive came to is
// told as that archive added.
struct SlotChange {
    int slot = 0;
    SlotChangeKind kind = SlotChangeKind::Renamed;
    std::string was, now;
    bool told = true;  // false where the moves of archives say all of it
};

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
    std::vector<RecordNote> first;   // the first few
    std::vector<FatRecord> records;  // theirs, in the fat they are named from
};

// The records that now come from an archive they did not come from before.
struct NamesNowFrom {
    int slot = 0;  // in the new fat
    std::string archive;
    std::size_t count = 0;
};

// A record that the account notes, to be named later by the entry it points
// to: `old` for a record of the old fat.
struct NotedRecord {
    RecordNote* note;
    FatRecord record;
    std::string slotName;
    bool old;
};

struct FatAccount {
    std::vector<SlotChange> slots;
    std::vector<ArchiveInSlot> archivesAdded, archivesRemoved;  // in the order of the slots
    std::vector<ArchiveMove> archivesMoved;                     // in the order of the old slots
    RecordChanges added, removed;
    RecordChanges changed;  // every record changed, those that only moved with their archive too
    // The records changed that did not only move with their archive.
    RecordChanges changedInPlace;
    std::size_t movedWithArchives = 0;  // changed only in their slot number, with their archive
    std::vector<NamesNowFrom> namesNowFrom;  // by the new slot
    bool reordered = false;                  // the same records in another order
    std::vector<NotedRecord> noted;          // every note above, to put names in

    FatAccount() = default;
    FatAccount(const FatAccount&) = delete;  // `noted` points into it
    FatAccount& operator=(const FatAccount&) = delete;
};

// Compares the fat `old` (from its first record on) with `now` into `account`.
// Throws FormatError as FatReader::Next does.
void CompareFats(FatReader& old, const HeldFat& now, FatAccount& account);

// The account as check prints it: a line each (after the line of the state),
// names printable, each line short enough for a terminal but for long names.
std::vector<std::string> AccountLines(const FatAccount& account);

// The account as the JSON of check, with `status`.
Json AccountJson(const FatAccount& account, int status);

}  // namespace zelvor
