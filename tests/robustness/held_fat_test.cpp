// A "fifa.fat" that another program holds open while a run writes the new one
// (Windows): a running game or a viewer shares reading and writing but not
// deletion, so the new file cannot be renamed over it; it is then overwritten
// in place. Runs at the same time never keep one another from writing.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/big_builder.h"
#include "tests/support/child_process_win32.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

using Lines = std::vector<std::string>;

struct HeldCase {
    const char* name;
    const char* holder;  // how the other program holds fifa.fat (hold_file's SHARING)
    bool written;        // whether the new fat replaces the old one
    std::vector<std::string> messages;
};

void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldFatTest : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldFatTest, IsOverwrittenInPlaceWhereItsHolderSharesWriting) {
    const HeldCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("fifa.fat", kOldFat);
    ChildProcess holder(Quoted(Widened(ZELVOR_HOLD_FILE_PATH)) + L" " + Widened(c.holder) +
                        L" fifa.fat");
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.ReadLine(), "held");

    const RunResult result = RunHere();
    // Let go first: the test's own reads share no deletion.
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_EQ(result.messages, c.messages);
    if (c.written) {
        EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
        const FatSummary fat = SummarizeFat();
        EXPECT_TRUE(fat.wellFormed);
        EXPECT_EQ(fat.namedSlots, Lines{"a.big"});
        EXPECT_EQ(fat.records, 1u);
    } else {
        EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
        EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    }
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldFatTest,
                         testing::Values(
                             // A game or viewer: reads, lets others read and write.
                             HeldCase{"SharesReadAndWrite", "rw", true, {kComplete}},
                             // A program that may delete or rename it, and lets others do all.
                             HeldCase{"HoldsDeleteAccess", "rwD", true, {kComplete}},
                             // One that lets nobody write: nothing can be done.
                             HeldCase{"SharesOnlyRead", "r", false, {kCannotOpen, kComplete}}),
                         [](const testing::TestParamInfo<HeldCase>& param) {
                             return std::string(param.param.name);
                         });

// Several runs over the same folder at once: each one's look at the old fat,
// and each one's rename, must not make another fail.
TEST(SimultaneousRunsTest, AllWriteTheFat) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("b.big", BigBuilder().Add("y.txt").Build());
    constexpr int kRounds = 8;
    constexpr int kRunsAtOnce = 4;
    for (int round = 0; round < kRounds; ++round) {
        std::array<std::unique_ptr<ChildProcess>, kRunsAtOnce> runs;
        for (auto& run : runs) {
            run = std::make_unique<ChildProcess>(Quoted(Widened(ZELVOR_CLI_EXE_PATH)) +
                                                 L" --on-duplicate=ok");
            ASSERT_TRUE(run->started());
        }
        for (int k = 0; k < kRunsAtOnce; ++k) {
            runs[k]->CloseInput();
            EXPECT_EQ(runs[k]->ReadLine(), "Zelvor: " + kCompleteText)
                << "round " << round << ", run " << k;
            EXPECT_EQ(runs[k]->Wait(), 0) << "round " << round << ", run " << k;
        }
        const FatSummary fat = SummarizeFat();
        EXPECT_TRUE(fat.wellFormed);
        EXPECT_EQ(fat.namedSlots, (Lines{"a.big", "b.big"}));
        EXPECT_EQ(LeftoverTemporaries(), Lines{});
    }
}

}  // namespace

}  // namespace zelvor
