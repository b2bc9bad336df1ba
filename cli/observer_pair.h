// Two observers of one run: each call told to the first, then to the second.
#pragma once

#include "run/run_observer.h"

namespace zelvor {

class ObserverPair : public RunObserver {
  public:
    ObserverPair(RunObserver& first, RunObserver& second) : first_(first), second_(second) {}

    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override {
        first_.ArchiveRead(slot, name, slotName, archive);
        second_.ArchiveRead(slot, name, slotName, archive);
    }
    void EntriesRead(int slot, std::size_t first, std::span<const BigEntry> entries) override {
        first_.EntriesRead(slot, first, entries);
        second_.EntriesRead(slot, first, entries);
    }
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override {
        first_.ArchiveRefused(name, reason, detail);
        second_.ArchiveRefused(name, reason, detail);
    }
    void ArchiveLeftOut(const std::string& name) override {
        first_.ArchiveLeftOut(name);
        second_.ArchiveLeftOut(name);
    }
    void RecordAdded(const FatRecord& record, std::string_view entryName) override {
        first_.RecordAdded(record, entryName);
        second_.RecordAdded(record, entryName);
    }
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName) override {
        first_.DuplicateRefused(slot, entryIndex, record, entryName);
        second_.DuplicateRefused(slot, entryIndex, record, entryName);
    }
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                          const std::string& reason) override {
        first_.EntryUnsupported(slot, entryIndex, entryName, reason);
        second_.EntryUnsupported(slot, entryIndex, entryName, reason);
    }
    void ArchiveCutShort(int slot, std::uint32_t entryIndex,
                         std::uint32_t entriesLeftOut) override {
        first_.ArchiveCutShort(slot, entryIndex, entriesLeftOut);
        second_.ArchiveCutShort(slot, entryIndex, entriesLeftOut);
    }
    void TableComplete(const FatTable& table) override {
        first_.TableComplete(table);
        second_.TableComplete(table);
    }
    void FatNotWritten(const std::string& message, const FormatDetail& detail) override {
        first_.FatNotWritten(message, detail);
        second_.FatNotWritten(message, detail);
    }
    void RunEnding(RunOutcome outcome) override {
        first_.RunEnding(outcome);
        second_.RunEnding(outcome);
    }

  private:
    RunObserver& first_;
    RunObserver& second_;
};

}  // namespace zelvor
