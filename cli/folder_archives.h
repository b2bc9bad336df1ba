// The archives of the folder as a run reads them now, to put names to the
// records of a fat: a record names an archive by its slot and an entry by its
// position, and the name is the archive's only while the entry there still has
// the record's keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fat_file.h"
#include "formats/fat_table.h"
#include "run/dry_run.h"

enum class EntryState {
    Matches,        // the entry has the record's keys, size and compressed flag
    OtherData,      // it has the record's keys but another size or compressed flag
    OtherKeys,      // the entry in that place has another name now
    NoSuchEntry,    // the archive has fewer entries now
    ArchiveNotRead  // a run now reads no archive of the slot's name
};

struct EntryLookup {
    EntryState state = EntryState::ArchiveNotRead;
    std::string name;  // the entry's name, unless NoSuchEntry or ArchiveNotRead
};

// A word or two for each state, as the output shows it.
std::string_view EntryStateName(EntryState state);

class FolderArchives {
  public:
    // `run` must outlive this object.
    explicit FolderArchives(const DryRun& run);

    // The archive that a run now reads into a slot named `slotName`.
    const DryRunArchive* Named(std::string_view slotName) const;

    // The entry that `record` of `fat` points to.
    EntryLookup LookUp(const FatFile& fat, const FatRecord& record) const;

  private:
    const DryRun& run_;
};
