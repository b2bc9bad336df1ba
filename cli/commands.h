// The commands of zelvor-cli beside the plain run: plan, check, list and which,
// and the plain run with its messages as JSON. Each returns the exit status
// (cli/exit_status.h). They run in the current directory, which -C has set.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_view.h"

enum class Command { Run, Plan, Check, List, Which };

// The command that `word` names, if any.
std::optional<Command> CommandNamed(std::string_view word);

struct CommandContext {
    std::vector<std::string> operands;  // the arguments after the command word
    bool json = false;
    bool strict = false;  // a plain run: a written fat with a warning exits with its own status
    bool colour = false;  // a failure told on the error stream starts in colour
    MessageAnswer answer = MessageAnswer::AnswerOk;  // to every duplicate question
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// How many operands `command` takes; an error text for any other number.
std::string CheckOperands(Command command, std::size_t count);

int RunJson(const CommandContext& context);  // a plain run, every message a JSON line
int PlanCommand(const CommandContext& context);
int CheckCommand(const CommandContext& context);
int ListCommand(const CommandContext& context);
int WhichCommand(const CommandContext& context);

// Runs `command`. A command whose output cannot be written (a full device)
// exits with kExitOutputFailed.
int RunCommand(Command command, const CommandContext& context);
