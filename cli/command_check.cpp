// check: whether fifa.fat is, byte for byte, what a run would write now; when
// it is not, what differs (cli/fat_comparison.h), the records noted named by
// the entries they point to. The old fat is read a chunk at a time, however
// large it is.
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "cli/check_finding.h"
#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/fat_comparison.h"
#include "cli/folder_archives.h"
#include "cli/observer_pair.h"
#include "cli/platform.h"
#include "formats/format_error.h"

namespace zelvor {

namespace {

constexpr char kNothingReadText[] = "No archive can be read: a run would write no fifa.fat.";
constexpr char kUpToDateText[] = "fifa.fat is up to date: a run would write it as it is.";
constexpr char kStaleText[] = "fifa.fat is stale: a run would write another fat now.";

// The account as text, a line each, names printable.
std::vector<std::string> AccountLinesWithState(const FatAccount& account) {
    std::vector<std::string> lines{kStaleText};
    for (std::string& line : AccountLines(account)) lines.push_back(std::move(line));
    return lines;
}

void PrintAccount(const CommandContext& context, const FatAccount& account, int status) {
    if (context.json) {
        WriteJsonLine(context.out, AccountJson(account, status));
        return;
    }
    for (const std::string& line : AccountLinesWithState(account)) PrintLine(context, line);
}

void PrintState(const CommandContext& context, const char* state, int status,
                std::string_view text) {
    if (context.json) {
        Json json;
        json["type"] = "check";
        json["state"] = state;
        json["status"] = status;
        WriteJsonLine(context.out, json);
    } else {
        PrintLine(context, text);
    }
}

// Compares fifa.fat with the table once the run has made it, a chunk of records
// at a time; only when they differ is it read again, as the table is compared
// with it for the account.
class Checker : public RunObserver {
  public:
    explicit Checker(FileSystem& files) : files_(files) {}

    void TableComplete(const FatTable& table) override {
        tableComplete_ = true;
        const std::optional<std::string> filePath = FilePathOf(kFatPath);
        try {
            const HeldFat now(table);
            FatReader old(filePath->c_str(), files_);
            upToDate_ = SameFat(old, now);
            if (upToDate_) return;
            FatReader again(filePath->c_str(), files_);
            CompareFats(again, now, account_);
        } catch (const FormatError& error) {
            const std::string& why = error.detail().why;
            failure_ = error.message() + (why.empty() ? "" : " (" + why + ")");
            missing_ = error.detail().systemError == ENOENT;
        }
    }

    bool tableComplete() const { return tableComplete_; }
    bool upToDate() const { return upToDate_; }
    const std::optional<std::string>& failure() const { return failure_; }
    bool missing() const { return missing_; }
    FatAccount& account() { return account_; }

  private:
    FileSystem& files_;
    bool tableComplete_ = false;
    bool upToDate_ = false;
    std::optional<std::string> failure_;
    bool missing_ = false;
    FatAccount account_;
};

// The names of the records the account notes, from a second look at the
// folder that keeps only their entries.
void NameNotes(const CommandContext& context, std::vector<NotedRecord>& noted) {
    if (noted.empty()) return;
    FolderArchives folder{FolderArchives::OnlyWanted{}};
    for (const NotedRecord& place : noted) folder.Want(place.slotName, place.record.entryIndex);
    ObserveDryRun(context, folder);
    for (const NotedRecord& place : noted) {
        RecordNote& note = *place.note;
        const int archive = folder.ArchiveNamed(place.slotName);
        const EntryLookup lookup = folder.LookUp(archive, place.record);
        if (place.old) {
            const bool named =
                lookup.state == EntryState::Matches || lookup.state == EntryState::OtherData;
            if (named) note.name = lookup.name;
        } else if (archive != FolderArchives::kNoArchive) {
            note.name = lookup.name;
            note.archive = folder.ArchiveName(archive);
            note.archiveIsSlot = false;
        }
    }
}

// check's dry run, with `beside` observing it too; when the fat is stale, the
// names of the account put in.
RunOutcome RunCheck(const CommandContext& context, Checker& checker, RunObserver& beside) {
    ObserverPair both(checker, beside);
    const RunOutcome outcome = ObserveDryRun(context, both);
    if (checker.tableComplete() && !checker.failure() && !checker.upToDate()) {
        NameNotes(context, checker.account().noted);
    }
    return outcome;
}

}  // namespace

CheckFinding FindFatState(const CommandContext& context, RunObserver& beside) {
    Checker checker(*context.files);
    CheckFinding finding;
    finding.outcome = RunCheck(context, checker, beside);
    if (!checker.tableComplete()) {
        finding.state = "nothing-read";
        finding.lines = {kNothingReadText};
    } else if (checker.failure()) {
        finding.failure = checker.failure();
        finding.missing = checker.missing();
    } else if (checker.upToDate()) {
        finding.state = "up-to-date";
        finding.lines = {kUpToDateText};
    } else {
        finding.state = "stale";
        finding.lines = AccountLinesWithState(checker.account());
    }
    return finding;
}

int CheckCommand(const CommandContext& context) {
    Checker checker(*context.files);
    RunCheck(context, checker, NoObserver());
    if (!checker.tableComplete()) {
        PrintState(context, "nothing-read", kExitNothingRead, kNothingReadText);
        return kExitNothingRead;
    }
    if (checker.failure()) throw CommandFailure{*checker.failure(), kExitNoFat};
    if (checker.upToDate()) {
        PrintState(context, "up-to-date", kExitOk, kUpToDateText);
        return kExitOk;
    }
    PrintAccount(context, checker.account(), kExitMismatch);
    return kExitMismatch;
}

}  // namespace zelvor
