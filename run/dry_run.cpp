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
                     const BigArchive& archive) override {
        run_.archives.resize(static_cast<std::size_t>(slot) + 1);
        DryRunArchive& read = run_.archives.back();
        read.name = name;
        read.slotName = slotName;
        read.entries.resize(archive.entries.size());
        for (std::size_t j = 0; j < read.entries.size(); ++j) {
            const BigEntry entry = archive.entries[j];
            read.entries[j].name = archive.entries.NameOf(j);
            read.entries[j].unpackedSize = entry.unpackedSize;
            read.entries[j].compressed = entry.compressed != 0 ? 1 : 0;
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
    run.outcome = DryRunRegeneration(view, collector, run.fat, files);
    return run;
}

}  // namespace zelvor
