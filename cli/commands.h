// The commands of zelvor-cli: the plain run and the command words plan, check,
// list, which, report, inspect and help, all in one table (kCommands) that
// parsing, --help, help COMMAND, dispatch and the tests read. Each row says
// which options and how many operands its command accepts. Each returns the
// exit status (cli/exit_status.h). They run in the current directory, which -C
// has set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/file_system.h"
#include "run/run_view.h"

namespace zelvor {

enum class Command { Run, Plan, Check, List, Which, Report, Inspect, Help };

// The options of the command line; their names, values and help are in the
// option table (cli/options.h).
enum class Option : unsigned {
    Directory,    // -C DIR
    OnDuplicate,  // --on-duplicate=ANSWER
    Summary,      // --summary
    Quiet,        // -q, --quiet
    Strict,       // --strict
    JsonOutput,   // --json
    Colour,       // --color[=WHEN]
    Archive,      // --archive=ARCHIVE
    Name,         // --name=PATTERN
    Output,       // -o FILE
    Help,         // -h, --help
    Version,      // --version
};

// Some options of the table.
class OptionSet {
  public:
    constexpr OptionSet() = default;
    constexpr OptionSet(std::initializer_list<Option> options) {
        for (const Option option : options) bits_ |= Bit(option);
    }
    constexpr bool Has(Option option) const { return (bits_ & Bit(option)) != 0; }
    constexpr OptionSet operator|(OptionSet other) const {
        OptionSet both;
        both.bits_ = bits_ | other.bits_;
        return both;
    }

  private:
    static constexpr std::uint32_t Bit(Option option) {
        return std::uint32_t{1} << static_cast<unsigned>(option);
    }
    std::uint32_t bits_ = 0;
};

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
    // What opens the paths typed on the command line (UTF-8).
    FileSystem* typedPaths = &FileSystem::Utf8Paths();
};

// A failure that ends a command (or the program): the text that tells it, the
// exit status and, for programs, a stable code (kebab-case, as "unknown-option";
// empty: the code of its status, FailureCode). Thrown by a command; told by
// ReportFailure alone.
struct CommandFailure {
    std::string text;
    int status;
    std::string_view code = {};
};

// The code of `failure`: its own, or that of its status ("usage", "no-fat",
// "refused", "out-of-memory", "output-failed", ...).
std::string_view FailureCode(const CommandFailure& failure);

// Tells `failure` of `command` (empty for the program itself):
// {"type":"error","command":...,"code":...,"text":...,"status":...} on the
// output with --json, else "zelvor-cli: COMMAND: text" on the error stream.
// Returns its status.
int ReportFailure(const CommandContext& context, std::string_view command,
                  const CommandFailure& failure);

// One row of the command table: the plain run (no word) or a command word.
struct CommandInfo {
    Command command;
    std::string_view name;      // empty for the plain run
    std::string_view operands;  // as the usage shows them: "[FAT]", "NAME..."
    std::string_view summary;   // what it does in a few words, for the completions
    std::string_view help;      // what it does, in lines of at most 54 bytes
    OptionSet options;          // the options it accepts
    std::size_t minOperands;
    std::size_t maxOperands;
    std::string_view operandError;  // for any other number of operands
    int (*body)(const CommandContext&);
};

// Every row, the plain run first.
std::span<const CommandInfo> CommandTable();

// The rows of the command words: the table without the plain run.
std::span<const CommandInfo> CommandWords();

// The row of `command`.
const CommandInfo& InfoOf(Command command);

// How texts name the command of `info`: its word, or "a plain run".
std::string_view CommandTitle(const CommandInfo& info);

// The command named `word`, or null.
const CommandInfo* FindCommand(std::string_view word);

// The command whose name `word` most likely misspells (a letter wrong, missing,
// added, or two letters swapped, at most twice), or null.
const CommandInfo* NearestCommand(std::string_view word);

// Of `candidates`, the one that `word` most likely misspells, ASCII letter case
// aside: fewer edits (a letter wrong, missing, added, or two swapped) than half
// its length, and at most kMaxEdits; the first of the nearest. Empty: none.
inline constexpr std::size_t kMaxEdits = 2;
std::string_view NearestWord(std::string_view word, std::span<const std::string_view> candidates);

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
