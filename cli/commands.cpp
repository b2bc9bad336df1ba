#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/answering_view.h"
#include "cli/colour.h"
#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/platform.h"

std::optional<Command> CommandNamed(std::string_view word) {
    if (word == "plan") return Command::Plan;
    if (word == "check") return Command::Check;
    if (word == "list") return Command::List;
    if (word == "which") return Command::Which;
    return std::nullopt;
}

std::string CheckOperands(Command command, std::size_t count) {
    switch (command) {
        case Command::Run:
        case Command::Plan:
        case Command::Check:
            if (count > 0) return "this command takes no arguments";
            break;
        case Command::List:
            if (count > 1) return "list takes at most one fat file";
            break;
        case Command::Which:
            if (count == 0) return "which needs at least one name";
            break;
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

namespace {

const char* NameOf(Command command) {
    switch (command) {
        case Command::Run:
            break;
        case Command::Plan:
            return "plan";
        case Command::Check:
            return "check";
        case Command::List:
            return "list";
        case Command::Which:
            return "which";
    }
    return "";
}

// A command's output is what it does: when it cannot be written, the command
// fails. A closed pipe (`zelvor-cli list | head`) is not worth a message.
int Finished(Command command, const CommandContext& context, int (*body)(const CommandContext&)) {
    int status;
    try {
        status = body(context);
    } catch (const CommandFailed& failure) {
        status = failure.status;
    }
    errno = 0;
    const bool failed = std::fflush(context.out) != 0 || std::ferror(context.out) != 0;
    if (!failed) return status;
    const int error = errno;
    if (error != EPIPE) {
        WriteText(context.err,
                  ErrorCaption(std::string("zelvor-cli: ") + NameOf(command), context.colour) +
                      ": cannot write to standard output: " +
                      (error != 0 ? std::strerror(error) : "write error") + "\n");
        std::fflush(context.err);
    }
    return kExitOutputFailed;
}

}  // namespace

int RunCommand(Command command, const CommandContext& context) {
    switch (command) {
        case Command::Run:
            // The status of a run is about the fat, whatever became of its messages.
            return RunJson(context);
        case Command::Plan:
            return Finished(command, context, PlanCommand);
        case Command::Check:
            return Finished(command, context, CheckCommand);
        case Command::List:
            return Finished(command, context, ListCommand);
        case Command::Which:
            return Finished(command, context, WhichCommand);
    }
    return kExitUsage;
}
