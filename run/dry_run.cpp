/*
 * Turns the events of a regeneration that writes nothing into a DryRun. An observer appends what
 * the run reports to the result, while the run itself fills the fat bytes and returns the outcome.
 * An archive's entries come in batches, so ArchiveRead must precede EntriesRead for its slot.
 */
#include "run/dry_run.h"

#include <algorithm>
#include <cstring>

#include "run/run_observer.h"

namespace zelvor {

namespace {

class Collector : public RunObserver {
  public:
    explicit Collector(DryRun& run) : run_(run) {}

    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override {
        // Slots are taken as 0, 1, 2 without gaps, as a refused match uses none, so this adds the
        // one element that back() returns.
        run_.archives.resize(static_cast<std::size_t>(slot) + 1);
        DryRunArchive& read = run_.archives.back();
        read.name = name;
        read.slotName = slotName;
        // A negative entryCount would convert to a huge size, hence the floor of 0.
        read.entries.reserve(static_cast<std::size_t>(std::max(archive.entryCount, 0)));
    }
    void EntriesRead(int slot, std::size_t, std::span<const BigEntry> entries) override {
        DryRunArchive& read = run_.archives[static_cast<std::size_t>(slot)];
        for (const BigEntry& entry : entries) {
            // A name may fill its field with no terminating zero, so the field bounds the length.
            read.entries.push_back(
                {std::string(entry.name, ::strnlen(entry.name, sizeof entry.name)),
                 entry.unpackedSize, entry.compressed != 0 ? std::uint8_t{1} : std::uint8_t{0}});
        }
    }
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override {
        run_.refused.push_back({name, reason, detail});
    }
    void ArchiveLeftOut(const std::string& name) override { run_.leftOut.push_back(name); }
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view, const FatRecord&) override {
        run_.duplicates.push_back({slot, entryIndex, record});
    }
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view,
                          const std::string&) override {
        run_.unsupported.push_back({slot, entryIndex});
    }

  private:
    DryRun& run_;
};

}  // namespace

DryRun DryRunRegeneration(RunView& view, FileSystem& files) {
    DryRun run;
    Collector collector(run);
    // Running out of memory midway empties the fat but keeps what was collected.
    run.outcome = DryRunRegeneration(view, collector, run.fat, files);
    return run;
}

}  // namespace zelvor
