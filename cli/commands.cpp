#include "cli/commands.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "cli/answering_view.h"
#include "cli/colour.h"
#include "cli/exit_status.h"
#include "cli/json_output.h"
#include "cli/platform.h"
#include "cli/printable.h"

namespace {

constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

constexpr std::array<CommandInfo, 4> kCommands = {{
    {Command::Plan, "plan", "plan",
     "what a run would do: the archives in the order they\n"
     "are read, those refused or left out, and which\n"
     "archive keeps each name that several hold",
     0, 0, "this command takes no arguments", PlanCommand},
    {Command::Check, "check", "check", "whether fifa.fat is what a run would write now", 0, 0,
     "this command takes no arguments", CheckCommand},
    {Command::List, "list", "list [FAT]",
     "the slots and records of a fat (default fifa.fat), with\n"
     "the names of their entries",
     0, 1, "list takes at most one fat file", ListCommand},
    {Command::Which, "which", "which NAME...",
     "the keys of each name and the record that serves it", 1, kAnyNumber,
     "which needs at least one name", WhichCommand},
}};

const CommandInfo* InfoOf(Command command) {
    for (const CommandInfo& info : kCommands) {
        if (info.command == command) return &info;
    }
    return nullptr;
}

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
    errno = 0;
    const bool failed = std::fflush(context.out) != 0 || std::ferror(context.out) != 0;
    if (!failed) return status;
    const int error = errno;
    if (error != EPIPE) {
        CommandContext text = context;
        text.json = false;  // the output is what cannot be written
        ReportFailure(text, info.name,
                      {std::string("cannot write to standard output: ") +
                           (error != 0 ? std::strerror(error) : "write error"),
                       kExitOutputFailed});
    }
    return kExitOutputFailed;
}

}  // namespace

int ReportFailure(const CommandContext& context, std::string_view command,
                  const CommandFailure& failure) {
    if (context.json) {
        Json json;
        json["type"] = "error";
        json["command"] = std::string(command);
        PutText(json, "text", failure.text);
        json["status"] = failure.status;
        WriteJsonLine(context.out, json, true);
    } else {
        std::string who = "zelvor-cli";
        if (!command.empty()) who.append(": ").append(command);
        WriteText(context.err,
                  ErrorCaption(who, context.colour) + ": " + Printable(failure.text) + "\n");
        std::fflush(context.err);
    }
    return failure.status;
}

std::span<const CommandInfo> CommandTable() {
    return kCommands;
}

const CommandInfo* FindCommand(std::string_view word) {
    for (const CommandInfo& info : kCommands) {
        if (info.name == word) return &info;
    }
    return nullptr;
}

std::string CheckOperands(Command command, std::size_t count) {
    const CommandInfo* info = InfoOf(command);
    if (info == nullptr) return count > 0 ? "this command takes no arguments" : "";
    if (count < info->minOperands || count > info->maxOperands) {
        return std::string(info->operandError);
    }
    return {};
}

int RunJson(const CommandContext& context) {
    JsonView view(context.out, context.answer, context.answerChosen);
    const RunOutcome outcome = RunRegeneration(view, view);
    const RunTally& tally = view.tally();
    const int status =
        RunExitStatus(outcome, context.strict, view.warningCount() - tally.duplicatesAccepted);
    Json json;
    json["type"] = "run";
    json["status"] = status;
    json["outcome"] = OutcomeName(outcome);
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
    return Finished(*InfoOf(command), context);
}
