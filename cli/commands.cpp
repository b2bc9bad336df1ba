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

constexpr std::array<CommandInfo, 5> kCommands = {{
    {Command::Plan, "plan", "plan",
     "what a run would do: the archives in the order they\n"
     "are read, those refused or left out, and which\n"
     "archive keeps each name that several hold",
     0, 0, "this command takes no arguments", PlanCommand},
    {Command::Check, "check", "check", "whether fifa.fat is what a run would write now", 0, 0,
     "this command takes no arguments", CheckCommand},
    {Command::List, "list", "list [FAT]",
     "the slots and records of a fat (default fifa.fat), with\n"
     "the names of their entries; --archive and --name keep\n"
     "only some of the records",
     0, 1, "list takes at most one fat file", ListCommand},
    {Command::Which, "which", "which NAME...",
     "the keys of each name and the record that serves it,\n"
     "with the entries that lose it, or the names near it\n"
     "(letter case, \\ for /) when none does",
     1, kAnyNumber, "which needs at least one name", WhichCommand},
    {Command::Report, "report", "report [-o FILE]",
     "one HTML page of the archives, which loses how many\n"
     "names to which, and the state of fifa.fat, written to\n"
     "zelvor-report.html in the folder (-o - for the output)",
     0, 0, "report takes no arguments but -o FILE", ReportCommand},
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
    JsonView view(context.out, context.answer);
    const RunOutcome outcome = RunRegeneration(view);
    const int status = RunExitStatus(outcome, context.strict, view.warningCount());
    Json json;
    json["type"] = "run";
    json["status"] = status;
    WriteJsonLine(context.out, json, true);
    return status;
}

int RunCommand(Command command, const CommandContext& context) {
    // The status of a run is about the fat, whatever became of its messages.
    if (command == Command::Run) return RunJson(context);
    return Finished(*InfoOf(command), context);
}
