// What a run knows beside its messages, told as it goes to a front end that
// explains a run instead of making one (a plan of the run, a check of an
// existing fat) or that sums one up (the console's summary). Every call has a
// body that does nothing, so an observer overrides only what it wants; a run
// that nobody observes is told to NoObserver(). A call about a message of the
// run comes before the message is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/big_archive.h"
#include "formats/fat_table.h"
#include "formats/format_error.h"

namespace zelvor {

enum class RunOutcome;  // regeneration.h

class RunObserver {
  public:
    virtual ~RunObserver() = default;

    // The search of the folder found `count` matches; told once, before any
    // of them is looked at.
    virtual void MatchesFound(std::size_t /*count*/) {}
    // The run looks at match `number` (from 1, in the order of the search),
    // before it reads or refuses it. Not told for the matches after the 99th
    // archive; a folder that changed since it was counted may give a number
    // past the count.
    virtual void MatchTaken(std::size_t /*number*/) {}
    // The match `name` (as the run opened it), whose header is `archive`, was
    // read and took `slot`, whose name in the fat is `slotName`. Its entries
    // follow with EntriesRead.
    virtual void ArchiveRead(int /*slot*/, const std::string& /*name*/,
                             std::string_view /*slotName*/, const BigHeader& /*archive*/) {}
    // The entries from `first` on of the archive in `slot`, a batch at a time
    // in directory order, each batch told before its records and messages.
    // `compressed` and `unpackedSize` are those of the entries that get a
    // record (others have 0); the batch lives until the call returns.
    virtual void EntriesRead(int /*slot*/, std::size_t /*first*/,
                             std::span<const BigEntry> /*entries*/) {}
    // The match `name` was not read; `reason` is the warning the run shows,
    // `detail` why and where the reader refused it (empty for a refusal by
    // name).
    virtual void ArchiveRefused(const std::string& /*name*/, const std::string& /*reason*/,
                                const FormatDetail& /*detail*/) {}
    // A match after the 99th archive; the run does not look at it.
    virtual void ArchiveLeftOut(const std::string& /*name*/) {}
    // `record` was added to the table for the entry `entryName` (of the
    // archive in slot record.archiveIndex, at record.entryIndex).
    virtual void RecordAdded(const FatRecord& /*record*/, std::string_view /*entryName*/) {}
    // Entry `entryIndex` (`entryName`) of the archive in `slot` was refused
    // because the table already holds a record with the keys of `record`.
    virtual void DuplicateRefused(int /*slot*/, std::uint32_t /*entryIndex*/,
                                  const FatRecord& /*record*/, std::string_view /*entryName*/) {}
    // Entry `entryIndex` (`entryName`) of the archive in `slot` was refused:
    // its name has no type the fat supports. `reason` is the warning shown.
    virtual void EntryUnsupported(int /*slot*/, std::uint32_t /*entryIndex*/,
                                  std::string_view /*entryName*/, const std::string& /*reason*/) {}
    // A Cancel at the duplicate `entryIndex` of the archive in `slot` left out
    // the `entriesLeftOut` entries after it.
    virtual void ArchiveCutShort(int /*slot*/, std::uint32_t /*entryIndex*/,
                                 std::uint32_t /*entriesLeftOut*/) {}
    // Every archive has been read; `table` is complete. Told before the table
    // is written (or, in a run that writes nothing, instead), and only when
    // an archive was read. The table lives until the call returns.
    virtual void TableComplete(const FatTable& /*table*/) {}
    // The run ends with `outcome`: told before its closing messages (an error,
    // if any, then the closing message of a run that got as far as the table).
    virtual void RunEnding(RunOutcome /*outcome*/) {}
    // The fat could not be written: `message` is the error the run shows next,
    // `detail` the system's reason where it is known. Told before the error
    // is shown.
    virtual void FatNotWritten(const std::string& /*message*/, const FormatDetail& /*detail*/) {}
};

// The observer of a run that nobody observes: it does nothing.
RunObserver& NoObserver();

}  // namespace zelvor
