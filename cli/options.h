// The command line of zelvor-cli.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/colour.h"
#include "cli/commands.h"

namespace zelvor {

// How a question with OK and Cancel (a duplicate file) is answered.
enum class QuestionPolicy { Ask, Ok, Cancel };

struct CliOptions {
    std::vector<std::string> directories;  // -C DIR, entered one after the other
    // Unset: ask when stdin and stderr are both terminals, else OK.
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
    bool showHelp = false;
    bool showVersion = false;
};

struct ParsedArguments {
    CliOptions options;
    std::string error;  // what was wrong with the command line; empty when nothing was
};

// Parses the arguments that follow the program name.
ParsedArguments ParseArguments(const std::vector<std::string_view>& args);

// The text that --help prints: the commands of the command table and the exit
// statuses of kExitStatusHelp among the options.
std::string UsageText();

// What `zelvor-cli help COMMAND` prints: the command's usage line and what it
// does.
std::string CommandUsageText(const CommandInfo& info);

}  // namespace zelvor
