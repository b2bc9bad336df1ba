// zelvor-cli: regenerates fifa.fat from the *.big archives of the current
// folder (or of the folder given with -C) and tells every message of the run
// on the console.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/colour.h"
#include "cli/commands.h"
#include "cli/console_view.h"
#include "cli/exit_status.h"
#include "cli/json_output.h"
#include "cli/options.h"
#include "cli/output_failure.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "cli/searched_folder.h"
#include "run/regeneration.h"
#include "zelvor_version.h"

namespace zelvor {

namespace {

// Whether what --help or --version wrote on stdout is out: the text is all
// they do, so a failed write is an error of its own (said without a word for
// a closed pipe, as for the commands).
int Printed() {
    const int error = OutputFailureOf(stdout);
    if (error == 0) return kExitOk;
    const std::string text = OutputFailureText(error);
    if (text.empty()) return kExitOutputFailed;
    return ReportFailure(CommandContext{}, "", {text, kExitOutputFailed});
}

int PrintText(std::string_view text) {
    WriteText(stdout, text);
    return Printed();
}

// Enters the -C folders one after the other. Throws CommandFailure when one
// cannot be entered.
void EnterDirectories(const CliOptions& options) {
    for (const std::string& directory : options.directories) {
        if (!ChangeDirectory(directory)) {
            const int error = errno;
            throw CommandFailure{
                "cannot enter directory " + PrintableUtf8(directory) + ": " + std::strerror(error),
                kExitUsage, "cannot-enter-directory"};
        }
    }
}

// One regeneration run as the options ask for it; returns the exit status.
int Regenerate(const CliOptions& options) {
    Console console;
    console.out = stdout;
    console.err = stderr;
    console.in = stdin;
    console.errIsTerminal = IsTerminal(stderr);
    console.inIsTerminal = IsTerminal(stdin);
    console.colour = ColourOn(options.colour, stderr);
    console.quiet = options.quiet;
    // A question is asked only when --on-duplicate=ask asks for it: the
    // duplicates of a modded game are its overrides, meant as they are.
    Answering answering;
    answering.chosen = options.onDuplicate.has_value();
    answering.policy = options.onDuplicate.value_or(QuestionPolicy::Ok);

    ConsoleView view(console, answering);
    const RunOutcome outcome = RunRegeneration(view, view);
    if (outcome == RunOutcome::NothingRead) {
        // Quiet, the warnings that refused the archives were not shown.
        view.ShowHint(
            NothingReadHint(FileSystem::Default(), view.tally().archivesRefused, !options.quiet));
    }
    // After running out of memory, only the message is shown.
    if ((options.summary || (console.errIsTerminal && !options.quiet)) &&
        outcome != RunOutcome::OutOfMemory) {
        view.ShowSummary(outcome);
    }
    return RunExitStatus(outcome, options.strict,
                         view.warningCount() - view.tally().duplicatesAccepted);
}

int Main(int argc, char** argv) {
    // The fat is written whether or not anyone reads the messages; a failed
    // write of a message changes nothing else. Neither does a file-size limit
    // that the messages or the output reach: the write fails (EFBIG) instead
    // of the process being ended.
    IgnoreBrokenPipes();
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    const ParsedArguments parsed = ParseArguments(args);
    if (!parsed.error.empty()) {
        CommandContext context;
        context.json = AsksForJson(args);
        ReportFailure(context, "", {parsed.error, kExitUsage, parsed.code});
        if (!context.json) WriteText(stderr, "Try 'zelvor-cli --help' for more information.\n");
        return kExitUsage;
    }
    const CliOptions& options = parsed.options;
    // COMMAND --help is help COMMAND.
    const CommandInfo& command = InfoOf(options.command);
    if (options.showHelp && options.json) {
        CommandContext context;
        context.json = true;
        if (!command.name.empty()) context.operands.emplace_back(command.name);
        return RunCommand(Command::Help, context);
    }
    if (options.showHelp) {
        return PrintText(command.name.empty() ? UsageText() : CommandUsageText(command));
    }
    if (options.showVersion && options.json) {
        Json json;
        json["type"] = "version";
        json["version"] = ZELVOR_VERSION;
        WriteJsonLine(stdout, json);
        return Printed();
    }
    if (options.showVersion) return PrintText("zelvor-cli " ZELVOR_VERSION "\n");
    CommandContext context;
    context.operands = options.operands;
    context.json = options.json;
    context.strict = options.strict;
    context.archives = options.archives;
    context.namePatterns = options.namePatterns;
    context.answerChosen = options.onDuplicate.has_value();
    context.output = options.output.value_or("");
    // JSON has no colour; its errors go to standard output.
    context.colour = !options.json && ColourOn(options.colour, stderr);
    context.errIsTerminal = IsTerminal(stderr);
    context.answer = options.onDuplicate == QuestionPolicy::Cancel ? MessageAnswer::AnswerCancel
                                                                   : MessageAnswer::AnswerOk;
    try {
        EnterDirectories(options);
        if (options.command != Command::Run || options.json) {
            return RunCommand(options.command, context);
        }
        return Regenerate(options);
    } catch (const CommandFailure& failure) {
        return ReportFailure(context, "", failure);
    } catch (const std::bad_alloc&) {
        return ReportFailure(context, "", {"out of memory", kExitOutOfMemory});
    }
}

}  // namespace

}  // namespace zelvor

using namespace zelvor;

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        // Before the command line is known.
        WriteText(stderr, "zelvor-cli: out of memory\n");
        return kExitOutOfMemory;
    }
}
