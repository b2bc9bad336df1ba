// A mod whose names are already in the game's archive: the duplicates summed
// up by pair of archives with exact counts, the name that makes a losing mod
// win, --quiet, and --strict passing overrides accepted on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_json.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// data.big holds kGameFiles names; the mod overrides the first kOverrides of
// them (a third: data.big keeps most), adds kNewFiles of its own and holds its
// first new name twice. Read after data.big, the mod loses most of its names.
constexpr int kGameFiles = 6000;
constexpr int kOverrides = 2000;
constexpr int kNewFiles = 7;
constexpr int kRecords = kGameFiles + kNewFiles;

std::string GameName(int i) {
    return "data/kits/kit" + std::to_string(i) + ".fsh";
}

std::string NewName(int i) {
    return "data/mod/new" + std::to_string(i) + ".fsh";
}

void PutModdedGame(const ScopedTempDir& dir, const std::string& modName) {
    BigBuilder game;
    for (int i = 0; i < kGameFiles; ++i) game.Add(GameName(i));
    dir.Put("data.big", game.Build());
    BigBuilder mod;
    for (int i = 0; i < kOverrides; ++i) mod.Add(GameName(i));
    for (int i = 0; i < kNewFiles; ++i) mod.Add(NewName(i));
    mod.Add(NewName(0));
    dir.Put(modName, mod.Build());
}

const std::string& kDefaultWhy = kDefaultOkWhy;

// The duplicates of mymod.big, read after data.big, and of !mymod.big, read first.
const std::string kLosingMod =
    LossLine("mymod.big", kOverrides, "data.big") +
    LosesMostLine("mymod.big", kOverrides, kOverrides + kNewFiles + 1, "0mymod.big") +
    SelfDuplicateLine("mymod.big", 1);
const std::string kWinningMod =
    OverrideLine("!mymod.big", kOverrides, "data.big") + SelfDuplicateLine("!mymod.big", 1);

struct OverrideCase {
    const char* name;
    std::string mod;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
};

void PrintTo(const OverrideCase& c, std::ostream* os) {
    *os << c.name;
}

class CliOverrideTest : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(CliOverrideTest, SumsUpTheDuplicatesByPair) {
    const OverrideCase& c = GetParam();
    ScopedTempDir dir;
    PutModdedGame(dir, c.mod);

    const CliResult result = RunCli(c.args, c.input);

    EXPECT_EQ(result.status, c.status) << Describe(result);
    EXPECT_EQ(result.out, kCompleteLine);
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "fifa.fat"));
}

const std::string kQuestion = DuplicateLines(GameName(0), "mymod.big") + KeptLine("data.big") +
                              kAcceptedAnswers + kPrompt + "a\n" +
                              "Answer: OK (OK to all, read from input)\n";

INSTANTIATE_TEST_SUITE_P(
    Folders, CliOverrideTest,
    ::testing::Values(
        OverrideCase{"LosingModByDefault",
                     "mymod.big",
                     {},
                     "",
                     0,
                     SummedOkLine(kOverrides + 1, kDefaultWhy) + kLosingMod},
        OverrideCase{"WinningModAcceptedOnPurpose",
                     "!mymod.big",
                     {"--strict", "--on-duplicate=ok"},
                     "",
                     0,
                     SummedOkLine(kOverrides + 1, "--on-duplicate=ok") + kWinningMod},
        // Answered OK by default: not on purpose.
        OverrideCase{"StrictByDefault",
                     "!mymod.big",
                     {"--strict"},
                     "",
                     4,
                     SummedOkLine(kOverrides + 1, kDefaultWhy) + kWinningMod},
        // The first question is asked; OK to all answers the rest, summed up.
        OverrideCase{"OkToAllTyped",
                     "mymod.big",
                     {"--on-duplicate=ask", "--strict"},
                     "a\n",
                     0,
                     kQuestion + SummedOkLine(kOverrides, "OK to all", true) + kLosingMod},
        OverrideCase{"Quiet", "mymod.big", {"-q"}, "", 0, ""},
        OverrideCase{"QuietStrict", "mymod.big", {"--quiet", "--strict"}, "", 4, ""},
        OverrideCase{"QuietWithSummary",
                     "mymod.big",
                     {"-q", "--summary"},
                     "",
                     0,
                     "Summary: 2 archives read, 0 refused, 0 left out after the 99th\n"
                     "Summary: " +
                         std::to_string(kRecords) + " records written to fifa.fat; left out: " +
                         std::to_string(kOverrides + 1) +
                         " duplicates, 0 unsupported files, 0 entries after a Cancel\n"},
        // A question asked explicitly is still asked, quiet or not.
        OverrideCase{"QuietAsks", "mymod.big", {"-q", "--on-duplicate=ask"}, "a\n", 0, kQuestion}),
    ByName());

// Quiet, the hint after a run that read nothing points at no hidden warning.
TEST(CliQuietTest, HintPointsAtNoHiddenLine) {
    ScopedTempDir dir;
    dir.Put("x.big", ToBytes("BIGx"));

    const CliResult result = RunCli({"-q"});

    EXPECT_EQ(result.status, 1) << Describe(result);
    EXPECT_EQ(result.err.find("see above"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("could not be read (run without -q to see why)\n"), std::string::npos)
        << result.err;
}

// Quiet, an error is still told; the warnings are not.
TEST(CliQuietTest, TellsErrorsAndTheClosingLine) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("readme.md").Build());
    dir.Put("x.big", ToBytes("BIGx"));
    fs::create_directory(dir.path() / "fifa.fat");

    const CliResult result = RunCli({"-q"});

    EXPECT_EQ(result.status, 2) << Describe(result);
    EXPECT_EQ(result.out, "");  // not complete
    // The error, with its reason and what to do; no warning before it.
    EXPECT_TRUE(result.err.starts_with("Error: ")) << result.err;
    EXPECT_NE(result.err.find("\nHint: "), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Warning"), std::string::npos) << result.err;
}

// Quiet at a terminal: no question by default, no progress line, no summary:
// the terminal is sent nothing.
TEST(CliQuietTest, AsksNothingAtATerminal) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    ScopedTempDir dir;
    PutModdedGame(dir, "mymod.big");

    CliRun run;
    run.args = {"-q"};
    run.stdinTerminal = true;
    run.stderrTerminal = true;
    run.input = "c\n";  // left unread
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.out, kCompleteLine);
    EXPECT_EQ(result.err, "");
}

struct HintCase {
    const char* name;
    std::string kept, lost;
    std::string winningName;  // as printed; empty: no name of a slot's length would do
    std::string renamed;      // the file name that the printed one types
    std::string keptWinning;  // printed for kept, once it loses to the renamed one
};

void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

class CliWinningNameTest : public ::testing::TestWithParam<HintCase> {};

// The name said to make the losing archive win sorts before every archive of
// the folder, as the run orders archives, fits a slot and is typed as printed.
TEST_P(CliWinningNameTest, SortsBeforeTheArchiveThatKeeps) {
    const HintCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put(c.kept, BigBuilder().Add("a.fsh").Build());
    dir.Put(c.lost, BigBuilder().Add("a.fsh").Build());

    const CliResult result = RunCli({});

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.err, SummedOkLine(1, kDefaultWhy) + LossLine(c.lost, 1, c.kept) +
                              LosesMostLine(c.lost, 1, 1, c.winningName));
    if (c.winningName.empty()) return;
    // Renamed so, it does win.
    fs::rename(dir.path() / c.lost, dir.path() / c.renamed);
    EXPECT_EQ(RunCli({}).err, SummedOkLine(1, kDefaultWhy) + LossLine(c.kept, 1, c.renamed) +
                                  LosesMostLine(c.kept, 1, 1, c.keptWinning));
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliWinningNameTest,
    ::testing::Values(
        HintCase{"Plain", "data.big", "mymod.big", "0mymod.big", "0mymod.big", "0data.big"},
        // Letter case aside: "MOD" sorts after "data" as "mod" does.
        HintCase{"UpperCase", "data.big", "MOD.BIG", "0MOD.BIG", "0MOD.BIG", "0data.big"},
        // "!" sorts before "0": quoted, as bash would expand it otherwise.
        HintCase{"KeptStartsWithBang", "!a.big", "b.big", "'!!b.big'", "!!b.big", "'!!a.big'"},
        HintCase{"KeptStartsWithTwoBangs", "!!a.big", "!b.big", "'!!!b.big'", "!!!b.big",
                 "'!!!a.big'"},
        // 15 bytes already: a longer name would be refused.
        HintCase{"NoRoom", "data.big", "zzzzzzzzzzz.big", "", "", ""}),
    ByName());

// --json: a message for every duplicate, with what it is about, and the sums in
// the closing object.
TEST(CliOverrideJsonTest, GivesEveryDuplicateAndTheSums) {
    ScopedTempDir dir;
    PutModdedGame(dir, "mymod.big");

    const CliResult result = RunCli({"--json", "--strict", "--on-duplicate=ok"});

    EXPECT_EQ(result.status, 0) << Describe(result);
    const std::vector<Json> lines = JsonLines(result.out);
    const std::vector<Json> messages = OfType(lines, "message");
    ASSERT_EQ(messages.size(), kOverrides + 2u);
    for (int i = 0; i < kOverrides; ++i) {
        ASSERT_EQ(messages[i]["kind"], "duplicate") << i;
        ASSERT_EQ(messages[i]["archive"], "mymod.big") << i;
        ASSERT_EQ(messages[i]["slot"], 1) << i;
        ASSERT_EQ(messages[i]["entry"], i) << i;
        ASSERT_EQ(messages[i]["name"], GameName(i)) << i;
    }
    EXPECT_EQ(messages[kOverrides]["entry"], kOverrides + kNewFiles);
    EXPECT_EQ(messages[kOverrides]["name"], NewName(0));
    EXPECT_EQ(messages.back()["kind"], "complete");
    const Json run = lines.back();
    EXPECT_EQ(run["type"], "run");
    EXPECT_EQ(run["records"], kRecords);
    EXPECT_EQ(run["duplicates"], kOverrides + 1);
    EXPECT_EQ(run["duplicates_accepted"], kOverrides + 1);
    EXPECT_EQ(run["warnings"], kOverrides + 1);
    EXPECT_EQ(run["duplicate_pairs"], Json::parse(R"([
        {"archive":"mymod.big","slot":1,"kept_by":"data.big","kept_slot":0,"count":2000},
        {"archive":"mymod.big","slot":1,"kept_by":"mymod.big","kept_slot":1,"count":1}])"));
}

}  // namespace

}  // namespace zelvor
