// The command line of zelvor-cli: the option table, from which parsing,
// --help, help COMMAND and the usage lines come, and the tests check the
// manual page, README and the completion scripts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/colour.h"
#include "cli/commands.h"

namespace zelvor {

// How a question with OK and Cancel (a duplicate file) is answered.
enum class QuestionPolicy { Ask, Ok, Cancel };

// Whether an option takes a value: none, one (OPTION=VALUE, OPTION VALUE or,
// for a short option, -XVALUE) or one that may be left out (OPTION=VALUE or
// OPTION alone; never the next argument).
enum class OptionValue { None, Required, Optional };

// One row of the option table.
struct OptionInfo {
    Option option;
    std::string_view name;  // the long name with its dashes ("--quiet"); empty: none
    char shortName;         // 'q' for -q; 0: none
    OptionValue value;
    std::string_view valueName;  // as the usage shows the value ("DIR")
    // The values it takes, in any letter case, each followed by a blank
    // ("ask ok cancel "); empty: any value.
    std::string_view choices;
    std::string_view missing;  // what a missing value is said to be ("a directory")
    bool addsUp;               // given again, it adds to what was given before
    bool textOnly;             // not with --json
    std::string_view summary;  // what it does in a few words, for the completions
    std::string_view help;     // what it does, in lines of at most 54 bytes
};

// Every option, in the order --help lists them.
std::span<const OptionInfo> OptionTable();

const OptionInfo& OptionInfoOf(Option option);

// How texts name `info`: its long name, or -X.
std::string OptionTitle(const OptionInfo& info);

// The values of `info.choices`, in order.
std::vector<std::string_view> ChoicesOf(const OptionInfo& info);

// The commands that accept `option`.
std::vector<const CommandInfo*> CommandsAccepting(Option option);

struct CliOptions {
    std::vector<std::string> directories;  // -C DIR, entered one after the other
    // Unset: OK, the default.
    std::optional<QuestionPolicy> onDuplicate;
    bool summary = false;  // --summary: the summary also when stderr is no terminal
    bool quiet = false;    // -q, --quiet: errors, questions asked, the closing line
    // --strict: a warning makes a written fat exit non-zero, but a duplicate
    // answered OK on purpose
    bool strict = false;
    bool json = false;                      // --json: every message and result a JSON line
    ColourWhen colour = ColourWhen::Auto;   // --color
    std::vector<std::string> archives;      // list --archive=ARCHIVE, each given
    std::vector<std::string> namePatterns;  // list --name=PATTERN, each given
    Command command = Command::Run;         // the command word, if one was given
    std::vector<std::string> operands;      // the arguments after the command word
    std::optional<std::string> output;      // -o FILE: where report writes its page
    bool showHelp = false;                  // --help: that of the command word, if one is given
    bool showVersion = false;
};

struct ParsedArguments {
    CliOptions options;
    std::string error;      // what was wrong with the command line; empty when nothing was
    std::string_view code;  // the error's code ("unknown-option", ...)
};

// Parses the arguments that follow the program name.
ParsedArguments ParseArguments(const std::vector<std::string_view>& args);

// Whether the arguments ask for --json (before any --), however they are
// wrong otherwise.
bool AsksForJson(const std::vector<std::string_view>& args);

// The usage line of `info`'s command: the options it accepts (but --help and
// --version) and its operands, in lines of at most 80 columns, without
// "Usage: " and the line feed.
std::string UsageLine(const CommandInfo& info);

// The text that --help prints: the commands of the command table, the options
// of the option table and the exit statuses of kExitStatusHelp.
std::string UsageText();

// What `zelvor-cli help COMMAND` and `zelvor-cli COMMAND --help` print: the
// command's usage line, what it does and the options that are its own.
std::string CommandUsageText(const CommandInfo& info);

}  // namespace zelvor
