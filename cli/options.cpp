#include "cli/options.h"

#include <algorithm>
#include <string>

#include "cli/exit_status.h"
#include "cli/printable.h"
#include "formats/fat_table.h"

namespace zelvor {

namespace {

constexpr char kUsageHead[] =
    "Usage: zelvor-cli [-C DIR] [--on-duplicate=ANSWER] [--summary] [-q] [--strict]\n"
    "                  [--json] [--color[=WHEN]] [COMMAND [ARGUMENT...]]\n"
    "Regenerates fifa.fat from the *.big archives of the current folder.\n"
    "Archives are read in name order, letter case aside; of a name several hold,\n"
    "the first read wins: name a mod !mymod.big to win over data.big.\n"
    "\n"
    "Commands, which write no fat:\n";

constexpr char kUsageOptions[] =
    "\n"
    "  -C DIR                 work in DIR instead of the current folder\n"
    "  --on-duplicate=ANSWER  how to answer when a file is already in the fat\n"
    "                         (in any letter case):\n"
    "                           ask     ask each time (the default without -q when\n"
    "                                   input and error output are both a terminal)\n"
    "                           ok      leave the file out, go on with the archive\n"
    "                                   (the default otherwise); answered\n"
    "                                   without a question, the duplicates are\n"
    "                                   summed up by pair of archives\n"
    "                           cancel  leave out the rest of that archive\n"
    "  --summary              end with a summary of the run (the default when error\n"
    "                         output is a terminal)\n"
    "  -q, --quiet            show only errors, the questions of\n"
    "                         --on-duplicate=ask and the closing line: no warnings,\n"
    "                         answers, sums of duplicates, progress nor summary\n"
    "                         (unless --summary); no question by default\n"
    "  --strict               exit with status 4 when the fat was written but a\n"
    "                         warning was shown; a duplicate answered OK on purpose\n"
    "                         (--on-duplicate=ok given, or typed) is no warning\n"
    "  --json                 write every message and result as one JSON object a\n"
    "                         line on standard output\n"
    "  --color[=WHEN]         colour the Warning and Error captions: auto (the\n"
    "                         default: when error output is a terminal and\n"
    "                         NO_COLOR is unset or empty), always (--color\n"
    "                         alone) or never\n"
    "  --archive=ARCHIVE      list: only the records of ARCHIVE, a slot number or\n"
    "                         the name of an archive in a slot (in any letter\n"
    "                         case); given again, of those archives too\n"
    "  --name=PATTERN         list: only the records whose entry's name matches\n"
    "                         PATTERN, byte for byte: * any bytes, / too, ? one\n"
    "                         byte, [...] one byte of a set, \\ quotes the byte\n"
    "                         after it; given again, also those that match it\n"
    "  -o FILE                report: write the page to FILE (- for standard\n"
    "                         output) instead of zelvor-report.html\n"
    "  -h, --help             show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "Messages with information go to standard output, warnings, errors, answers\n"
    "and the summary to standard error. When fifa.fat cannot be written, or no\n"
    "archive can be read, Reason and Hint lines there say why and what to do.\n"
    "\n"
    "Exit status:\n";

// Where the second column of the usage text starts.
constexpr std::size_t kHelpColumn = 25;

}  // namespace

std::string UsageText() {
    std::string text = kUsageHead;
    for (const CommandInfo& info : CommandTable()) {
        std::string term = "  " + std::string(info.usage);
        term.append(term.size() < kHelpColumn ? kHelpColumn - term.size() : 1, ' ');
        std::string_view help = info.help;
        for (std::size_t end; !help.empty(); help.remove_prefix(std::min(end + 1, help.size()))) {
            end = help.find('\n');
            if (end == std::string_view::npos) end = help.size();
            text += term;
            text.append(help.substr(0, end));
            text += '\n';
            term.assign(kHelpColumn, ' ');
        }
    }
    text += kUsageOptions;
    for (const ExitStatusHelp& status : kExitStatusHelp) {
        std::string number = std::to_string(status.status);
        number.append(number.size() < 4 ? 4 - number.size() : 0, ' ');
        text += "  " + number + status.text + "\n";
    }
    return text;
}

std::string CommandUsageText(const CommandInfo& info) {
    std::string text = "Usage: zelvor-cli [-C DIR] [--json] " + std::string(info.usage) + "\n";
    text.append(info.help);
    text += "\n\nThe options and exit statuses: zelvor-cli --help\n";
    return text;
}

namespace {

constexpr std::string_view kOnDuplicate = "--on-duplicate";
constexpr std::string_view kColour = "--color";
constexpr std::string_view kArchive = "--archive";
constexpr std::string_view kName = "--name";

std::string LowerCase(std::string_view name) {
    std::string word(name);
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
}

std::optional<QuestionPolicy> PolicyNamed(std::string_view name) {
    const std::string word = LowerCase(name);
    if (word == "ask") return QuestionPolicy::Ask;
    if (word == "ok") return QuestionPolicy::Ok;
    if (word == "cancel") return QuestionPolicy::Cancel;
    return std::nullopt;
}

std::optional<ColourWhen> ColourNamed(std::string_view name) {
    const std::string word = LowerCase(name);
    if (word == "auto") return ColourWhen::Auto;
    if (word == "always") return ColourWhen::Always;
    if (word == "never") return ColourWhen::Never;
    return std::nullopt;
}

// A long option `name` given as NAME or NAME=VALUE.
bool IsOption(std::string_view arg, std::string_view name) {
    return arg.starts_with(name) && (arg.size() == name.size() || arg[name.size()] == '=');
}

// What is wrong with the options for the command, if anything.
std::string CheckCommandOptions(const CliOptions& options) {
    if ((!options.archives.empty() || !options.namePatterns.empty()) &&
        options.command != Command::List) {
        return "--archive and --name are for list";
    }
    if (options.output && options.command != Command::Report) return "-o is for report";
    if (options.output && options.output->empty()) return "-o needs a file name (- for the output)";
    if (options.command == Command::Run && !options.json) return {};
    std::string error = CheckOperands(options.command, options.operands.size());
    if (!error.empty()) return error;
    if (options.onDuplicate == QuestionPolicy::Ask) {
        return options.json ? "--json asks no question: use --on-duplicate=ok or cancel"
                            : "this command asks no question: use --on-duplicate=ok or cancel";
    }
    if (options.summary) return "--summary is for a plain run without --json";
    if (options.quiet) return "--quiet is for a plain run without --json";
    if (options.strict && options.command != Command::Run) return "--strict is for a plain run";
    if (options.json && options.command == Command::Report) {
        return "report writes HTML; plan --json gives the same as JSON";
    }
    return {};
}

// The value of the long option `name` in `args[i]`, given as NAME=VALUE or as
// NAME and the next argument (then `i` moves on to it); nothing when none is.
std::optional<std::string_view> ValueOf(const std::vector<std::string_view>& args, std::size_t& i,
                                        std::string_view name) {
    const std::string_view arg = args[i];
    if (arg.size() > name.size()) return arg.substr(name.size() + 1);
    if (i + 1 < args.size()) return args[++i];
    return std::nullopt;
}

// What is wrong with --archive=`value`, if anything: a slot number must be one.
std::string CheckArchive(std::string_view value) {
    if (value.empty()) return "option --archive needs a slot number or an archive name";
    if (value.find_first_not_of("0123456789") != std::string_view::npos) return {};
    if (value.size() > 2 || std::stoi(std::string(value)) >= FatLayout::kSlotCount) {
        return "invalid slot for --archive: '" + Printable(value) + "' (slots are 0 to " +
               std::to_string(FatLayout::kSlotCount - 1) + ")";
    }
    return {};
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
    ParsedArguments parsed;
    CliOptions& options = parsed.options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool operand = optionsEnded || arg.size() < 2 || arg[0] != '-';
        if (operand && options.command != Command::Run) {
            options.operands.emplace_back(arg);
            continue;
        }
        if (operand && !optionsEnded && FindCommand(arg)) {
            options.command = FindCommand(arg)->command;
            continue;
        }
        if (operand && !optionsEnded && NearestCommand(arg)) {
            parsed.error = UnknownCommandText(arg);
            return parsed;
        }
        if (operand) {
            parsed.error = "unexpected argument: " + PrintableUtf8(arg) +
                           " (zelvor-cli reads the archives of the current folder; for another "
                           "folder, use -C DIR)";
            return parsed;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.showHelp = true;
        } else if (arg == "--version") {
            options.showVersion = true;
        } else if (arg == "--summary") {
            options.summary = true;
        } else if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg.starts_with("-C")) {
            if (arg.size() > 2) {
                options.directories.emplace_back(arg.substr(2));
            } else if (i + 1 < args.size()) {
                options.directories.emplace_back(args[++i]);
            } else {
                parsed.error = "option -C needs a directory";
                return parsed;
            }
        } else if (arg.starts_with("-o")) {
            if (arg.size() > 2) {
                options.output.emplace(arg.substr(2));
            } else if (i + 1 < args.size()) {
                options.output.emplace(args[++i]);
            } else {
                parsed.error = "option -o needs a file";
                return parsed;
            }
        } else if (IsOption(arg, kOnDuplicate)) {
            std::string_view value;
            if (arg.size() > kOnDuplicate.size()) {
                value = arg.substr(kOnDuplicate.size() + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                parsed.error = "option --on-duplicate needs ask, ok or cancel";
                return parsed;
            }
            options.onDuplicate = PolicyNamed(value);
            if (!options.onDuplicate) {
                parsed.error = "invalid value for --on-duplicate: '" + PrintableUtf8(value) +
                               "' (use ask, ok or cancel)";
                return parsed;
            }
        } else if (IsOption(arg, kColour)) {
            // Its value is optional, so it is never the next argument.
            const std::optional<ColourWhen> when = arg.size() > kColour.size()
                                                       ? ColourNamed(arg.substr(kColour.size() + 1))
                                                       : ColourWhen::Always;
            if (!when) {
                parsed.error = "invalid value for --color: '" +
                               Printable(arg.substr(kColour.size() + 1)) +
                               "' (use auto, always or never)";
                return parsed;
            }
            options.colour = *when;
        } else if (IsOption(arg, kArchive)) {
            const std::optional<std::string_view> value = ValueOf(args, i, kArchive);
            parsed.error = CheckArchive(value.value_or(""));
            if (!parsed.error.empty()) return parsed;
            options.archives.emplace_back(*value);
        } else if (IsOption(arg, kName)) {
            const std::optional<std::string_view> value = ValueOf(args, i, kName);
            if (!value) {
                parsed.error = "option --name needs a pattern";
                return parsed;
            }
            options.namePatterns.emplace_back(*value);
        } else {
            parsed.error = "unknown option: " + PrintableUtf8(arg);
            return parsed;
        }
    }
    parsed.error = CheckCommandOptions(options);
    return parsed;
}

}  // namespace zelvor
