// What the commands share: an output that cannot be written, and bad usage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_folders.h"
#include "tests/support/big_builder.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// A command's output is what it does: one that cannot be written is a failure,
// with text and with --json, whatever the command found.
TEST(CliCommandOutputTest, ThatCannotBeWrittenExitsWith74) {
    // On Linux, opening /dev/full succeeds but each write to it fails with ENOSPC, which gives a
    // full disk without filling one.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    ScopedTempDir dir;
    PutSeveral(dir);
    // The plain run writes fifa.fat first. Without it check would fail for want of a fat, and the
    // loop would not reach the output error it is after.
    ASSERT_EQ(Cli({}).status, 0);
    // The expected text comes from the C library, as its wording for ENOSPC differs between
    // platforms.
    const std::string full = std::strerror(ENOSPC);
    for (const Strings& args : {Strings{"plan"}, Strings{"check"}, Strings{"list"},
                                Strings{"which", "x.fsh"}, Strings{"--json", "list"}}) {
        CliRun run;
        run.args = args;
        run.stdoutFile = "/dev/full";
        const CliResult result = RunProgram(run);
        // The message names the command, not the last word: {"--json", "list"} gives "list" from
        // the back, while {"which", "x.fsh"} ends in an operand and takes args[0]. A new case with
        // another operand needs its own branch here.
        const std::string& command = args.back() == "x.fsh" ? args[0] : args.back();
        EXPECT_EQ(result.status, 74) << Describe(result);
        // The whole of stderr is compared, so the failure is told once, and as plain text even
        // with --json, since the output that would carry the JSON is the one that fails.
        EXPECT_EQ(result.err,
                  "zelvor-cli: " + command + ": cannot write to standard output: " + full + "\n");
    }
}

// The name becomes the end of the GoogleTest name, so within one instantiation it must be unique
// and hold only letters, digits and underscores.
struct UsageCase {
    const char* name;
    Strings args;
};

class CliCommandUsageTest : public ::testing::TestWithParam<UsageCase> {};

// With --json, the one line on the output is the error; without, the output
// is empty.
TEST_P(CliCommandUsageTest, ExitsWith64) {
    ScopedTempDir dir;
    // A readable archive is there, so a command line wrongly taken as a run would have something
    // to write a fat from.
    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    const Strings& args = GetParam().args;
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, 64) << Describe(result);
    if (std::find(args.begin(), args.end(), "--json") != args.end()) {
        const std::vector<Json> lines = JsonLines(result.out);
        // ASSERT, not EXPECT: with no line at all, lines[0] below would read past the end.
        ASSERT_EQ(lines.size(), 1u) << result.out;
        EXPECT_EQ(lines[0]["type"], "error");
        EXPECT_EQ(lines[0]["status"], 64);
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_EQ(result.out, "");
    }
    // Bad usage must stop before any work. This matters most for cases without a command, such as
    // {"--json", "--quiet"}, which would otherwise be plain runs.
    EXPECT_FALSE(fs::exists("fifa.fat"));
}

INSTANTIATE_TEST_SUITE_P(BadUsage, CliCommandUsageTest,
                         ::testing::Values(UsageCase{"WhichWithoutName", {"which"}},
                                           UsageCase{"ListTwoFats", {"list", "a.fat", "b.fat"}},
                                           UsageCase{"PlanWithArgument", {"plan", "a.big"}},
                                           UsageCase{"CheckWithArgument", {"check", "fifa.fat"}},
                                           UsageCase{"UnknownCommand", {"explain"}},
                                           UsageCase{"InspectWithoutArchive", {"inspect"}},
                                           UsageCase{"CommandAfterDoubleDash", {"--", "plan"}},
                                           UsageCase{"PlanAsks", {"plan", "--on-duplicate=ask"}},
                                           UsageCase{"JsonAsks", {"--json", "--on-duplicate=ask"}},
                                           UsageCase{"CheckWithSummary", {"check", "--summary"}},
                                           UsageCase{"PlanStrict", {"plan", "--strict"}},
                                           UsageCase{"ListQuiet", {"list", "-q"}},
                                           UsageCase{"JsonQuiet", {"--json", "--quiet"}}),
                         [](const auto& param) { return std::string(param.param.name); });

// A plain TEST may share the suite's name, because the parameterized tests run under a prefix, as
// in BadUsage/CliCommandUsageTest.
TEST(CliCommandUsageTest, WhichTakesNamesAfterDoubleDash) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("-a.fsh").Build());
    ASSERT_EQ(Cli({}).status, 0);
    const std::vector<Json> which = JsonOf({"which", "--", "-a.fsh"}, 0);
    ASSERT_EQ(which.size(), 1u);
    EXPECT_EQ(which[0]["name"], "-a.fsh");
}

// Same test body under a second prefix, which must differ from BadUsage. The folder has no fat, so
// status 64 has to come from the arguments alone, even for slot 99.
INSTANTIATE_TEST_SUITE_P(ListFilters, CliCommandUsageTest,
                         ::testing::Values(UsageCase{"ArchiveBeyondTheSlots",
                                                     {"list", "--archive=99"}},
                                           UsageCase{"ArchiveEmpty", {"list", "--archive="}},
                                           UsageCase{"NameWithoutPattern", {"list", "--name"}},
                                           UsageCase{"ArchiveForPlan", {"plan", "--archive=a.big"}},
                                           UsageCase{"NameForARun", {"--name=*.fsh"}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace

}  // namespace zelvor
