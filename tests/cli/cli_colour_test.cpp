// The Warning and Error captions in colour: where --color, the terminal and
// NO_COLOR say so, and nowhere else.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

// Bold yellow and bold red, each ended by the reset.
const std::string kYellow = "\x1b[1;33m";
const std::string kRed = "\x1b[1;31m";
const std::string kReset = "\x1b[0m";

struct ColourCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> environment;  // as CliRun takes it
    bool stderrTerminal;
    bool coloured;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class CliColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CliColourTest, ColoursTheWarningCaptionWhereAsked) {
    const ColourCase& c = GetParam();
    if (c.stderrTerminal && !TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    ScopedTempDir dir;
    PutDuplicateFolder(dir);
    // Its warning line: the duplicate answered OK is summed up without one.
    dir.Put("x.big", ToBytes("BIGx"));

    CliRun run;
    run.args = c.args;
    run.args.push_back("--on-duplicate=ok");
    run.environment = c.environment;
    run.stderrTerminal = c.stderrTerminal;
    run.directory = dir.path();
    const CliResult result = RunProgram(run);

    // The colour changes nothing else: the same status, fat and output.
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.out, kCompleteLine);
    EXPECT_TRUE(
        SameBytes(ReadFile((dir.path() / "fifa.fat").string()), DuplicateFolderFat(Answer::Ok)));
    const std::string warning = c.coloured ? kYellow + "Warning" + kReset + ": " : "Warning: ";
    // On a terminal the progress line comes first; the caption starts a line all the same.
    const std::size_t at = result.err.find(warning);
    ASSERT_NE(at, std::string::npos) << result.err;
    EXPECT_TRUE(at == 0 || result.err[at - 1] == '\r' || result.err[at - 1] == '\n') << result.err;
    // No other escape: the progress line, the answer and the summary stay plain.
    EXPECT_EQ(result.err.find('\x1b'), c.coloured ? at : std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\x1b', at + warning.size()), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    WhereAsked, CliColourTest,
    ::testing::Values(
        ColourCase{"TerminalByDefault", {}, {}, true, true},
        ColourCase{"TerminalAutoInAnyCase", {"--color=AUTO"}, {}, true, true},
        ColourCase{"TerminalWithNoColor", {}, {"NO_COLOR=1"}, true, false},
        ColourCase{"TerminalWithEmptyNoColor", {}, {"NO_COLOR="}, true, true},
        ColourCase{"TerminalNever", {"--color=never"}, {}, true, false},
        ColourCase{"DumbTerminal", {}, {"TERM=dumb"}, true, false},
        ColourCase{"TerminalWithoutTerm", {}, {"TERM"}, true, false},
        ColourCase{"PipeByDefault", {}, {}, false, false},
        ColourCase{"PipeAuto", {"--color=auto"}, {}, false, false},
        ColourCase{"PipeAlways", {"--color=always"}, {}, false, true},
        ColourCase{"ColorAloneIsAlways", {"--color"}, {}, false, true},
        ColourCase{"AlwaysOverNoColor", {"--color=always"}, {"NO_COLOR=1"}, false, true},
        ColourCase{"LastOptionCounts", {"--color=always", "--color=never"}, {}, true, false}),
    ByName());

TEST(CliColourTest, ColoursTheErrorCaption) {
    ScopedTempDir dir;  // no archive: nothing can be read
    CliRun run;
    run.args = {"--color=always"};
    run.directory = dir.path();
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 1) << Describe(result);
    EXPECT_TRUE(result.err.starts_with(kRed + "Error" + kReset + ": " + kNothingReadText + "\n"))
        << result.err;
}

TEST(CliColourTest, ColoursTheStartOfACommandsFailure) {
    ScopedTempDir dir;
    PutDuplicateFolder(dir);  // archives, but no fifa.fat
    CliRun run;
    run.args = {"--color=always", "check"};
    run.directory = dir.path();
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 6) << Describe(result);
    EXPECT_TRUE(result.err.starts_with(kRed + "zelvor-cli: check" + kReset + ": ")) << result.err;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
}

// JSON is for programs: never any colour, whatever is asked.
TEST(CliColourTest, JsonHasNoColour) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--color=always", "--json"},
          std::vector<std::string>{"--color=always", "--json", "check"}}) {
        ScopedTempDir dir;
        PutDuplicateFolder(dir);
        CliRun run;
        run.args = args;
        run.directory = dir.path();
        const CliResult result = RunProgram(run);

        // A warning of the run, or the failure of check (there is no fat).
        EXPECT_TRUE(result.out.find("\"caption\":\"Warning\"") != std::string::npos ||
                    result.out.find("\"type\":\"error\"") != std::string::npos)
            << result.out;
        EXPECT_EQ((result.out + result.err).find('\x1b'), std::string::npos) << Describe(result);
    }
}

TEST(CliColourTest, RefusesAnUnknownWhen) {
    const CliResult result = RunCli({"--color=blue"});
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.err,
              "zelvor-cli: invalid value for --color: 'blue' (use auto, always or never)\n"
              "Try 'zelvor-cli --help' for more information.\n");
}

}  // namespace

}  // namespace zelvor
