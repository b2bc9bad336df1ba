// The command line: bad usage, --help and --version. None of them runs a
// regeneration, though the folder holds an archive.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"
#include "zelvor_version.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

class CliCommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_.Put("a.big", BigBuilder().Add("a.fsh").Build()); }
    bool FatWritten() const { return fs::exists(dir_.path() / "fifa.fat"); }

    ScopedTempDir dir_;
};

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string named;  // what the message must name
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class CliUsageTest : public CliCommandLineTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, ExitsWith64) {
    const UsageCase& c = GetParam();
    const CliResult result = RunCli(c.args);

    EXPECT_EQ(result.status, 64) << Describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_FALSE(FatWritten());
}

INSTANTIATE_TEST_SUITE_P(
    BadUsage, CliUsageTest,
    ::testing::Values(UsageCase{"UnknownLongOption", {"--bogus"}, "--bogus"},
                      UsageCase{"UnknownShortOption", {"-x"}, "-x"},
                      UsageCase{"OptionNameWithMore", {"--on-duplicates=ok"}, "--on-duplicates"},
                      UsageCase{"BadAnswer", {"--on-duplicate=maybe"}, "maybe"},
                      UsageCase{"EmptyAnswer", {"--on-duplicate="}, "--on-duplicate"},
                      UsageCase{"MissingAnswer", {"--on-duplicate"}, "--on-duplicate"},
                      UsageCase{"StrayArgument", {"a.big"}, "a.big"},
                      UsageCase{"DashAlone", {"-"}, "-"},
                      UsageCase{"ArgumentAfterDoubleDash", {"--", "x"}, "x"},
                      UsageCase{"StrayAfterHelp", {"--help", "extra"}, "extra"},
                      UsageCase{"MissingDirectory", {"-C"}, "-C"},
                      UsageCase{"DirectoryThatDoesNotExist", {"-C", "no-such-dir"}, "no-such-dir"},
                      UsageCase{"DirectoryThatIsAFile", {"-Ca.big"}, "a.big"}),
    ByName());

// A folder given as an argument is the likely mistake: the message says how to
// name one.
TEST_F(CliCommandLineTest, StrayArgumentSuggestsDashC) {
    const CliResult result = RunCli({dir_.path().string()});

    EXPECT_EQ(result.status, 64) << Describe(result);
    EXPECT_NE(result.err.find("unexpected argument: " + dir_.path().string()), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("use -C DIR"), std::string::npos) << result.err;
    EXPECT_FALSE(FatWritten());
}

// A word that is a command mistyped is told as one, with the command it is
// near; any other stray word is told as an argument (a folder, most likely).
struct MistypedCase {
    const char* name;
    std::string word;
    std::string message;  // the first line on stderr
};

void PrintTo(const MistypedCase& c, std::ostream* os) {
    *os << c.name;
}

class CliMistypedCommandTest : public CliCommandLineTest,
                               public ::testing::WithParamInterface<MistypedCase> {};

TEST_P(CliMistypedCommandTest, SaysWhatWasMeant) {
    const MistypedCase& c = GetParam();
    const CliResult result = RunCli({c.word});

    EXPECT_EQ(result.status, 64) << Describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("zelvor-cli: " + c.message + "\n")) << result.err;
    EXPECT_FALSE(FatWritten());
}

const std::string kStray =
    " (zelvor-cli reads the archives of the current folder; for another folder, use -C DIR)";

INSTANTIATE_TEST_SUITE_P(
    Words, CliMistypedCommandTest,
    ::testing::Values(
        MistypedCase{"Swapped", "lsit", "unknown command: lsit (did you mean list?)"},
        MistypedCase{"UpperCase", "PLAN", "unknown command: PLAN (did you mean plan?)"},
        MistypedCase{"LetterMissing", "chek", "unknown command: chek (did you mean check?)"},
        MistypedCase{"LetterAdded", "whichh", "unknown command: whichh (did you mean which?)"},
        MistypedCase{"LetterWrong", "halp", "unknown command: halp (did you mean help?)"},
        MistypedCase{"TwoEdits", "cehk", "unknown command: cehk (did you mean check?)"},
        MistypedCase{"FarFromAll", "explain", "unexpected argument: explain" + kStray},
        MistypedCase{"ShortWord", "ls", "unexpected argument: ls" + kStray},
        MistypedCase{"ArchiveName", "list.big", "unexpected argument: list.big" + kStray}),
    ByName());

TEST_F(CliCommandLineTest, HelpCommandPrintsTheHelp) {
    const CliResult help = RunCli({"--help"});
    const CliResult command = RunCli({"help"});

    EXPECT_EQ(command.status, 0) << Describe(command);
    EXPECT_EQ(command.out, help.out);
    EXPECT_NE(help.out.find("  help [COMMAND]"), std::string::npos) << help.out;
    EXPECT_EQ(command.err, "");
    EXPECT_FALSE(FatWritten());
}

TEST_F(CliCommandLineTest, HelpOfOneCommand) {
    const CliResult list = RunCli({"help", "list"});
    EXPECT_EQ(list.status, 0) << Describe(list);
    EXPECT_TRUE(list.out.starts_with(
        "Usage: zelvor-cli [-C DIR] [--on-duplicate=ANSWER] [--json] [--color[=WHEN]]\n"
        "                  list [--archive=ARCHIVE] [--name=PATTERN] [FAT]\n"))
        << list.out;
    EXPECT_NE(list.out.find("the slots and records of a fat"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("Exit status"), std::string::npos) << list.out;

    const CliResult unknown = RunCli({"help", "lsit"});
    EXPECT_EQ(unknown.status, 64) << Describe(unknown);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "zelvor-cli: help: unknown command: lsit (did you mean list?)\n");

    const CliResult two = RunCli({"help", "list", "plan"});
    EXPECT_EQ(two.status, 64) << Describe(two);
    EXPECT_FALSE(FatWritten());
}

TEST_F(CliCommandLineTest, HelpPrintsUsageOnStdout) {
    for (const char* help : {"--help", "-h"}) {
        const CliResult result = RunCli({help});

        EXPECT_EQ(result.status, 0) << Describe(result);
        EXPECT_TRUE(result.out.starts_with("Usage: zelvor-cli")) << result.out;
        for (const char* option : {"-C DIR", "--on-duplicate=", "--summary", "--strict",
                                   "-h, --help", "--version", "  4 ", "  74 "}) {
            EXPECT_NE(result.out.find(option), std::string::npos) << option;
        }
        EXPECT_EQ(result.err, "");
    }
    EXPECT_FALSE(FatWritten());
}

// --help and --version only print: a text that cannot be written is a failure.
TEST_F(CliCommandLineTest, TextThatCannotBeWrittenExitsWith74) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    for (const char* option : {"--help", "--version"}) {
        CliRun run;
        run.args = {option};
        run.stdoutFile = "/dev/full";
        const CliResult result = RunProgram(run);

        EXPECT_EQ(result.status, 74) << option << "\n" << Describe(result);
        EXPECT_EQ(result.err, "zelvor-cli: cannot write to standard output: " +
                                  std::string(std::strerror(ENOSPC)) + "\n");
    }
    EXPECT_FALSE(FatWritten());
}

TEST_F(CliCommandLineTest, VersionPrintsProgramVersion) {
    const CliResult result = RunCli({"--version"});

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.out, "zelvor-cli " ZELVOR_VERSION "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(FatWritten());
}

}  // namespace

}  // namespace zelvor
