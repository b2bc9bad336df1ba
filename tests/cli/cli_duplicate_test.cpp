// The duplicate question: answered by --on-duplicate, or asked on stderr and
// answered by a line of stdin; answers for all the questions of a run; the
// line that says which answer was taken when no person answered; the
// duplicates answered OK without a question summed up by pair of archives.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_search.h"

namespace zelvor {

using namespace known;

namespace {

class CliDuplicateTest : public ::testing::Test {
  protected:
    void SetUp() override { PutDuplicateFolder(dir_); }

    void ExpectRun(const CliResult& result, Answer answer) const {
        EXPECT_EQ(result.status, 0) << Describe(result);
        EXPECT_EQ(result.out, kCompleteLine);
        EXPECT_TRUE(result.err.ends_with(kDuplicateFolderPair)) << result.err;
        EXPECT_TRUE(
            SameBytes(ReadFile((dir_.path() / "fifa.fat").string()), DuplicateFolderFat(answer)));
    }

    ScopedTempDir dir_;
};

struct PolicyCase {
    const char* name;
    std::vector<std::string> args;
    Answer answer;
    std::string err;
};

void PrintTo(const PolicyCase& c, std::ostream* os) {
    *os << c.name;
}

class CliDuplicatePolicyTest : public CliDuplicateTest,
                               public ::testing::WithParamInterface<PolicyCase> {};

// Without asking nothing is read: stdin offers the opposite answer to show that
// it is left alone. OK is summed up with its reason at the end; Cancel, which
// ends the archive, is told where, with its reason.
TEST_P(CliDuplicatePolicyTest, AnswersWithoutAsking) {
    const PolicyCase& c = GetParam();
    const CliResult result = RunCli(c.args, c.answer == Answer::Ok ? "c\n" : "o\n");

    ExpectRun(result, c.answer);
    EXPECT_EQ(result.err, c.err);
}

const std::string kOkByOption = SummedOkLine(1, "--on-duplicate=ok") + kDuplicateFolderPair;
const std::string kCancelByOption = kDuplicateQuestion +
                                    "Answer: Cancel (--on-duplicate=cancel)\n" + kSkippedLine +
                                    kDuplicateFolderPair;

INSTANTIATE_TEST_SUITE_P(
    Policies, CliDuplicatePolicyTest,
    ::testing::Values(
        PolicyCase{
            "DefaultWhenStdinIsNoTerminal", {}, Answer::Ok, kDefaultOkLine + kDuplicateFolderPair},
        PolicyCase{"Ok", {"--on-duplicate=ok"}, Answer::Ok, kOkByOption},
        PolicyCase{"OkUpperCase", {"--on-duplicate=OK"}, Answer::Ok, kOkByOption},
        PolicyCase{"Cancel", {"--on-duplicate=cancel"}, Answer::Cancel, kCancelByOption},
        PolicyCase{"CancelMixedCase", {"--on-duplicate=CanCel"}, Answer::Cancel, kCancelByOption},
        PolicyCase{"CancelAsSeparateArgument",
                   {"--on-duplicate", "cancel"},
                   Answer::Cancel,
                   kCancelByOption},
        PolicyCase{"LastOneCounts",
                   {"--on-duplicate=cancel", "--on-duplicate=ok"},
                   Answer::Ok,
                   kOkByOption}),
    ByName());

struct AskCase {
    const char* name;
    std::string input;
    Answer answer;
    std::size_t prompts;
    std::string answerLines;  // the last lines printed on stderr
};

void PrintTo(const AskCase& c, std::ostream* os) {
    *os << c.name;
}

class CliDuplicateAskTest : public CliDuplicateTest,
                            public ::testing::WithParamInterface<AskCase> {};

TEST_P(CliDuplicateAskTest, ReadsAnAnswerFromStdin) {
    const AskCase& c = GetParam();
    const CliResult result = RunCli({"--on-duplicate=ASK"}, c.input);

    ExpectRun(result, c.answer);
    EXPECT_TRUE(result.err.starts_with(kDuplicateQuestion + kAcceptedAnswers + kPrompt))
        << result.err;
    EXPECT_EQ(Occurrences(result.err, kPrompt), c.prompts) << result.err;
    // Each answer not understood says again what is accepted.
    EXPECT_EQ(Occurrences(result.err, "Not understood: "), c.prompts - 1) << result.err;
    EXPECT_EQ(Occurrences(result.err, kAcceptedAnswers), c.prompts) << result.err;
    EXPECT_TRUE(result.err.ends_with("\n" + c.answerLines + kDuplicateFolderPair)) << result.err;
}

const std::string kOkFromInput = "Answer: OK (read from input)\n";
const std::string kCancelFromInput = "Answer: Cancel (read from input)\n" + kSkippedLine;
const std::string kCancelAtEnd = "Answer: Cancel (end of input)\n" + kSkippedLine;

INSTANTIATE_TEST_SUITE_P(
    Answers, CliDuplicateAskTest,
    ::testing::Values(
        AskCase{"LetterO", "o\n", Answer::Ok, 1, kOkFromInput},
        AskCase{"WordOkUpperCase", "OK\n", Answer::Ok, 1, kOkFromInput},
        AskCase{"MixedCaseWithBlanksAndCr", "  oK \r\n", Answer::Ok, 1, kOkFromInput},
        AskCase{"EnterAloneIsOk", "\n", Answer::Ok, 1, kOkFromInput},
        AskCase{"BlanksAloneAreOk", " \t\r\n", Answer::Ok, 1, kOkFromInput},
        AskCase{"LetterC", "c\n", Answer::Cancel, 1, kCancelFromInput},
        AskCase{"WordCancel", "Cancel\n", Answer::Cancel, 1, kCancelFromInput},
        AskCase{"LastLineWithoutLineFeed", "C", Answer::Cancel, 1, kCancelFromInput},
        AskCase{"EndOfInputCancels", "", Answer::Cancel, 1, kCancelAtEnd},
        AskCase{"UnknownAnswersAskAgain", "yes\nokay\nok\n", Answer::Ok, 3, kOkFromInput},
        AskCase{"EndOfInputAfterUnknownAnswer", "okay\n", Answer::Cancel, 2, kCancelAtEnd},
        AskCase{"OnlyTheFirstValidAnswerCounts", "x\nc\no\n", Answer::Cancel, 2, kCancelFromInput}),
    ByName());

// On a terminal of 80 columns no line of the dialogue wraps: every line but
// the run's own question (whose width depends on the names it quotes) fits,
// also after an answer that is not understood.
TEST_F(CliDuplicateTest, DialogueLinesFitEightyColumns) {
    const CliResult result = RunCli({"--on-duplicate=ask"}, "maybe\nok\n");

    ExpectRun(result, Answer::Ok);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < result.err.size();) {
        std::size_t end = result.err.find('\n', start);
        if (end == std::string::npos) end = result.err.size();
        const std::string line = result.err.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("Warning: Could not add file")) continue;
        ++lines;
        EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_GE(lines, 6u) << result.err;
}

// Three archives and three duplicates: a.big holds a.fsh and aB.txt; b.big holds
// a.fsh (a duplicate), b!.txt (a duplicate of aB.txt) and A.FSH; c.big holds
// aB.txt and A.FSH, both duplicates once b.big has been read to its end.
void PutThreeArchiveFolder(const ScopedTempDir& dir) {
    const Bytes plain = ToBytes("plain data");
    dir.Put("a.big", BigBuilder().Add("a.fsh", plain).Add("aB.txt", plain).Build());
    dir.Put("b.big",
            BigBuilder().Add("a.fsh", plain).Add("b!.txt", plain).Add("A.FSH", plain).Build());
    dir.Put("c.big", BigBuilder().Add("aB.txt", plain).Add("A.FSH", plain).Build());
}

Bytes ThreeArchiveFat(Answer answer) {
    std::vector<ExpectedRecord> records = {{kLowerFshHash, kLowerFshBucket, 0, 10, 0, 0},
                                           {kTxtPairHash, kTxtPairBucket, 1, 10, 0, 0}};
    if (answer == Answer::Ok) records.push_back({kUpperFshHash, kUpperFshBucket, 2, 10, 1, 0});
    return ExpectedFat({"a.big", "b.big", "c.big"}, records);
}

struct ForAllCase {
    const char* name;
    std::string input;
    Answer answer;
    std::size_t questions;  // duplicate messages shown
    std::string laterAnswer;
    std::size_t laterAnswers;  // lines of laterAnswer
};

void PrintTo(const ForAllCase& c, std::ostream* os) {
    *os << c.name;
}

class CliAnswerForAllTest : public ::testing::TestWithParam<ForAllCase> {};

// One answer for all: the first question is asked, every later one of the run
// is answered with it: OK to all sums the later ones up in one line, Cancel for
// all tells each (one an archive, where it ends). Either way each pair of
// archives gets its count: b.big lost a.fsh and b!.txt to a.big; c.big lost
// aB.txt to a.big and, with OK, A.FSH to b.big.
TEST_P(CliAnswerForAllTest, AnswersEveryLaterQuestion) {
    const ForAllCase& c = GetParam();
    ScopedTempDir dir;
    PutThreeArchiveFolder(dir);

    const CliResult result = RunCli({"--on-duplicate=ask"}, c.input);

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_TRUE(SameBytes(ReadFile((dir.path() / "fifa.fat").string()), ThreeArchiveFat(c.answer)));
    EXPECT_EQ(Occurrences(result.err, kPrompt), 1u) << result.err;
    EXPECT_EQ(Occurrences(result.err, "Press Cancel"), c.questions) << result.err;
    EXPECT_EQ(Occurrences(result.err, c.laterAnswer), c.laterAnswers) << result.err;
    // With OK each loses most of what it holds; a Cancel keeps most of both.
    const std::string pairs =
        c.answer == Answer::Ok
            ? LossLine("b.big", 2, "a.big") + LosesMostLine("b.big", 2, 3, "0b.big") +
                  LossLine("c.big", 1, "a.big") + LossLine("c.big", 1, "b.big") +
                  LosesMostLine("c.big", 2, 2, "0c.big")
            : OverrideLine("a.big", 1, "b.big") + OverrideLine("a.big", 1, "c.big");
    EXPECT_TRUE(result.err.ends_with(pairs)) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CliAnswerForAllTest,
    ::testing::Values(
        ForAllCase{"LetterA", "a\nc\nc\n", Answer::Ok, 1, SummedOkLine(3, "OK to all", true), 1},
        ForAllCase{"OkToAll", "OK  to ALL\n", Answer::Ok, 1, SummedOkLine(3, "OK to all", true), 1},
        // b.big stops at its first duplicate, c.big at its first.
        ForAllCase{"LetterN", "n\no\no\n", Answer::Cancel, 2, "Answer: Cancel (Cancel for all)\n",
                   1},
        ForAllCase{"CancelForAll", "cancel for all\n", Answer::Cancel, 2,
                   "Answer: Cancel (Cancel for all)\n", 1}),
    ByName());

}  // namespace

}  // namespace zelvor
