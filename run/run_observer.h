// What a run tells, beside its messages, to a front end that explains a run
// instead of making one (a plan of the run, a check of an existing fat) or that
// sums one up (the console's summary). A plain run has no observer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/big_archive.h"
#include "formats/fat_table.h"

class RunObserver {
  public:
    virtual ~RunObserver() = default;

    // `archive` was read from the match `name` and took `slot`.
    virtual void ArchiveRead(int slot, const std::string& name, const BigArchive& archive) = 0;
    // The match `name` was not read; `reason` is the warning the run showed.
    virtual void ArchiveRefused(const std::string& name, const std::string& reason) = 0;
    // A match after the 99th archive; the run does not look at it.
    virtual void ArchiveLeftOut(const std::string& name) = 0;
    // Entry `entryIndex` of the archive in `slot` was refused because the table
    // already holds a record with the keys of `record`.
    virtual void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record) = 0;
    // Entry `entryIndex` of the archive in `slot` was refused: its name has no
    // type the fat supports.
    virtual void EntryUnsupported(int /*slot*/, std::uint32_t /*entryIndex*/) {}
    // Every archive has been read; the table holds `recordCount` records. Told
    // before the table is written (or its bytes are taken).
    virtual void TableComplete(std::size_t /*recordCount*/) {}
};
