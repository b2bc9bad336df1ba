// Output that cannot be written: standard output on a full device, a pipe that
// nobody reads any more, a file that has reached the file-size limit
// (`ulimit -f`). Every command that prints fails alike, with exit status 74 and
// the system's reason once on standard error (nothing for a closed pipe); the
// limit ends no process (SIGXFSZ is ignored), and a run whose messages cannot
// be written writes its fat all the same.
#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

namespace fs = std::filesystem;

// The file-size limit of the commands' runs, in bytes: below the output of
// `help`, of the report and of the archive's listing.
constexpr std::uint64_t kLimit = 1024;
// That of the regeneration: above the fat of one record.
constexpr std::uint64_t kRunLimit = 8192;

// Far more than kLimit bytes of `list` and of the report.
Bytes ManyEntries() {
    BigBuilder big;
    for (int i = 0; i < 200; ++i) big.Add("data/entry" + std::to_string(i) + ".fsh", ToBytes("x"));
    return big.Build();
}

enum class Sink { FullDevice, ClosedPipe, FileAtTheLimit };

struct OutputCase {
    std::string label;
    std::vector<std::string> args;
    const char* who;  // as the message names the program
    Sink sink;
    int reason;  // errno whose text the message gives; 0: no message
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.label;
}

class OutputFailureTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputFailureTest, ExitsWith74AndSaysTheSystemsReasonOnce) {
    const OutputCase& c = GetParam();
    if (c.sink == Sink::FullDevice && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ScopedTempDir dir;
    dir.Put("a.big", ManyEntries());
    ASSERT_EQ(RunCli({}).status, 0);
    CliRun run;
    run.args = c.args;
    switch (c.sink) {
        case Sink::FullDevice:
            run.stdoutFile = "/dev/full";
            break;
        case Sink::ClosedPipe:
            run.stdoutUnread = true;
            break;
        case Sink::FileAtTheLimit:
            dir.Put("out.txt", {});
            run.stdoutFile = (dir.path() / "out.txt").string();
            run.fileSizeLimit = kLimit;
            break;
    }
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.signal, 0) << Describe(result);
    EXPECT_EQ(result.status, 74) << Describe(result);
    const std::string said =
        c.reason == 0 ? std::string()
                      : std::string(c.who) +
                            ": cannot write to standard output: " + std::strerror(c.reason) + "\n";
    EXPECT_EQ(result.err, said);
}

// Every command that prints, each to each sink.
std::vector<OutputCase> Cases() {
    struct Printer {
        const char* label;
        std::vector<std::string> args;
        const char* who;
    };
    const Printer printers[] = {
        {"Help", {"help"}, "zelvor-cli: help"},
        {"HelpOption", {"--help"}, "zelvor-cli"},
        {"Report", {"report", "-o", "-"}, "zelvor-cli: report"},
        {"List", {"list"}, "zelvor-cli: list"},
    };
    struct Way {
        const char* label;
        Sink sink;
        int reason;
    };
    const Way ways[] = {{"ToAFullDevice", Sink::FullDevice, ENOSPC},
                        {"ToAClosedPipe", Sink::ClosedPipe, 0},
                        {"ToAFileAtTheLimit", Sink::FileAtTheLimit, EFBIG}};
    std::vector<OutputCase> cases;
    for (const Printer& printer : printers) {
        for (const Way& way : ways) {
            cases.push_back({std::string(printer.label) + way.label, printer.args, printer.who,
                             way.sink, way.reason});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, OutputFailureTest, ::testing::ValuesIn(Cases()),
                         [](const auto& tested) { return tested.param.label; });

// `(ulimit -f 16; zelvor-cli 2>>warnings.log)` with the log at the limit: each
// message is lost as on a closed pipe, and the run writes the fat.
TEST(FileSizeLimitTest, RunWritesTheFatWhenItsMessagesReachTheLimit) {
    ScopedTempDir dir;
    const Bytes archive = BigBuilder().Add("x.fsh", ToBytes("12345")).Build();
    dir.Put("a.big", archive);
    dir.Put("b.big", archive);  // every entry a duplicate: a message
    dir.Put("warnings.log", Bytes(kRunLimit, 'w'));
    CliRun run;
    run.args = {"--on-duplicate=ok"};
    run.stderrFile = (dir.path() / "warnings.log").string();
    run.fileSizeLimit = kRunLimit;
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.signal, 0) << Describe(result);
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "fifa.fat"));
    EXPECT_EQ(fs::file_size(dir.path() / "warnings.log"), kRunLimit);
}

}  // namespace

}  // namespace zelvor
