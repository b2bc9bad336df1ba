// The summary at the end of a run: with --summary on pipes (on a terminal it
// is the default, see the terminal tests), and never without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// The lines of `text` that begin with `prefix`.
std::string LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::string lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // `end` is one past the newline, or the text's size when the last line has none, so `at`
        // moves forward on each pass and the loop ends. For "a\nb", `end` is 2 and then 3.
        end = end == std::string::npos ? text.size() : end + 1;
        // `compare` clips to what is left of the text, so a last line shorter than the prefix just
        // fails to match. The newline is copied too, which lets the result be compared with whole
        // expected lines.
        if (text.compare(at, prefix.size(), prefix) == 0) lines.append(text, at, end - at);
        at = end;
    }
    return lines;
}

// `put` fills the temporary folder before the program runs. `summary` is the exact text of all
// lines starting with "Summary: ", and an empty one means that none may appear.
struct SummaryCase {
    const char* name;
    void (*put)(const ScopedTempDir& dir);
    std::vector<std::string> args;
    std::string summary;
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
    *os << c.name;
}

// The samples are copied so that the run writes its fifa.fat into the temporary folder.
// `copy_file` throws on a subfolder, so the sample folder has to stay flat.
void PutSampleGame(const ScopedTempDir& dir) {
    for (const auto& entry : fs::directory_iterator(SAMPLE_GAME_DIR)) {
        fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    }
}

// 102 archives without entries: the last three are left out, and a name with a
// control character is printed escaped.
void PutTooManyArchives(const ScopedTempDir& dir) {
    const Bytes empty = BigBuilder().Build();
    // Gives a000.big to a100.big. The zero padding makes name order equal number order, so with 99
    // archives taken, a000 to a098 are read and a099, a100 and the z name remain.
    for (int i = 0; i < 101; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "a%03d.big", i);
        dir.Put(name, empty);
    }
    dir.Put("z\x1b[2J.big", empty);
}

void PutNothingReadable(const ScopedTempDir& dir) {
    // Two separate grounds for refusal: bad contents under a short name, then a valid archive
    // whose 19-byte name is too long. Together they give the "2 refused" of the expected summary.
    dir.Put("a.big", ToBytes("not an archive"));
    dir.Put("a_name_too_long.big", BigBuilder().Add("a.fsh").Build());
}

void PutUnwritableFat(const ScopedTempDir& dir) {
    // The archives stay readable and the folder blocks just the writing, so the summary still
    // counts 2 archives and 1 duplicate beside "no fat written".
    PutDuplicateFolder(dir);
    fs::create_directory(dir.path() / "fifa.fat");
}

// The two sample runs differ by the Cancel alone: its 2 skipped entries lower the records from 11
// to 9, while the duplicate itself is counted in both.
const SummaryCase kSummaryCases[] = {
    {"SampleGame",
     PutSampleGame,
     {"--summary"},
     "Summary: 3 archives read, 0 refused, 0 left out after the 99th\n"
     "Summary: 11 records written to fifa.fat; left out: 1 duplicate, 1 unsupported file, 0 "
     "entries after a Cancel\n"},
    {"SampleGameCancelled",
     PutSampleGame,
     {"--summary", "--on-duplicate=cancel"},
     "Summary: 3 archives read, 0 refused, 0 left out after the 99th\n"
     "Summary: 9 records written to fifa.fat; left out: 1 duplicate, 1 unsupported file, 2 "
     "entries after a Cancel\n"},
    {"TooManyArchives",
     PutTooManyArchives,
     {"--summary"},
     "Summary: 99 archives read, 0 refused, 3 left out after the 99th\n"
     "Summary: 0 records written to fifa.fat; left out: 0 duplicates, 0 unsupported files, 0 "
     "entries after a Cancel\n"},
    {"NothingRead",
     PutNothingReadable,
     {"--summary"},
     "Summary: 0 archives read, 2 refused, 0 left out after the 99th\n"
     "Summary: no fat written; left out: 0 duplicates, 0 unsupported files, 0 entries after a "
     "Cancel\n"},
    {"WriteFailed",
     PutUnwritableFat,
     {"--summary"},
     "Summary: 2 archives read, 0 refused, 0 left out after the 99th\n"
     "Summary: no fat written; left out: 1 duplicate, 0 unsupported files, 0 entries after a "
     "Cancel\n"},
    {"NoneWithoutTheOption", PutSampleGame, {}, ""},
};

class CliSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(CliSummaryTest, CountsWhatTheRunDid) {
    const SummaryCase& c = GetParam();
    ScopedTempDir dir;
    c.put(dir);

    const CliResult result = RunCli(c.args);

    // Equality also catches surplus summary lines. It is what tests the case without the option,
    // since any text ends with an empty string.
    EXPECT_EQ(LinesStartingWith(result.err, "Summary: "), c.summary) << Describe(result);
    // The summary comes last.
    EXPECT_TRUE(result.err.ends_with(c.summary)) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Runs, CliSummaryTest, ::testing::ValuesIn(kSummaryCases), ByName());

// The first line lacks its "Left out: " because the test puts that in front. The doubled backslash
// stands for the escaped form as printed, not for the control character.
const std::string kLeftOutNames =
    "a099.big (after the 99th archive)\n"
    "Left out: a100.big (after the 99th archive)\n"
    "Left out: z\\x1b[2J.big (after the 99th archive)\n";

// The archives left out after the 99th are named in the run's lines, right
// after the warning, without a summary; quiet, only the summary names them.
TEST(CliLeftOutTest, NamesTheArchivesLeftOut) {
    ScopedTempDir dir;
    PutTooManyArchives(dir);

    const CliResult plain = RunCli({});
    EXPECT_EQ(plain.status, 0) << Describe(plain);
    // The whole of stderr is compared, so a stray summary line would fail here.
    EXPECT_EQ(plain.err, ConsoleWarningLine("The fat file has reached it's maximum capacity of 99 "
                                            "big files. No more big files will be processed.") +
                             "Left out: " + kLeftOutNames);

    const CliResult quiet = RunCli({"-q", "--summary"});
    EXPECT_EQ(quiet.status, 0) << Describe(quiet);
    // Just the end is compared, as the summary's count lines come before the names.
    EXPECT_TRUE(
        quiet.err.ends_with("Summary: left out after the 99th archive: a099.big\n"
                            "Summary: left out after the 99th archive: a100.big\n"
                            "Summary: left out after the 99th archive: z\\x1b[2J.big\n"))
        << quiet.err;
}

}  // namespace

}  // namespace zelvor
