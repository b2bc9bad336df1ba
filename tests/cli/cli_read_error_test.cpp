// A read of an archive that fails in the system call itself, made to fail by
// strace's fault injection where strace is installed and may trace: zelvor-cli
// refuses the archive with the system's reason and keeps the previous fat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

CliResult RunUnderStrace(const fs::path& strace, std::vector<std::string> options) {
    CliRun run;
    run.program = strace.string();
    run.args = std::move(options);
    // LeakSanitizer (in the sanitizer build) cannot work under a tracer.
    const char* asan = std::getenv("ASAN_OPTIONS");
    run.args.push_back("-E");
    run.args.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                       ":detect_leaks=0");
    run.args.push_back(ZELVOR_CLI_PATH);
    return RunProgram(run);
}

// How many pread64 calls the program makes up to and including the read of the
// archive's header, from a trace of one run; 0 when there is no such read.
int ReadsUpToTheHeader(const fs::path& trace) {
    std::ifstream in(trace);
    int reads = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("pread64(", 0) != 0) continue;
        ++reads;
        if (line.find("\"BIGF") != std::string::npos) return reads;
    }
    return 0;
}

TEST(CliReadErrorTest, FailingReadOfTheHeaderOrTheDirectoryRefusesTheArchive) {
    const std::optional<fs::path> strace = FindStrace();
    if (!strace) GTEST_SKIP() << "strace is not installed";
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh", ToBytes("12345")).Add("y.fsh").Build());
    const Bytes previous = ToBytes("previous fat");
    dir.Put("fifa.fat", previous);
    const fs::path trace = dir.path() / "trace.txt";
    const CliResult traced = RunUnderStrace(*strace, {"-o", trace.string(), "-e", "trace=pread64"});
    const int header = ReadsUpToTheHeader(trace);
    if (traced.status != 0 || header == 0) {
        GTEST_SKIP() << "strace cannot trace here: " << Describe(traced);
    }
    fs::remove(trace);
    dir.Put("fifa.fat", previous);

    // Every read from the header's on fails, then every read from the
    // directory's on: both are reported as read failures, not as the end of the file.
    for (const int first : {header, header + 1}) {
        const std::string inject = "inject=pread64:error=EIO:when=" + std::to_string(first) + "+";
        const CliResult result =
            RunUnderStrace(*strace, {"-o", "/dev/null", "-e", "trace=pread64", "-e", inject});
        EXPECT_EQ(result.status, 1) << Describe(result);
        EXPECT_EQ(result.err, ConsoleWarningLine(CannotReadText("a.big", "Input/output error")) +
                                  kNothingReadLine + NothingReadHintLine(1))
            << first;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ReadFile("fifa.fat"), previous);
    }
}

}  // namespace

}  // namespace zelvor
