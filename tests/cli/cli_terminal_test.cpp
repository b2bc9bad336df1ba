// zelvor-cli with a terminal on stderr (a progress line may be drawn there and
// must be gone before each message) and on stdin (the question is asked).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// What a terminal shows after receiving `bytes`: a carriage return goes back to
// the start of the line, a line feed to the next line, every other byte takes
// one column. Trailing blanks are dropped.
std::vector<std::string> Screen(const std::string& bytes) {
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (line.size() <= column) line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

TEST(CliTerminalTest, ProgressLineNeverShowsThroughMessages) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    ScopedTempDir dir;
    for (const auto& entry : fs::directory_iterator(SAMPLE_GAME_DIR)) {
        fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    }
    // Enough entries for the line to be redrawn while an archive is keyed, and a
    // warning in the middle of them.
    BigBuilder many;
    for (int i = 0; i < 5000; ++i) {
        many.Add(i == 2500 ? "notes.md" : "data/crowd/c" + std::to_string(i) + ".fsh");
    }
    dir.Put("many.big", many.Build());
    // A line feed in an archive name must not break the progress line.
    dir.Put("new\nline.big", BigBuilder().Add("data/misc/x.bin").Build());
    // Read last, with no message after it: only the final erasing clears its line.
    dir.Put("update.big", BigBuilder().Add("data/misc/y.bin").Build());

    CliRun run;
    run.stderrTerminal = true;
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.out, kCompleteLine);
    EXPECT_NE(result.err.find(" entries"), std::string::npos) << "no entry count was drawn";
    // On a terminal the run ends with its summary.
    const std::string lines =
        UnsupportedLine("readme.md", "md") + UnsupportedLine("notes.md", "md") + kDefaultOkLine +
        DuplicatePairLine("patch.big", 1, "data.big", "!patch.big") +
        "Summary: 6 archives read, 0 refused, 0 left out after the 99th\n"
        "Summary: 5012 records written to fifa.fat; left out: 1 duplicate, 2 unsupported files, 0 "
        "entries after a Cancel\n";
    EXPECT_EQ(Screen(result.err), Screen(lines));
}

struct TerminalAnswerCase {
    const char* name;
    std::string typed;  // 0x04 is the terminal's end of input
    Answer answer;
    std::string answerLine;  // said after the question; empty: none
};

void PrintTo(const TerminalAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kEndOfInputLine = "Answer: Cancel (end of input)\n";

class CliTerminalAnswerTest : public ::testing::TestWithParam<TerminalAnswerCase> {};

TEST_P(CliTerminalAnswerTest, AsksByDefault) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    const TerminalAnswerCase& c = GetParam();
    ScopedTempDir dir;
    PutDuplicateFolder(dir);

    CliRun run;
    run.stdinTerminal = true;
    run.stderrTerminal = true;
    run.input = c.typed;
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.out, kCompleteLine);
    EXPECT_NE(result.err.find(kDuplicateQuestion + kAcceptedAnswers + kPrompt), std::string::npos)
        << result.err;
    // A person answered and saw it: no line repeats the answer, unless nothing
    // was typed.
    if (c.answerLine.empty()) {
        EXPECT_EQ(result.err.find("Answer: "), std::string::npos) << result.err;
    } else {
        EXPECT_NE(result.err.find(kPrompt + "\n" + c.answerLine), std::string::npos) << result.err;
    }
    // What a Cancel left out is said all the same.
    EXPECT_EQ(result.err.find(kSkippedLine) != std::string::npos, c.answer == Answer::Cancel)
        << result.err;
    EXPECT_TRUE(
        SameBytes(ReadFile((dir.path() / "fifa.fat").string()), DuplicateFolderFat(c.answer)));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CliTerminalAnswerTest,
    ::testing::Values(TerminalAnswerCase{"Ok", "ok\n", Answer::Ok, ""},
                      TerminalAnswerCase{"EnterAlone", "\n", Answer::Ok, ""},
                      TerminalAnswerCase{"OkToAll", "a\n", Answer::Ok, ""},
                      TerminalAnswerCase{"CancelForAll", "N\n", Answer::Cancel, ""},
                      TerminalAnswerCase{"Cancel", "c\n", Answer::Cancel, ""},
                      TerminalAnswerCase{"EndOfInput", "\x04", Answer::Cancel, kEndOfInputLine}),
    ByName());

// Three archives, two questions: a.big holds a.fsh and aB.txt; b.big holds
// a.fsh (the first duplicate), then A.FSH; c.big holds b!.txt (a duplicate of
// aB.txt), then A.FSH, which is added only when the second answer is OK.
TEST(CliTerminalTest, EndOfInputAnswersOneQuestionOnly) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    ScopedTempDir dir;
    const Bytes plain = ToBytes("plain data");
    dir.Put("a.big", BigBuilder().Add("a.fsh", plain).Add("aB.txt", plain).Build());
    dir.Put("b.big", BigBuilder().Add("a.fsh", plain).Add("A.FSH", plain).Build());
    dir.Put("c.big", BigBuilder().Add("b!.txt", plain).Add("A.FSH", plain).Build());

    CliRun run;
    run.stdinTerminal = true;
    run.stderrTerminal = true;
    run.input = "\x04o\n";  // Ctrl+D at the first question, OK typed at the second
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    // Both questions asked, the first answered by the end of input and saying so
    // on a line of its own (the typed answer is not echoed here).
    const std::vector<std::string> screen = Screen(result.err);
    std::vector<std::size_t> promptLines;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        if (screen[i].find(kPrompt.substr(0, kPrompt.size() - 1)) != std::string::npos) {
            promptLines.push_back(i);
        }
    }
    ASSERT_EQ(promptLines.size(), 2u) << result.err;
    EXPECT_EQ(screen[promptLines[0] + 1] + "\n", kEndOfInputLine) << result.err;
    EXPECT_EQ(result.err.find("Answer: ", result.err.find(kEndOfInputLine) + 1), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Skipped: 1 entry of \"b.big\""), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Skipped: 1 entry of \"c.big\""), std::string::npos) << result.err;
    using namespace known;
    EXPECT_TRUE(SameBytes(
        ReadFile((dir.path() / "fifa.fat").string()),
        ExpectedFat({"a.big", "b.big", "c.big"}, {{kLowerFshHash, kLowerFshBucket, 0, 10, 0, 0},
                                                  {kTxtPairHash, kTxtPairBucket, 1, 10, 0, 0},
                                                  {kUpperFshHash, kUpperFshBucket, 1, 10, 2, 0}})));
}

struct UnaskedCase {
    const char* name;
    bool stdinTerminal;
    bool stderrTerminal;
};

void PrintTo(const UnaskedCase& c, std::ostream* os) {
    *os << c.name;
}

class CliUnaskedTest : public ::testing::TestWithParam<UnaskedCase> {};

// By default a question is asked only where a person both sees it and can
// answer it (`zelvor-cli 2>log` in a terminal must not wait for an answer to a
// question nobody sees). Otherwise it is answered OK, and the answer is said
// with the sum of the duplicates.
TEST_P(CliUnaskedTest, AnswersOkWithoutAsking) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    const UnaskedCase& c = GetParam();
    ScopedTempDir dir;
    PutDuplicateFolder(dir);

    CliRun run;
    run.stdinTerminal = c.stdinTerminal;
    run.stderrTerminal = c.stderrTerminal;
    run.input = "c\n";  // left unread
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.err.find(kPrompt), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(kDuplicateQuestion), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(kDefaultOkLine + kDuplicateFolderPair), std::string::npos)
        << result.err;
    EXPECT_TRUE(
        SameBytes(ReadFile((dir.path() / "fifa.fat").string()), DuplicateFolderFat(Answer::Ok)));
}

INSTANTIATE_TEST_SUITE_P(Streams, CliUnaskedTest,
                         ::testing::Values(UnaskedCase{"StderrNoTerminal", true, false},
                                           UnaskedCase{"StdinNoTerminal", false, true}),
                         ByName());

}  // namespace
