// A "fifa.fat" that another program holds open while a run writes the new one
// (Windows): a running game or a viewer shares reading and writing but not
// deletion, so the new file cannot be renamed over it; it is then overwritten
// in place, under a lock that another in-place writer gives way to. Runs at the
// same time never keep one another from writing, nor mix their tables; a
// temporary file that a killed run left goes with the next run.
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

// A game holds the fat sharing writes, so that every run overwrites it in
// place; a lock on it (as another run's in-place write holds it for its whole
// copy) makes the run give way before it changes a byte.
// A holder that shares no writing: the console's hint says to close it (no
// right of this user would help).
TEST(HeldFatTest, ConsoleSaysToCloseAHolderThatSharesNoWriting) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("fifa.fat", kOldFat);
    ChildProcess holder(Quoted(Widened(ZELVOR_HOLD_FILE_PATH)) + L" r fifa.fat");
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.ReadLine(), "held");
    ChildProcess run(Quoted(Widened(ZELVOR_CLI_EXE_PATH)) + L" --json");
    ASSERT_TRUE(run.started());
    run.CloseInput();
    std::string failed;
    for (std::string line = run.ReadLine(); !line.empty(); line = run.ReadLine()) {
        if (line.find("\"kind\":\"write-failed\"") != std::string::npos) failed = line;
    }
    EXPECT_EQ(run.Wait(), 2);
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_NE(failed.find("\"hint\":\"Another program holds fifa.fat open"), std::string::npos)
        << failed;
    EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
}

TEST(HeldFatTest, InPlaceWriteGivesWayToAWriterThatHoldsItLocked) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("fifa.fat", kOldFat);
    ChildProcess holder(Quoted(Widened(ZELVOR_HOLD_FILE_PATH)) + L" rw fifa.fat");
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.ReadLine(), "held");
    // A lock belongs to its handle: it keeps out this process's own run too.
    HANDLE locked = CreateFileA("fifa.fat", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    OVERLAPPED whole{};
    ASSERT_TRUE(LockFileEx(locked, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                           MAXDWORD, &whole));

    const RunResult result = RunHere();
    CloseHandle(locked);
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages,
              (Lines{WriteFailedLine("another program holds it locked for writing"), kComplete}));
    EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
}

// Two runs at once with different tables (a duplicate answered OK by one and
// Cancel by the other) while a game holds the fat, so that both overwrite it
// in place: every run that exits 0 wrote all of its table.
TEST(SimultaneousRunsTest, InPlaceWritersLeaveOneRunsTable) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    BigBuilder many;
    many.Add("x.fsh");  // a duplicate of a.big's: Cancel leaves out the rest
    for (int i = 0; i < 20000; ++i) many.Add("data/e" + std::to_string(i) + ".fsh");
    dir.Put("b.big", many.Build());
    const std::wstring answers[] = {L" --on-duplicate=ok", L" --on-duplicate=cancel"};
    std::uint32_t records[2] = {};
    for (int k = 0; k < 2; ++k) {
        ChildProcess run(Quoted(Widened(ZELVOR_CLI_EXE_PATH)) + answers[k]);
        ASSERT_TRUE(run.started());
        run.CloseInput();
        ASSERT_EQ(run.Wait(), 0);
        records[k] = SummarizeFat().records;
    }
    ASSERT_NE(records[0], records[1]);

    ChildProcess holder(Quoted(Widened(ZELVOR_HOLD_FILE_PATH)) + L" rw fifa.fat");
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.ReadLine(), "held");
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        std::array<std::unique_ptr<ChildProcess>, 2> runs;
        for (int k = 0; k < 2; ++k) {
            runs[k] =
                std::make_unique<ChildProcess>(Quoted(Widened(ZELVOR_CLI_EXE_PATH)) + answers[k]);
            ASSERT_TRUE(runs[k]->started());
        }
        bool wrote[2] = {};
        for (int k = 0; k < 2; ++k) {
            runs[k]->CloseInput();
            const int status = runs[k]->Wait();
            EXPECT_TRUE(status == 0 || status == 2) << "round " << round << ", run " << k;
            wrote[k] = status == 0;
        }
        const FatSummary fat = SummarizeFat();
        EXPECT_TRUE(fat.wellFormed) << "round " << round;
        EXPECT_TRUE((wrote[0] && fat.records == records[0]) ||
                    (wrote[1] && fat.records == records[1]))
            << "round " << round << ": " << fat.records << " records";
        EXPECT_EQ(LeftoverTemporaries(), Lines{});
    }
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
}

// A temporary file that a killed run left: removed by the next run where no
// process holds it open, kept where one does (a run that is still writing it).
TEST(LeftoverTemporaryTest, IsRemovedUnlessAProcessHoldsItOpen) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    // Process IDs that no process has (Windows gives multiples of 4, far lower).
    const std::string left = "fifa.fat.new-999999996-1";
    const std::string held = "fifa.fat.new-999999992-1";
    dir.Put(left, kOldFat);
    dir.Put(held, kOldFat);
    ChildProcess holder(Quoted(Widened(ZELVOR_HOLD_FILE_PATH)) + L" rwd " + Widened(held));
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.ReadLine(), "held");

    const RunResult result = RunHere();
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
    EXPECT_EQ(LeftoverTemporaries(), Lines{held});
}

}  // namespace

}  // namespace zelvor
