// The commands of zelvor-cli beside the plain run: plan, check, list, which,
// report, inspect and help, and the plain run with its messages as JSON, all in
// one table (kCommands) that parsing, --help, dispatch and the tests read. Each
// returns the exit status (cli/exit_status.h). They run in the current
// directory, which -C has set.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/file_system.h"
#include "run/run_view.h"

namespace zelvor {

enum class Command { Run, Plan, Check, List, Which, Report, Inspect, Help };

struct CommandContext {
    std::vector<std::string> operands;  // the arguments after the command word
    bool json = false;
    bool strict = false;  // a plain run: a written fat with a warning exits with its own status
    bool colour = false;  // a failure told on the error stream starts in colour
    bool errIsTerminal = false;  // a run over the folder draws its progress line there
    // list: only the records of these archives (slot numbers or names), and of
    // entries whose names match one of these patterns (cli/name_pattern.h).
    std::vector<std::string> archives;
    std::vector<std::string> namePatterns;
    MessageAnswer answer = MessageAnswer::AnswerOk;  // to every duplicate question
    bool answerChosen = false;                       // given with --on-duplicate
    std::string output;  // report: -o FILE ("-" for the output); empty for the default
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    FileSystem* files = &FileSystem::Default();  // what the command reads, searches and writes
};

// A failure that ends a command (or the program): the text that tells it and
// the exit status. Thrown by a command; told by ReportFailure alone.
struct CommandFailure {
    std::string text;
    int status;
};

// Tells `failure` of `command` (empty for the program itself):
// {"type":"error","command":...,"text":...,"status":...} on the output with
// --json, else "zelvor-cli: COMMAND: text" on the error stream. Returns its
// status.
int ReportFailure(const CommandContext& context, std::string_view command,
                  const CommandFailure& failure);

// One command word of the table.
struct CommandInfo {
    Command command;
    std::string_view name;
    std::string_view usage;  // the word and its operands, as --help shows them
    std::string_view help;   // what it does, in lines of at most 54 bytes
    std::size_t minOperands;
    std::size_t maxOperands;
    std::string_view operandError;  // for any other number of operands
    int (*body)(const CommandContext&);
};

std::span<const CommandInfo> CommandTable();

// The command named `word`, or null.
const CommandInfo* FindCommand(std::string_view word);

// The command whose name `word` most likely misspells (a letter wrong, missing,
// added, or two letters swapped, at most twice), or null.
const CommandInfo* NearestCommand(std::string_view word);

// "unknown command: WORD", with "(did you mean NAME?)" when one is near.
std::string UnknownCommandText(std::string_view word);

// An error text when `command` cannot take `count` operands; empty when it can.
std::string CheckOperands(Command command, std::size_t count);

int RunJson(const CommandContext& context);  // a plain run, every message a JSON line
int PlanCommand(const CommandContext& context);
int CheckCommand(const CommandContext& context);
int ListCommand(const CommandContext& context);
int WhichCommand(const CommandContext& context);
int ReportCommand(const CommandContext& context);
int InspectCommand(const CommandContext& context);
int HelpCommand(const CommandContext& context);

// Runs `command`. A failure is told by ReportFailure, running out of memory
// included; a command whose output cannot be written (a full device) exits
// with kExitOutputFailed.
int RunCommand(Command command, const CommandContext& context);

}  // namespace zelvor
