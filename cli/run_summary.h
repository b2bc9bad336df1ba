// What a run did, counted as it went, and the summary printed at its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/duplicate_pairs.h"
#include "run/regeneration.h"
#include "run/run_observer.h"

namespace zelvor {

struct RunTally {
    std::uint64_t archivesRead = 0;
    std::uint64_t archivesRefused = 0;         // not valid, not readable, name too long
    std::vector<std::string> archivesLeftOut;  // the matches after the 99th archive
    std::uint64_t duplicates = 0;              // entries refused as already in the fat
    std::uint64_t duplicatesAccepted = 0;      // of them, answered OK on purpose (see views)
    std::uint64_t unsupported = 0;             // entries refused for their type
    std::uint64_t entriesSkipped = 0;          // entries left out by a Cancel
    std::optional<std::uint64_t> records;      // the table's records, once complete
};

// The observer that counts what a run does into a RunTally, with the names of
// the archives read and the duplicates summed up by pair (complete with the
// table). The console's views build on it and call it from what they override.
class RunCounter : public RunObserver {
  public:
    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override;
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override;
    void ArchiveLeftOut(const std::string& name) override;
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName, const FatRecord& kept) override;
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                          const std::string& reason) override;
    void ArchiveCutShort(int slot, std::uint32_t entryIndex, std::uint32_t entriesLeftOut) override;
    void TableComplete(const FatTable& table) override;

    const RunTally& tally() const { return tally_; }
    const DuplicatePairs& duplicatePairs() const { return pairs_; }
    // The archive in `slot`, as the run opened it and as its slot holds it.
    const std::string& ArchiveName(int slot) const { return archives_[slot].name; }
    const std::string& SlotName(int slot) const { return archives_[slot].slotName; }
    // The lines of DuplicateAccount, once the table is complete.
    std::vector<std::string> DuplicatePairLines() const;
    // The entries of no supported type summed up by archive and extension, one
    // line an archive: "chants.big: 5000 entries of no supported type (wav
    // 5000), left out".
    std::vector<std::string> UnsupportedLines() const;
    // For the question about a duplicate of the archive in `slot`: the archive
    // in `keptSlot` keeps the name.
    std::string KeptText(int slot, int keptSlot) const;

  protected:
    RunTally tally_;

  private:
    // The extensions told apart in an archive's sum of unsupported entries;
    // the others are counted together, so that a line and the memory it takes
    // stay small whatever the names.
    static constexpr std::size_t kExtensionsTold = 8;

    struct Archive {
        std::string name, slotName;
        std::uint64_t entries = 0;
    };
    std::vector<Archive> archives_;        // by slot
    std::vector<std::string> matchNames_;  // every match of the folder told
    struct Unsupported {
        int slot = 0;
        std::uint64_t count = 0;
        // The first extensions seen, each with its count (at most
        // kExtensionsTold), and how many entries have one of the others.
        std::vector<std::pair<std::string, std::uint64_t>> byExtension;
        std::uint64_t otherExtensions = 0;
    };
    std::vector<Unsupported> unsupported_;  // in the order of the archives
    DuplicatePairs pairs_;
};

// The summary's lines, each of the form "Summary: text" and ending in a line
// feed; `namesLeftOut`: with a line for each archive left out after the 99th.
// Names are shown printable.
std::string SummaryText(const RunTally& tally, RunOutcome outcome, bool namesLeftOut = true);

// The line that names an archive left out after the 99th.
std::string LeftOutText(const std::string& name);

}  // namespace zelvor
