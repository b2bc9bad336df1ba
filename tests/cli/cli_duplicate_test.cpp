// The duplicate question: answered by --on-duplicate, or asked on stderr and
// answered by a line of stdin.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr char kPrompt[] = "OK or Cancel? [o/c]";

class CliDuplicateTest : public ::testing::Test {
  protected:
    void SetUp() override { PutDuplicateFolder(dir_); }

    void ExpectRun(const CliResult& result, Answer answer) const {
        EXPECT_EQ(result.status, 0) << Describe(result);
        EXPECT_EQ(result.out, kCompleteLine);
        EXPECT_TRUE(result.err.starts_with(kDuplicateQuestion)) << result.err;
        EXPECT_TRUE(
            SameBytes(ReadFile((dir_.path() / "fifa.fat").string()), DuplicateFolderFat(answer)));
    }

    ScopedTempDir dir_;
};

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

struct PolicyCase {
    const char* name;
    std::vector<std::string> args;
    Answer answer;
};

void PrintTo(const PolicyCase& c, std::ostream* os) {
    *os << c.name;
}

class CliDuplicatePolicyTest : public CliDuplicateTest,
                               public ::testing::WithParamInterface<PolicyCase> {};

// Without asking, the warning is printed and nothing is read: stdin offers the
// opposite answer to show that it is left alone.
TEST_P(CliDuplicatePolicyTest, AnswersWithoutAsking) {
    const PolicyCase& c = GetParam();
    const CliResult result = RunCli(c.args, c.answer == Answer::Ok ? "c\n" : "o\n");

    ExpectRun(result, c.answer);
    EXPECT_EQ(result.err, kDuplicateQuestion);
}

INSTANTIATE_TEST_SUITE_P(
    Policies, CliDuplicatePolicyTest,
    ::testing::Values(
        PolicyCase{"DefaultWhenStdinIsNoTerminal", {}, Answer::Ok},
        PolicyCase{"Ok", {"--on-duplicate=ok"}, Answer::Ok},
        PolicyCase{"Cancel", {"--on-duplicate=cancel"}, Answer::Cancel},
        PolicyCase{"CancelAsSeparateArgument", {"--on-duplicate", "cancel"}, Answer::Cancel},
        PolicyCase{"LastOneCounts", {"--on-duplicate=cancel", "--on-duplicate=ok"}, Answer::Ok}),
    ByName());

struct AskCase {
    const char* name;
    std::string input;
    Answer answer;
    std::size_t prompts;
};

void PrintTo(const AskCase& c, std::ostream* os) {
    *os << c.name;
}

class CliDuplicateAskTest : public CliDuplicateTest,
                            public ::testing::WithParamInterface<AskCase> {};

TEST_P(CliDuplicateAskTest, ReadsAnAnswerFromStdin) {
    const AskCase& c = GetParam();
    const CliResult result = RunCli({"--on-duplicate=ask"}, c.input);

    ExpectRun(result, c.answer);
    EXPECT_EQ(CountOf(result.err, kPrompt), c.prompts) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CliDuplicateAskTest,
    ::testing::Values(AskCase{"LetterO", "o\n", Answer::Ok, 1},
                      AskCase{"WordOkUpperCase", "OK\n", Answer::Ok, 1},
                      AskCase{"MixedCaseWithBlanksAndCr", "  oK \r\n", Answer::Ok, 1},
                      AskCase{"LetterC", "c\n", Answer::Cancel, 1},
                      AskCase{"WordCancel", "Cancel\n", Answer::Cancel, 1},
                      AskCase{"LastLineWithoutLineFeed", "C", Answer::Cancel, 1},
                      AskCase{"EndOfInputCancels", "", Answer::Cancel, 1},
                      AskCase{"UnknownAnswersAskAgain", "yes\n\nok\n", Answer::Ok, 3},
                      AskCase{"EndOfInputAfterUnknownAnswer", "okay\n", Answer::Cancel, 2},
                      AskCase{"OnlyTheFirstValidAnswerCounts", "x\nc\no\n", Answer::Cancel, 2}),
    ByName());

}  // namespace
