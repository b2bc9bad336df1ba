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
#include "cli/duplicate_pairs.h"
#include "cli/exit_status.h"
#include "cli/html_report.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "cli/report_file.h"
#include "cli/searched_folder.h"
#include "formats/ascii_case.h"
#include "formats/fat_keys.h"
#include "run/system_names.h"

namespace zelvor {

namespace {

constexpr char kDefaultReportPath[] = "zelvor-report.html";

// What the report shows, as the run tells it. Beside the run's own table it
// keeps a bounded count of extensions an archive and the first names of each
// list within one budget (NameLists): nothing a record or a refused entry.
class Survey : public RunObserver {
  public:
    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override {
        report.archives.resize(static_cast<std::size_t>(slot) + 1);
        ReportArchive& kept = report.archives.back();
        kept.name = name;
        kept.slotName = slotName;
        kept.entries = static_cast<std::uint32_t>(std::max(archive.entryCount, 0));
        folderNames.push_back(name);
        repeats_.push_back(lists_.Add(kPairNamesShown));
        extensions_.emplace_back();
    }
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override {
        if (report.refusedCount++ < kMatchesTold)
            report.refused.push_back({name, reason, detail.why});
        // Told as text: among the others as the run opens it.
        folderNames.push_back(SystemNameOf(name).value_or(name));
    }
    void ArchiveLeftOut(const std::string& name) override {
        if (report.leftOutCount++ < kMatchesTold) report.leftOut.push_back(name);
        folderNames.push_back(SystemNameOf(name).value_or(name));
    }
    void RecordAdded(const FatRecord& record, std::string_view /*entryName*/) override {
        ++report.archives[record.archiveIndex].served;
    }
    void DuplicateRefused(int slot, std::uint32_t /*entryIndex*/, const FatRecord& /*record*/,
                          std::string_view entryName, const FatRecord& kept) override {
        ++report.archives[slot].lost;
        const int winner = kept.archiveIndex;
        if (winner == slot) {
            lists_.Put(repeats_[slot], entryName);
            return;
        }
        if (pairs_.empty()) pairs_.resize(kSlots * kSlots, kNoList);
        std::size_t& list = pairs_[static_cast<std::size_t>(slot) * kSlots + winner];
        if (list == kNoList) list = lists_.Add(kPairNamesShown);
        lists_.Put(list, entryName);
    }
    void EntryUnsupported(int slot, std::uint32_t /*entryIndex*/, std::string_view entryName,
                          const std::string& /*reason*/) override {
        ReportArchive& archive = report.archives[slot];
        ++archive.unsupported;
        std::map<std::string, std::size_t>& groups = extensions_[slot];
        std::string extension = AsciiLowered(ExtensionOf(entryName));
        auto group = groups.find(extension);
        if (group == groups.end()) {
            if (extension.size() > kExtensionLength || groups.size() >= kExtensionsCounted) {
                ++archive.otherExtensions;
                return;
            }
            group = groups.emplace(std::move(extension), lists_.Add(kExtensionNamesShown)).first;
        }
        lists_.Put(group->second, entryName);
    }
    void ArchiveCutShort(int slot, std::uint32_t entryIndex,
                         std::uint32_t entriesLeftOut) override {
        report.archives[slot].cutShort = {{entryIndex, entriesLeftOut}};
    }
    void TableComplete(const FatTable& table) override {
        report.writesFat = true;
        report.records = table.recordList().size();
    }

    // The lists into the report, once the run is over.
    void Finish() {
        for (std::size_t slot = 0; slot < report.archives.size(); ++slot) {
            for (auto& [extension, list] : extensions_[slot]) {
                report.archives[slot].byExtension.emplace(extension, std::move(lists_[list]));
            }
        }
        for (std::size_t slot = 0; slot < report.archives.size(); ++slot) {
            report.archives[slot].repeats = std::move(lists_[repeats_[slot]]);
        }
        for (std::size_t k = 0; k < pairs_.size(); ++k) {
            if (pairs_[k] == kNoList) continue;
            report.pairs.push_back({static_cast<int>(k / kSlots), static_cast<int>(k % kSlots),
                                    std::move(lists_[pairs_[k]])});
        }
        pairs_.clear();
        for (std::size_t slot = 0; slot < report.archives.size(); ++slot) {
            ReportArchive& archive = report.archives[slot];
            archive.losesMost = LosesMost(archive.lost - archive.repeats.count, archive.entries);
            if (!archive.losesMost) continue;
            std::vector<std::string> keepers;  // the archives it loses names to
            for (const ReportPair& pair : report.pairs) {
                if (pair.loser == static_cast<int>(slot)) {
                    keepers.push_back(report.archives[pair.winner].name);
                }
            }
            archive.winningName = WinningName(archive.name, keepers, folderNames);
        }
    }

    GameReport report;
    std::vector<std::string> folderNames;  // of every match of the search

  private:
    static constexpr std::size_t kSlots = FatLayout::kSlotCount;
    static constexpr std::size_t kNoList = SIZE_MAX;

    NameLists lists_;
    std::vector<std::size_t> repeats_;                            // by slot: its list
    std::vector<std::map<std::string, std::size_t>> extensions_;  // by slot: lists_ of each
    std::vector<std::size_t> pairs_;  // loser * kSlots + winner: its list, once a name is lost
};

ReportFatState FatStateOf(const CheckFinding& finding) {
    if (!finding.failure) return {finding.state, finding.lines};
    return {finding.missing ? "missing" : "damaged", {*finding.failure}};
}

// Each archive opened through `files` under the name the run read it by (the
// system's narrow name, in the ANSI code page on Windows).
void AddSizes(FileSystem& files, GameReport& report) {
    for (ReportArchive& archive : report.archives) {
        const std::unique_ptr<InputFile> file = files.OpenInput(archive.name.c_str());
        if (file) archive.size = static_cast<std::uint64_t>(file->size());
    }
}

}  // namespace

int ReportCommand(const CommandContext& context) {
    const std::string path = context.output.empty() ? kDefaultReportPath : context.output;
    const bool toOutput = path == "-";
    if (!toOutput) {
        const std::string refusal = ReportTargetRefusal(path);
        if (!refusal.empty()) throw CommandFailure{refusal, kExitUsage};
    }
    Survey survey;
    const CheckFinding finding = FindFatState(context, survey);
    survey.Finish();
    GameReport& report = survey.report;
    report.fat = FatStateOf(finding);
    report.folder = SearchedFolder(*context.files);
    AddSizes(*context.files, report);
    if (!toOutput) {
        // Also a file that is one of the run's by another path or a link.
        const std::string refusal = ReportTargetRefusal(path, survey.folderNames);
        if (!refusal.empty()) throw CommandFailure{refusal, kExitUsage};
    }
    const std::string page = HtmlReport(report);

    if (toOutput) {
        WriteText(context.out, page);
    } else {
        const std::optional<std::string> filePath = FilePathOf(path);
        if (!filePath) {
            throw CommandFailure{"cannot write " + PrintableUtf8(path) + ": not a valid name",
                                 kExitOutputFailed};
        }
        WriteReportFile(*context.typedPaths, *filePath, path, page);
        PrintLine(context, "Report written to " + PrintableUtf8(path) + ".");
    }
    return ExitStatusOf(finding.outcome);
}

}  // namespace zelvor
