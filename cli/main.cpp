// zelvor-cli: regenerates fifa.fat from the *.big archives of the current
// folder (or of the folder given with -C) and tells every message of the run
// on the console.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console_view.h"
#include "cli/options.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "run/regeneration.h"
#include "zelvor_version.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitOutOfMemory = 3;

int ExitStatusOf(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::FatWritten:
            return 0;
        case RunOutcome::NothingRead:
            return 1;
        case RunOutcome::WriteFailed:
            return 2;
        case RunOutcome::OutOfMemory:
            return kExitOutOfMemory;
    }
    return kExitOutOfMemory;
}

void PrintError(const std::string& text) {
    WriteText(stderr, "zelvor-cli: ");
    WriteText(stderr, text);
    WriteText(stderr, "\n");
    std::fflush(stderr);
}

int Main(int argc, char** argv) {
    // The fat is written whether or not anyone reads the messages; a failed
    // write of a message changes nothing else.
    IgnoreBrokenPipes();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedArguments parsed = ParseArguments(args);
    if (!parsed.error.empty()) {
        PrintError(parsed.error);
        WriteText(stderr, "Try 'zelvor-cli --help' for more information.\n");
        return kExitUsage;
    }
    const CliOptions& options = parsed.options;
    if (options.showHelp) {
        WriteText(stdout, kUsageText);
        return 0;
    }
    if (options.showVersion) {
        WriteText(stdout, "zelvor-cli " ZELVOR_VERSION "\n");
        return 0;
    }
    for (const std::string& directory : options.directories) {
        if (!ChangeDirectory(directory)) {
            const int error = errno;
            PrintError("cannot enter directory " + Printable(directory) + ": " +
                       std::strerror(error));
            return kExitUsage;
        }
    }

    Console console;
    console.out = stdout;
    console.err = stderr;
    console.in = stdin;
    console.errIsTerminal = IsTerminal(stderr);
    console.inIsTerminal = IsTerminal(stdin);
    const QuestionPolicy questions = options.onDuplicate.value_or(
        console.inIsTerminal ? QuestionPolicy::Ask : QuestionPolicy::Ok);

    ConsoleView view(console, questions);
    return ExitStatusOf(RunRegeneration(view));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        PrintError("out of memory");
        return kExitOutOfMemory;
    }
}
