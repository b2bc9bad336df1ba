// The command line: bad usage, --help and --version. None of them runs a
// regeneration, though the folder holds an archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_json.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"
#include "zelvor_version.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// Checks what zelvor-cli says and which status it exits with when its command line is wrong or
// only asks for text. The fixture prepares a folder with one archive, RunCli or RunProgram hands
// back status, output and error stream, and the tests compare these with fixed texts or with the
// result of a second run. A regeneration that was started by mistake would have something to
// write, so a missing fifa.fat is the sign that none ran. Failures in a table of cases share one
// test body, and the suites for them add a parameter to the same fixture.
class CliCommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_.Put("a.big", BigBuilder().Add("a.fsh").Build()); }
    bool FatWritten() const { return fs::exists(dir_.path() / "fifa.fat"); }

    // GoogleTest builds a new fixture for each test and each parameter, so the folder starts
    // without a fat and FatWritten cannot see one left by another case.
    ScopedTempDir dir_;
};

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string named;  // what the message must name
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase; without it a failing parameter is printed as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base beside that of CliCommandLineTest.
class CliUsageTest : public CliCommandLineTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, ExitsWith64) {
    const UsageCase& c = GetParam();
    const CliResult result = RunCli(c.args);

    EXPECT_EQ(result.status, 64) << Describe(result);
    EXPECT_EQ(result.out, "");
    // The name may stand anywhere in the message, so these cases do not fix its wording.
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_FALSE(FatWritten());
}

// "--on-duplicates=ok" begins like a real option and must still be refused under its own name.
// "extra" must be reported although --help comes before it. "-Ca.big" has its value attached and
// names the archive put there by SetUp, so it covers a path that exists but is no folder, unlike
// "no-such-dir".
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
    // The line feed is part of the prefix, so the first line must match to its end: a suggestion
    // that is missing or added fails the case. Lines after it are left open.
    EXPECT_TRUE(result.err.starts_with("zelvor-cli: " + c.message + "\n")) << result.err;
    EXPECT_FALSE(FatWritten());
}

// Begins with a blank because the cases append it directly to the stray word.
const std::string kStray =
    " (zelvor-cli reads the archives of the current folder; for another folder, use -C DIR)";

// The cases mark where a guess is still made. "cehk" becomes check by a swap (chek) and an added
// c, two edits, and is guessed; "explain" needs three removals (e, x, i) to become plan and is
// not. "ls" is also just two letters short of list, yet counts as an argument, so a short word
// gets less tolerance. "PLAN" shows that case does not count.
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
    // Keeps the comparison above from passing on two empty outputs.
    EXPECT_NE(help.out.find("  help [COMMAND]"), std::string::npos) << help.out;
    EXPECT_EQ(command.err, "");
    EXPECT_FALSE(FatWritten());
}

TEST_F(CliCommandLineTest, HelpOfOneCommand) {
    const CliResult list = RunCli({"help", "list"});
    EXPECT_EQ(list.status, 0) << Describe(list);
    // Fixes the order of the options and the place where the usage line is broken, so a new option
    // of list has to be entered here too.
    EXPECT_TRUE(list.out.starts_with(
        "Usage: zelvor-cli [-C DIR] [--on-duplicate=ANSWER] [--json] [--color[=WHEN]]\n"
        "                  list [--archive=ARCHIVE] [--name=PATTERN] [FAT]\n"))
        << list.out;
    EXPECT_NE(list.out.find("the slots and records of a fat"), std::string::npos) << list.out;
    // The section on exit statuses belongs to the general help; finding it here would mean that
    // the whole help was printed.
    EXPECT_EQ(list.out.find("Exit status"), std::string::npos) << list.out;

    const CliResult unknown = RunCli({"help", "lsit"});
    EXPECT_EQ(unknown.status, 64) << Describe(unknown);
    EXPECT_EQ(unknown.out, "");
    // The mistyped word gets the same suggestion as it does in place of a command, but behind the
    // prefix "help: ", since help is the command that failed.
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
        // The numbers are searched with their blanks, so that "  4 " is not found inside a 64 or a
        // 74.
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
    // Linux offers this device, on which every write fails with ENOSPC; other systems may lack it.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    for (const char* option : {"--help", "--version"}) {
        CliRun run;
        run.args = {option};
        // The texts are short, so with buffered output the failure may show only when the buffer
        // is flushed; a program that ignored that result would exit with 0.
        run.stdoutFile = "/dev/full";
        const CliResult result = RunProgram(run);

        EXPECT_EQ(result.status, 74) << option << "\n" << Describe(result);
        // The reason is taken from strerror because its wording depends on the C library.
        EXPECT_EQ(result.err, "zelvor-cli: cannot write to standard output: " +
                                  std::string(std::strerror(ENOSPC)) + "\n");
    }
    EXPECT_FALSE(FatWritten());
}

// With --json anywhere before a --, every failure is one error object on the
// output, with a code, and nothing on the error stream.
struct JsonFailureCase {
    const char* name;
    std::vector<std::string> args;
    // Empty where the object names no command, even if the arguments hold one: "check --summary"
    // expects "", while "help lsit" expects "help".
    std::string command;
    std::string code;
};

void PrintTo(const JsonFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CliJsonFailureTest : public CliCommandLineTest,
                           public ::testing::WithParamInterface<JsonFailureCase> {};

TEST_P(CliJsonFailureTest, IsOneErrorObject) {
    const JsonFailureCase& c = GetParam();
    const CliResult result = RunCli(c.args);

    EXPECT_EQ(result.status, 64) << Describe(result);
    EXPECT_EQ(result.err, "");
    const std::vector<Json> lines = JsonLines(result.out);
    // Must stop the test here, since the checks below read lines[0].
    ASSERT_EQ(lines.size(), 1u) << result.out;
    EXPECT_EQ(lines[0]["type"], "error");
    EXPECT_EQ(lines[0]["command"], c.command);
    EXPECT_EQ(lines[0]["code"], c.code);
    EXPECT_EQ(lines[0]["status"], 64);
    // The text is that which zelvor-cli says without --json.
    std::vector<std::string> text = c.args;
    // Every case has to contain "--json" spelled exactly so: erasing at end() is undefined.
    // {"--json", "--jsn"} leaves {"--jsn"}, which fails the same way in plain text.
    text.erase(std::find(text.begin(), text.end(), "--json"));
    const std::string said = RunCli(text).err;
    // The object's text leaves out the program and the command. For "help lsit" the plain message
    // is thus "zelvor-cli: help: " followed by the text, for "lsit" alone "zelvor-cli: " followed
    // by it.
    const std::string prefix =
        c.command.empty() ? "zelvor-cli: " : "zelvor-cli: " + c.command + ": ";
    EXPECT_TRUE(said.starts_with(prefix + std::string(lines[0]["text"]) + "\n")) << said;
    EXPECT_FALSE(FatWritten());
}

// "lsit --json" has the mistake before the option, so the form of the message cannot be settled
// when the first bad word is met.
INSTANTIATE_TEST_SUITE_P(
    Failures, CliJsonFailureTest,
    ::testing::Values(
        JsonFailureCase{"CommandMistyped", {"--json", "lsit"}, "", "unknown-command"},
        JsonFailureCase{"JsonAfterTheMistake", {"lsit", "--json"}, "", "unknown-command"},
        JsonFailureCase{"OptionMistyped", {"--json", "--jsn"}, "", "unknown-option"},
        JsonFailureCase{"StrayArgument", {"--json", "a.big"}, "", "unexpected-argument"},
        JsonFailureCase{"MissingValue", {"--json", "-C"}, "", "missing-value"},
        JsonFailureCase{"NotForTheCommand", {"--json", "check", "--summary"}, "", "not-accepted"},
        JsonFailureCase{"Operands", {"--json", "inspect"}, "", "operands"},
        JsonFailureCase{
            "NoSuchFolder", {"--json", "-C", "no-such-dir"}, "", "cannot-enter-directory"},
        JsonFailureCase{"HelpOfNoCommand", {"--json", "help", "lsit"}, "help", "unknown-command"}),
    ByName());

// After --, "--json" is an argument like any other.
TEST_F(CliCommandLineTest, JsonAfterDoubleDashIsAnArgument) {
    // The mistake stands before the --, so the message is about lsit; plain text on the error
    // stream shows that the later "--json" was not taken as the option.
    const CliResult result = RunCli({"lsit", "--", "--json"});
    EXPECT_EQ(result.status, 64) << Describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("zelvor-cli: unknown command: lsit")) << result.err;
}

TEST_F(CliCommandLineTest, HelpAndVersionAsJson) {
    const std::vector<Json> help = JsonLines(RunCli({"--json", "--help"}).out);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0]["type"], "help");
    // Compared with the plain run, so the text must come through JSON escaping unchanged, line
    // feeds included.
    EXPECT_EQ(help[0]["text"], RunCli({"--help"}).out);
    const std::vector<Json> list = JsonLines(RunCli({"list", "--help", "--json"}).out);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["text"], RunCli({"help", "list"}).out);
    const CliResult version = RunCli({"--version", "--json"});
    EXPECT_EQ(version.status, 0) << Describe(version);
    // The version is joined in by the preprocessor's string literals, so ZELVOR_VERSION must be a
    // literal without characters that JSON escapes. The exact comparison also fixes the order of
    // the keys.
    EXPECT_EQ(version.out, "{\"type\":\"version\",\"version\":\"" ZELVOR_VERSION "\"}\n");
    EXPECT_FALSE(FatWritten());
}

// COMMAND --help (or -h) is help COMMAND, which shows only what the command
// takes: report, which refuses --json, does not offer it.
TEST_F(CliCommandLineTest, HelpAfterACommandIsThatOfTheCommand) {
    for (const char* command : {"plan", "check", "list", "which", "report", "inspect", "help"}) {
        const CliResult help = RunCli({"help", command});
        // Without this, a command unknown to help could pass below with equal but empty outputs.
        ASSERT_EQ(help.status, 0) << Describe(help);
        EXPECT_EQ(RunCli({command, "--help"}).out, help.out) << command;
        // The option is also tried before the command, where the command's name must not be
        // refused as a stray argument.
        EXPECT_EQ(RunCli({"-h", command}).out, help.out) << command;
    }
    const std::string report = RunCli({"help", "report"}).out;
    EXPECT_TRUE(
        report.starts_with("Usage: zelvor-cli [-C DIR] [--on-duplicate=ANSWER] "
                           "[--color[=WHEN]] report\n                  [-o FILE]\n"))
        << report;
    // Searches the whole help of report, not just the usage line checked above.
    EXPECT_EQ(report.find("--json"), std::string::npos) << report;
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
