// A RunObserver for tests: records every call in order, each as one line.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "run/run_observer.h"

namespace zelvor {

class RecordingObserver : public RunObserver {
  public:
    // "found N", "taken N", "read SLOT NAME as SLOTNAME, ENTRIES", "refused
    // NAME: REASON (WHY)" (without " (WHY)" when nothing says why), "left out
    // NAME", "record SLOT:ENTRY NAME" (with " (other keys)" when the record's
    // keys are not its name's), "duplicate SLOT:ENTRY NAME, kept SLOT:ENTRY",
    // "unsupported SLOT:ENTRY NAME: REASON", "cut SLOT:ENTRY, N left out",
    // "complete, N records", "ending OUTCOME" (as RunOutcome names it), "not
    // written: MESSAGE (WHY)", "message KIND" (as MessageKind names it).
    std::vector<std::string> calls;
    std::vector<int> errors;  // the system's errors of the fats not written

    // The calls without those that begin with one of `kinds` ("found").
    std::vector<std::string> CallsWithout(const std::vector<std::string>& kinds) const;

    void MatchesFound(std::size_t count) override;
    void MatchTaken(std::size_t number) override;
    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override;
    void EntriesRead(int slot, std::size_t first, std::span<const BigEntry> entries) override;
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override;
    void ArchiveLeftOut(const std::string& name) override;
    void RecordAdded(const FatRecord& record, std::string_view entryName) override;
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName, const FatRecord& kept) override;
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                          const std::string& reason) override;
    void ArchiveCutShort(int slot, std::uint32_t entryIndex, std::uint32_t entriesLeftOut) override;
    void TableComplete(const FatTable& table) override;
    void RunEnding(RunOutcome outcome) override;
    void FatNotWritten(const std::string& message, const FormatDetail& detail) override;
    void MessageComing(MessageKind kind) override;
};

// "FatWritten", "NothingRead", "WriteFailed", "OutOfMemory".
std::string OutcomeText(RunOutcome outcome);
// "duplicate", "unsupported", "refused", "capacity", "nothing read", "write
// failed", "out of memory", "complete".
std::string KindText(MessageKind kind);

}  // namespace zelvor
