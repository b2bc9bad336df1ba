// report: one HTML page that pictures the folder as a run would read it now
// (cli/html_report.h), from what a dry run tells its observer, beside check's
// finding on fifa.fat from the same run. Written to zelvor-report.html in the
// folder (replaced only once complete), to -o FILE, or with -o - to the output.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/check_finding.h"
#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/html_report.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "cli/searched_folder.h"
#include "formats/ascii_case.h"
#include "formats/fat_keys.h"
#include "formats/replacement_file.h"

namespace zelvor {

namespace {

constexpr char kDefaultReportPath[] = "zelvor-report.html";

// The slot of the archive that added each key to the table, for the entries
// refused later with the same keys. Nothing is looked up in a folder without
// duplicates, so until the first one the keys are only kept in a list; then
// they go into an open-addressing table of keys and slots packed in 64 bits
// (a key is 40 bits: bucket and name hash).
class KeyOwners {
  public:
    void Added(std::uint64_t key, int slot) {
        const std::uint64_t packed = key << 8 | static_cast<std::uint64_t>(slot + 1);
        if (table_.empty()) {
            pending_.push_back(packed);
        } else {
            Insert(packed);
        }
    }

    // The slot that added `key`, or -1.
    int OwnerOf(std::uint64_t key) {
        if (table_.empty()) Build();
        for (std::size_t at = Home(key);; at = (at + 1) & mask_) {
            const std::uint64_t packed = table_[at];
            if (packed == 0) return -1;
            if (packed >> 8 == key) return static_cast<int>(packed & 0xFF) - 1;
        }
    }

  private:
    std::size_t Home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
    }
    void Insert(std::uint64_t packed) {
        if (++used_ * 2 > table_.size()) Grow(table_.size() * 2);
        std::size_t at = Home(packed >> 8);
        while (table_[at] != 0) at = (at + 1) & mask_;
        table_[at] = packed;
    }
    void Grow(std::size_t size) {
        std::vector<std::uint64_t> old(size, 0);
        old.swap(table_);
        mask_ = size - 1;
        for (const std::uint64_t packed : old) {
            if (packed == 0) continue;
            std::size_t at = Home(packed >> 8);
            while (table_[at] != 0) at = (at + 1) & mask_;
            table_[at] = packed;
        }
    }
    void Build() {
        std::size_t size = 1024;
        while (size < pending_.size() * 4) size *= 2;
        Grow(size);
        for (const std::uint64_t packed : pending_) Insert(packed);
        std::vector<std::uint64_t>().swap(pending_);
    }

    std::vector<std::uint64_t> pending_;
    std::vector<std::uint64_t> table_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

// What the report shows, as the run tells it.
class Survey : public RunObserver {
  public:
    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override {
        report.archives.resize(static_cast<std::size_t>(slot) + 1);
        ReportArchive& kept = report.archives.back();
        kept.name = name;
        kept.slotName = slotName;
        kept.entries = static_cast<std::uint32_t>(std::max(archive.entryCount, 0));
    }
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override {
        report.refused.push_back({name, reason, detail.why});
    }
    void ArchiveLeftOut(const std::string& name) override { report.leftOut.push_back(name); }
    void RecordAdded(const FatRecord& record, std::string_view /*entryName*/) override {
        ++report.archives[record.archiveIndex].served;
        owners_.Added(KeyOf(record), record.archiveIndex);
    }
    void DuplicateRefused(int slot, std::uint32_t /*entryIndex*/, const FatRecord& record,
                          std::string_view entryName, const FatRecord& /*kept*/) override {
        ++report.archives[slot].lost;
        const int winner = owners_.OwnerOf(KeyOf(record));
        if (winner < 0) return;  // not told by the run; nothing to picture
        if (pairs_.empty()) pairs_.resize(kSlots * kSlots);
        ReportPair& pair = pairs_[static_cast<std::size_t>(slot) * kSlots + winner];
        if (pair.count++ < kPairNamesShown) pair.first.emplace_back(entryName);
    }
    void EntryUnsupported(int slot, std::uint32_t /*entryIndex*/, std::string_view entryName,
                          const std::string& /*reason*/) override {
        ReportArchive& archive = report.archives[slot];
        ++archive.unsupported;
        ReportExtension& group = archive.byExtension[AsciiLowered(ExtensionOf(entryName))];
        if (group.count++ < kExtensionNamesShown) group.first.emplace_back(entryName);
    }
    void ArchiveCutShort(int slot, std::uint32_t entryIndex,
                         std::uint32_t entriesLeftOut) override {
        report.archives[slot].cutShort = {{entryIndex, entriesLeftOut}};
    }
    void TableComplete(const FatTable& table) override {
        report.writesFat = true;
        report.records = table.recordList().size();
    }

    // The pairs that lose a name, by loser and winner, into the report.
    void KeepPairs() {
        for (std::size_t k = 0; k < pairs_.size(); ++k) {
            if (pairs_[k].count == 0) continue;
            pairs_[k].loser = static_cast<int>(k / kSlots);
            pairs_[k].winner = static_cast<int>(k % kSlots);
            report.pairs.push_back(std::move(pairs_[k]));
        }
        pairs_.clear();
    }

    GameReport report;

  private:
    static constexpr std::size_t kSlots = FatLayout::kSlotCount;
    KeyOwners owners_;
    std::vector<ReportPair> pairs_;  // loser * kSlots + winner, once a name is lost
};

ReportFatState FatStateOf(const CheckFinding& finding) {
    if (!finding.failure) return {finding.state, finding.lines};
    return {finding.missing ? "missing" : "damaged", {*finding.failure}};
}

void AddSizes(GameReport& report) {
    for (ReportArchive& archive : report.archives) {
        const std::optional<std::string> path = FilePathOf(archive.name);
        if (!path) continue;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(*path, error);
        if (!error) archive.size = size;
    }
}

// Writes `page` to `path` in one step: the old file stays whole until the new
// one is.
void WritePage(const std::string& path, const std::string& page) {
    const auto fail = [&](std::string reason) {
        throw CommandFailure{"cannot write " + path + ": " + reason, kExitOutputFailed};
    };
    const std::optional<std::string> filePath = FilePathOf(path);
    if (!filePath) fail("a name that the ANSI code page cannot hold");
    errno = 0;
    ReplacementFile file(filePath->c_str());
    if (!file.isOpen()) fail(errno != 0 ? std::strerror(errno) : "not a file that can be written");
    if (!file.Write(page.data(), page.size()) || !file.Commit()) fail(file.error());
}

}  // namespace

int ReportCommand(const CommandContext& context) {
    Survey survey;
    const CheckFinding finding = FindFatState(context, survey);
    survey.KeepPairs();
    GameReport& report = survey.report;
    report.fat = FatStateOf(finding);
    report.folder = SearchedFolder(*context.files);
    AddSizes(report);
    const std::string page = HtmlReport(report);

    const std::string path = context.output.empty() ? kDefaultReportPath : context.output;
    if (path == "-") {
        WriteText(context.out, page);
    } else {
        WritePage(path, page);
        PrintLine(context, "Report written to " + PrintableUtf8(path) + ".");
    }
    return ExitStatusOf(finding.outcome);
}

}  // namespace zelvor
