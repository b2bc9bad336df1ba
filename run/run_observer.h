// What a run knows beside its messages, told as it goes to a front end that
// explains a run from a dry run of it (a plan of the run, a check of an
// existing fat) or that sums one up (the console's summary). Every call has a
// body that does nothing, so an observer overrides only what it wants; a run
// that nobody observes is told to NoObserver(). A call about a message of the
// run comes before the message is shown, and MessageComing says what each
// message is, right before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "formats/big_archive.h"
#include "formats/fat_table.h"
#include "formats/format_error.h"

namespace zelvor {

enum class RunOutcome;  // regeneration.h

// What a message of the run is.
enum class MessageKind {
    Duplicate,    // an entry refused: the table holds its keys (the question)
    Unsupported,  // an entry refused: its name has no type the fat supports
    Refused,      // a match not read: by its name, or as the reader refused it
    Capacity,     // 99 archives read: the matches after them are left out
    NothingRead,  // no archive was read: no fat is written
    WriteFailed,  // the fat could not be written
    OutOfMemory,  // the run ran out of memory: no fat is written
    Complete,     // the closing message of a run that got as far as the table
};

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
    // name). Unlike the names of the other calls, `name` and `reason` are
    // text that is UTF-8 wherever it can be (FoundName::text): on Windows
    // they name the file as the folder holds it, also where the ANSI code
    // page lacks a character of its name.
    virtual void ArchiveRefused(const std::string& /*name*/, const std::string& /*reason*/,
                                const FormatDetail& /*detail*/) {}
    // A match after the 99th archive; the run does not look at it. `name` as
    // in ArchiveRefused.
    virtual void ArchiveLeftOut(const std::string& /*name*/) {}
    // `record` was added to the table for the entry `entryName` (of the
    // archive in slot record.archiveIndex, at record.entryIndex).
    virtual void RecordAdded(const FatRecord& /*record*/, std::string_view /*entryName*/) {}
    // Entry `entryIndex` (`entryName`) of the archive in `slot` was refused
    // because the table already holds a record with the keys of `record`:
    // `kept`, the entry that keeps the name (its archiveIndex is the slot of
    // the archive that keeps it, the same slot for a name an archive holds
    // twice). For a name its archive holds twice, `record`'s unpackedSize and
    // compressed are 0: only the first entry's data is looked at.
    virtual void DuplicateRefused(int /*slot*/, std::uint32_t /*entryIndex*/,
                                  const FatRecord& /*record*/, std::string_view /*entryName*/,
                                  const FatRecord& /*kept*/) {}
    // Entry `entryIndex` (`entryName`) of the archive in `slot` was refused:
    // its name has no type the fat supports. `reason` is the warning shown.
    virtual void EntryUnsupported(int /*slot*/, std::uint32_t /*entryIndex*/,
                                  std::string_view /*entryName*/, const std::string& /*reason*/) {}
    // A Cancel at the duplicate `entryIndex` of the archive in `slot` left out
    // the `entriesLeftOut` entries after it.
    virtual void ArchiveCutShort(int /*slot*/, std::uint32_t /*entryIndex*/,
                                 std::uint32_t /*entriesLeftOut*/) {}
    // Every archive has been read; `table` is complete. Told before the table
    // is written (or, in a dry run, instead), and only when
    // an archive was read. The table lives until the call returns.
    virtual void TableComplete(const FatTable& /*table*/) {}
    // The run ends with `outcome`: told before its closing messages (an error,
    // if any, then the closing message of a run that got as far as the table).
    virtual void RunEnding(RunOutcome /*outcome*/) {}
    // The fat could not be written: `message` is the error the run shows next,
    // `detail` the system's reason where it is known. Told before the error
    // is shown.
    virtual void FatNotWritten(const std::string& /*message*/, const FormatDetail& /*detail*/) {}
    // The message the run shows next is of `kind`: told right before every
    // message, after the calls about what the message is about.
    virtual void MessageComing(MessageKind /*kind*/) {}
};

// One call of RunObserver, to be made on an observer: a reference to a
// callable, valid while the call that made it lasts.
class ObserverCall {
  public:
    // Implicit: made from the lambdas that the calls pass on.
    template <class Call>
    requires(!std::is_same_v<Call, ObserverCall>) ObserverCall(const Call& call)
        : call_(&call), invoke_([](const void* c, RunObserver& observer) {
              (*static_cast<const Call*>(c))(observer);
          }) {}

    void operator()(RunObserver& observer) const { invoke_(call_, observer); }

  private:
    const void* call_;
    void (*invoke_)(const void*, RunObserver&);
};

// An observer that passes every call on to `target`, through PassOn; a
// subclass changes the calls it overrides (passing them on with the
// wrapper's own), or where they go by overriding PassOn.
class RunObserverWrapper : public RunObserver {
  public:
    explicit RunObserverWrapper(RunObserver& target) : target_(target) {}

    RunObserver& target() const { return target_; }

    void MatchesFound(std::size_t count) override {
        PassOn([&](RunObserver& o) { o.MatchesFound(count); });
    }
    void MatchTaken(std::size_t number) override {
        PassOn([&](RunObserver& o) { o.MatchTaken(number); });
    }
    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override {
        PassOn([&](RunObserver& o) { o.ArchiveRead(slot, name, slotName, archive); });
    }
    void EntriesRead(int slot, std::size_t first, std::span<const BigEntry> entries) override {
        PassOn([&](RunObserver& o) { o.EntriesRead(slot, first, entries); });
    }
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override {
        PassOn([&](RunObserver& o) { o.ArchiveRefused(name, reason, detail); });
    }
    void ArchiveLeftOut(const std::string& name) override {
        PassOn([&](RunObserver& o) { o.ArchiveLeftOut(name); });
    }
    void RecordAdded(const FatRecord& record, std::string_view entryName) override {
        PassOn([&](RunObserver& o) { o.RecordAdded(record, entryName); });
    }
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName, const FatRecord& kept) override {
        PassOn(
            [&](RunObserver& o) { o.DuplicateRefused(slot, entryIndex, record, entryName, kept); });
    }
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                          const std::string& reason) override {
        PassOn([&](RunObserver& o) { o.EntryUnsupported(slot, entryIndex, entryName, reason); });
    }
    void ArchiveCutShort(int slot, std::uint32_t entryIndex,
                         std::uint32_t entriesLeftOut) override {
        PassOn([&](RunObserver& o) { o.ArchiveCutShort(slot, entryIndex, entriesLeftOut); });
    }
    void TableComplete(const FatTable& table) override {
        PassOn([&](RunObserver& o) { o.TableComplete(table); });
    }
    void RunEnding(RunOutcome outcome) override {
        PassOn([&](RunObserver& o) { o.RunEnding(outcome); });
    }
    void FatNotWritten(const std::string& message, const FormatDetail& detail) override {
        PassOn([&](RunObserver& o) { o.FatNotWritten(message, detail); });
    }
    void MessageComing(MessageKind kind) override {
        PassOn([&](RunObserver& o) { o.MessageComing(kind); });
    }

  protected:
    // Makes `call` on the target; a wrapper of more than one observer makes
    // it on each.
    virtual void PassOn(ObserverCall call) { call(target_); }

  private:
    RunObserver& target_;
};

// The observer of a run that nobody observes: it does nothing.
RunObserver& NoObserver();

}  // namespace zelvor
