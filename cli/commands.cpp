/*
 * Holds the table of commands and the code that works from it: lookup by value or by word, operand
 * checks, guesses for mistyped words, dispatch and the telling of failures. RunCommand sends the
 * plain run straight to RunJson and the other commands through Finished, which calls the body in
 * the command's row. A body fails by throwing; Finished turns the exception into a message and a
 * status, then checks the output stream, whose failure outranks the status. The lookups hand out
 * pointers and references into the constant table, so callers may keep them.
 */
#include "cli/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cli/answering_view.h"
#include "cli/colour.h"
#include "cli/exit_status.h"
#include "cli/json_output.h"
#include "cli/output_failure.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "cli/searched_folder.h"
#include "formats/ascii_case.h"

namespace zelvor {

namespace {

// The largest std::size_t, so the upper bound in CheckOperands can't be exceeded and only
// minOperands limits the count.
constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

// The options that every command accepts, and those of every command that
// reads the folder as a run does.
constexpr OptionSet kEveryCommand = {Option::Directory, Option::Colour, Option::Help,
                                     Option::Version};
constexpr OptionSet kReadsTheFolder =
    kEveryCommand | OptionSet{Option::OnDuplicate, Option::JsonOutput};

// The plain run has to stay first: CommandWords drops row 0, and InfoOf falls back to it. A new
// Command value needs a row here, or InfoOf answers with the plain run's options, limits and body.
constexpr CommandInfo kCommands[] = {
    {Command::Run, "", "", "regenerate fifa.fat", "",
     kReadsTheFolder | OptionSet{Option::Summary, Option::Quiet, Option::Strict}, 0, 0,
     "a plain run takes no arguments", RunJson},
    {Command::Plan, "plan", "", "what a run would do",
     "what a run would do: the archives in the order they\n"
     "are read, those refused or left out, and which\n"
     "archive keeps each name that several hold",
     kReadsTheFolder, 0, 0, "this command takes no arguments", PlanCommand},
    {Command::Check, "check", "", "whether fifa.fat is what a run would write now",
     "whether fifa.fat is what a run would write now", kReadsTheFolder, 0, 0,
     "this command takes no arguments", CheckCommand},
    {Command::List, "list", "[FAT]", "the slots and records of a fat",
     "the slots and records of a fat (default fifa.fat), with\n"
     "the names of their entries; --archive and --name keep\n"
     "only some of the records",
     kReadsTheFolder | OptionSet{Option::Archive, Option::Name}, 0, 1,
     "list takes at most one fat file", ListCommand},
    {Command::Which, "which", "NAME...", "the keys of each name and the record that serves it",
     "the keys of each name and the record that serves it,\n"
     "with the entries that lose it, or the names near it\n"
     "(letter case, \\ for /) when none does",
     kReadsTheFolder, 1, kAnyNumber, "which needs at least one name", WhichCommand},
    {Command::Report, "report", "", "one HTML page of the archives, their conflicts and fifa.fat",
     "one HTML page of the archives, which loses how many\n"
     "names to which, and the state of fifa.fat, written to\n"
     "zelvor-report.html in the folder (-o - for the output)",
     kEveryCommand | OptionSet{Option::OnDuplicate, Option::Output}, 0, 0,
     "report takes no arguments but -o FILE", ReportCommand},
    {Command::Inspect, "inspect", "ARCHIVE...", "each archive as a run reads it",
     "each archive as a run reads it: its header and\n"
     "entries, or exactly why and where it is refused",
     kEveryCommand | OptionSet{Option::JsonOutput}, 1, kAnyNumber,
     "inspect needs at least one archive", InspectCommand},
    {Command::Help, "help", "[COMMAND]", "this help, or that of one command",
     "this help, or that of one command", kEveryCommand | OptionSet{Option::JsonOutput}, 0, 1,
     "help takes at most one command", HelpCommand},
};

// A command's output is what it does: when it cannot be written, the command
// fails. A closed pipe (`zelvor-cli list | head`) is not worth a message.
int Finished(const CommandInfo& info, const CommandContext& context) {
    int status;
    try {
        status = info.body(context);
    } catch (const CommandFailure& failure) {
        status = ReportFailure(context, info.name, failure);
    } catch (const std::bad_alloc&) {
        // What the command held is freed by now.
        status = ReportFailure(context, info.name, {"out of memory", kExitOutOfMemory});
    }
    // Checked after ReportFailure, because with --json the failure itself is a line on this
    // output. A failed write replaces whatever status the command had.
    const int error = OutputFailureOf(context.out);
    if (error == 0) return status;
    // An empty text means that there is nothing to tell; the status is still kExitOutputFailed.
    if (const std::string text = OutputFailureText(error); !text.empty()) {
        CommandContext onError = context;
        onError.json = false;  // the output is what cannot be written
        ReportFailure(onError, info.name, {text, kExitOutputFailed});
    }
    return kExitOutputFailed;
}

}  // namespace

// The result is a view, either of a literal below or of the failure's own code. Whoever sets a
// code must therefore give it storage that outlives the failure, such as a string literal.
std::string_view FailureCode(const CommandFailure& failure) {
    if (!failure.code.empty()) return failure.code;
    switch (failure.status) {
        case kExitNothingRead:
            return "nothing-read";
        case kExitWriteFailed:
            return "write-failed";
        case kExitOutOfMemory:
            return "out-of-memory";
        case kExitMismatch:
            return "mismatch";
        case kExitNoFat:
            return "no-fat";
        case kExitRefused:
            return "refused";
        case kExitUsage:
            return "usage";
        case kExitOutputFailed:
            return "output-failed";
        default:
            return "failed";
    }
}

// One stream gets the failure, never both: the output with --json, the error stream otherwise.
// Finished relies on this when it clears json to tell of an output that failed.
int ReportFailure(const CommandContext& context, std::string_view command,
                  const CommandFailure& failure) {
    if (context.json) {
        Json json;
        json["type"] = "error";
        json["command"] = std::string(command);
        json["code"] = std::string(FailureCode(failure));
        PutUtf8Text(json, "text", failure.text);
        json["status"] = failure.status;
        WriteJsonLine(context.out, json, true);
    } else {
        std::string who = "zelvor-cli";
        // For the program itself the command is empty, and the caption is "zelvor-cli" without a
        // second colon.
        if (!command.empty()) who.append(": ").append(command);
        WriteText(context.err,
                  ErrorCaption(who, context.colour) + ": " + PrintableText(failure.text) + "\n");
        std::fflush(context.err);
    }
    return failure.status;
}

std::span<const CommandInfo> CommandTable() {
    return kCommands;
}

std::span<const CommandInfo> CommandWords() {
    // Reordering the table stops the build here instead of making the plain run a command word.
    static_assert(kCommands[0].command == Command::Run);
    return CommandTable().subspan(1);
}

const CommandInfo& InfoOf(Command command) {
    for (const CommandInfo& info : kCommands) {
        if (info.command == command) return info;
    }
    // Reached only for a value that has no row in the table.
    return kCommands[0];
}

std::string_view CommandTitle(const CommandInfo& info) {
    return info.name.empty() ? "a plain run" : info.name;
}

const CommandInfo* FindCommand(std::string_view word) {
    // Searching the words alone keeps an empty word from matching the plain run, whose name is
    // empty. The comparison is exact: "List" isn't found here, though NearestCommand suggests
    // "list" for it.
    for (const CommandInfo& info : CommandWords()) {
        if (info.name == word) return &info;
    }
    return nullptr;
}

namespace {

// The optimal string alignment distance of `a` and `b`: the letters replaced,
// left out, added or swapped with their neighbour.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i letters of `a` and the first j of `b`. The extra
    // row and column stand for the empty prefix, which is as many edits away as the other prefix
    // has letters.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two neighbours swapped count as one edit. For "lsit" and "list", at i = 3 and j = 3
            // the letters cross, so d[3][3] becomes d[1][1] + 1 = 1 where replacing both would
            // cost 2. The tests on i and j keep the indices i - 2 and j - 2 from wrapping below
            // zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// Past this length a word is no misspelling worth a guess (and the distance
// takes long).
constexpr std::size_t kLongestGuess = 64;

}  // namespace

std::string_view NearestWord(std::string_view word, std::span<const std::string_view> candidates) {
    if (word.empty() || word.size() > kLongestGuess) return {};
    const std::string lower = AsciiLowered(word);
    std::string_view nearest;
    // One more than allowed, so that the test `edits < best` also enforces kMaxEdits for the first
    // candidate.
    std::size_t best = kMaxEdits + 1;
    for (const std::string_view candidate : candidates) {
        if (candidate.size() > kLongestGuess) continue;
        const std::size_t edits = EditDistance(lower, AsciiLowered(candidate));
        // The second test stops short words from matching nearly anything: "plan" allows one edit
        // (2 < 4) but not two (4 < 4 fails), while "check" allows two (4 < 5). The strict `<` on
        // best keeps the earlier of two equally near candidates.
        if (edits < best && 2 * edits < candidate.size()) {
            best = edits;
            // A view of the caller's candidate, not of the lowered copy, so it stays valid as long
            // as the caller's text does.
            nearest = candidate;
        }
    }
    return nearest;
}

const CommandInfo* NearestCommand(std::string_view word) {
    // Only a word of letters can be a command mistyped; a name or a path is
    // something else.
    if (word.size() > 16) return nullptr;
    for (const char c : word) {
        const char l = AsciiLower(c);
        // A dot, slash, digit or non-ASCII byte ends the guess: "fifa.fat" is never taken for a
        // mistyped command.
        if (l < 'a' || l > 'z') return nullptr;
    }
    std::vector<std::string_view> names;
    for (const CommandInfo& info : CommandWords()) names.push_back(info.name);
    const std::string_view nearest = NearestWord(word, names);
    // `nearest` is one of the names gathered above, so FindCommand finds its row.
    return nearest.empty() ? nullptr : FindCommand(nearest);
}

std::string UnknownCommandText(std::string_view word) {
    std::string text = "unknown command: " + PrintableUtf8(word);
    if (const CommandInfo* info = NearestCommand(word)) {
        text += " (did you mean " + std::string(info->name) + "?)";
    }
    return text;
}

std::string CheckOperands(Command command, std::size_t count) {
    const CommandInfo& info = InfoOf(command);
    // Both bounds are inclusive. For list they are 0 and 1, so two operands give its error text.
    if (count < info.minOperands || count > info.maxOperands) return std::string(info.operandError);
    return {};
}

int RunJson(const CommandContext& context) {
    ProgressLine progress(context.err, context.errIsTerminal);
    JsonView view(context.out, context.answer, context.answerChosen, &progress);
    // The view takes part twice: directly, as what the run shows its messages to, and wrapped in
    // this observer. Both use `progress`, which is declared first so that it outlives them.
    ProgressObserver observed(progress, view);
    const RunOutcome outcome = RunRegeneration(view, observed);
    progress.Erase();  // before the last line
    const RunTally& tally = view.tally();
    // Duplicates accepted on purpose don't count as warnings for the exit status: 5 warnings of
    // which 3 are accepted duplicates leave 2. The "warnings" field below still gives the full
    // number.
    const int status =
        RunExitStatus(outcome, context.strict, view.warningCount() - tally.duplicatesAccepted);
    Json json;
    json["type"] = "run";
    json["status"] = status;
    json["outcome"] = OutcomeName(outcome);
    // Only a run that read nothing has "folder" and "hint"; a reader of the JSON has to treat them
    // as optional.
    if (outcome == RunOutcome::NothingRead) {
        PutUtf8Text(json, "folder", SearchedFolder(*context.files));
        json["hint"] = NothingReadHint(*context.files, view.refusedCount());
    }
    json["archives"] = tally.archivesRead;
    // As the summary counts them: records only in a fat written.
    json["records"] = outcome == RunOutcome::FatWritten ? tally.records.value_or(0) : 0;
    json["refused"] = tally.archivesRefused;
    json["left_out"] = tally.archivesLeftOut.size();
    json["duplicates"] = tally.duplicates;
    json["duplicates_accepted"] = tally.duplicatesAccepted;
    json["unsupported"] = tally.unsupported;
    json["entries_skipped"] = tally.entriesSkipped;
    json["warnings"] = view.warningCount();
    // Set before the loop so that a run without duplicates has an empty array rather than no
    // field.
    json["duplicate_pairs"] = Json::array();
    for (const DuplicatePair& pair : view.duplicatePairs().pairs()) {
        Json pairJson;
        PutText(pairJson, "archive", view.ArchiveName(pair.lost));
        pairJson["slot"] = pair.lost;
        PutText(pairJson, "kept_by", view.ArchiveName(pair.kept));
        pairJson["kept_slot"] = pair.kept;
        pairJson["count"] = pair.count;
        json["duplicate_pairs"].push_back(pairJson);
    }
    WriteJsonLine(context.out, json, true);
    return status;
}

int RunCommand(Command command, const CommandContext& context) {
    // The status of a run is about the fat, whatever became of its messages.
    if (command == Command::Run) return RunJson(context);
    return Finished(InfoOf(command), context);
}

}  // namespace zelvor
