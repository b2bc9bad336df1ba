#include "cli/options.h"

#include "cli/printable.h"

const char kUsageText[] =
    "Usage: zelvor-cli [-C DIR] [--on-duplicate=ask|ok|cancel]\n"
    "Regenerates fifa.fat from the *.big archives of the current folder.\n"
    "\n"
    "  -C DIR                 work in DIR instead of the current folder\n"
    "  --on-duplicate=ANSWER  how to answer when a file is already in the fat:\n"
    "                           ask     ask each time (the default when input is a terminal)\n"
    "                           ok      leave the file out, go on with the archive\n"
    "                                   (the default otherwise)\n"
    "                           cancel  leave out the rest of that archive\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "Messages with information go to standard output, warnings and errors to\n"
    "standard error.\n"
    "\n"
    "Exit status:\n"
    "  0   fifa.fat was written\n"
    "  1   no archive could be read; nothing was written\n"
    "  2   fifa.fat could not be written\n"
    "  3   out of memory; nothing was written\n"
    "  64  bad usage\n";

namespace {

constexpr std::string_view kOnDuplicate = "--on-duplicate";

std::optional<QuestionPolicy> PolicyNamed(std::string_view name) {
    if (name == "ask") return QuestionPolicy::Ask;
    if (name == "ok") return QuestionPolicy::Ok;
    if (name == "cancel") return QuestionPolicy::Cancel;
    return std::nullopt;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
    ParsedArguments parsed;
    CliOptions& options = parsed.options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.error = "unexpected argument: " + Printable(arg);
            return parsed;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.showHelp = true;
        } else if (arg == "--version") {
            options.showVersion = true;
        } else if (arg.starts_with("-C")) {
            if (arg.size() > 2) {
                options.directories.emplace_back(arg.substr(2));
            } else if (i + 1 < args.size()) {
                options.directories.emplace_back(args[++i]);
            } else {
                parsed.error = "option -C needs a directory";
                return parsed;
            }
        } else if (arg.starts_with(kOnDuplicate) &&
                   (arg.size() == kOnDuplicate.size() || arg[kOnDuplicate.size()] == '=')) {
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
                parsed.error = "invalid value for --on-duplicate: '" + Printable(value) +
                               "' (use ask, ok or cancel)";
                return parsed;
            }
        } else {
            parsed.error = "unknown option: " + Printable(arg);
            return parsed;
        }
    }
    return parsed;
}
