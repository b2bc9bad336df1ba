#include "cli/commands.h"

#include "cli/answering_view.h"
#include "cli/command_support.h"
#include "cli/exit_status.h"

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
    int status = ExitStatusOf(outcome);
    if (context.strict && outcome == RunOutcome::FatWritten && view.warningCount() > 0) {
        status = kExitStrictWarning;
    }
    Json json;
    json["type"] = "run";
    json["status"] = status;
    WriteJsonLine(context.out, json, true);
    return status;
}

int RunCommand(Command command, const CommandContext& context) {
    switch (command) {
        case Command::Run:
            return RunJson(context);
        case Command::Plan:
            return PlanCommand(context);
        case Command::Check:
            return CheckCommand(context);
        case Command::List:
            return ListCommand(context);
        case Command::Which:
            return WhichCommand(context);
    }
    return kExitUsage;
}
