// The dry run is the real run with its fat kept in memory: the same calls on
// the view, the same bytes, nothing written; and what it tells about the
// archives is what the run did.
#include "run/dry_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/fat_keys.h"
#include "run/regeneration.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fat_image.h"
#include "tests/support/recording_view.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

namespace fs = std::filesystem;

// A folder with a duplicate (b.big's aB.txt is also in a.big), a hash twin
// (b!.txt has the keys of aB.txt), an unsupported entry, a damaged archive and
// a name too long.
void PutFolder(const ScopedTempDir& dir) {
    dir.Put("a.big", BigBuilder().Add("aB.txt").Add("x.fsh", CompressedData(99)).Build());
    dir.Put("b.big",
            BigBuilder().Add("readme.md").Add("aB.txt").Add("b!.txt").Add("y.fsh").Build());
    dir.Put("c.big", ToBytes("BIGG not an archive"));
    dir.Put("a_name_far_too_long.big", BigBuilder().Add("z.fsh").Build());
}

struct Answers {
    const char* name;
    std::vector<MessageAnswer> answers;
};

class DryRunTest : public ::testing::TestWithParam<Answers> {};

TEST_P(DryRunTest, DoesWhatTheRunDoesButWritesNothing) {
    ScopedTempDir dir;
    PutFolder(dir);

    RecordingView dryView;
    dryView.answers.assign(GetParam().answers.begin(), GetParam().answers.end());
    const DryRun dry = DryRunRegeneration(dryView);
    EXPECT_FALSE(fs::exists("fifa.fat"));

    RecordingView view;
    view.answers.assign(GetParam().answers.begin(), GetParam().answers.end());
    EXPECT_EQ(RunRegeneration(view), dry.outcome);
    EXPECT_EQ(view.calls, dryView.calls);
    EXPECT_EQ(ReadFile("fifa.fat"), dry.fat);

    ASSERT_EQ(dry.archives.size(), 2u);
    EXPECT_EQ(dry.archives[0].name, "a.big");
    EXPECT_EQ(dry.archives[1].name, "b.big");
    ASSERT_EQ(dry.archives[0].entries.size(), 2u);
    EXPECT_EQ(dry.archives[0].entries[1].name, "x.fsh");
    EXPECT_EQ(dry.archives[0].entries[1].unpackedSize, 99u);
    EXPECT_EQ(dry.archives[0].entries[1].compressed, 1);
    EXPECT_EQ(dry.archives[1].entries.size(), 4u);

    ASSERT_EQ(dry.refused.size(), 2u);
    EXPECT_EQ(dry.refused[0].name, "a_name_far_too_long.big");
    EXPECT_EQ(dry.refused[0].reason, TooLongText("a_name_far_too_long.big"));
    EXPECT_EQ(dry.refused[1].name, "c.big");
    EXPECT_EQ(dry.refused[1].reason, NotValidText("c.big"));
    EXPECT_TRUE(dry.leftOut.empty());

    // aB.txt of b.big is refused; then b!.txt only when the first was answered OK.
    const bool cancel =
        !GetParam().answers.empty() && GetParam().answers[0] == MessageAnswer::AnswerCancel;
    ASSERT_EQ(dry.duplicates.size(), cancel ? 1u : 2u);
    EXPECT_EQ(dry.duplicates[0].slot, 1);
    EXPECT_EQ(dry.duplicates[0].entryIndex, 1u);
    EXPECT_EQ(dry.duplicates[0].keys.nameHash, NameHash("aB.txt"));
    if (!cancel) {
        EXPECT_EQ(dry.duplicates[1].entryIndex, 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, DryRunTest,
                         ::testing::Values(Answers{"Ok", {}},
                                           Answers{"Cancel", {MessageAnswer::AnswerCancel}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(DryRunTest, LeavesAnOldFatAsItIs) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    dir.Put("fifa.fat", ToBytes("old"));
    RecordingView view;
    const DryRun dry = DryRunRegeneration(view);
    EXPECT_EQ(dry.outcome, RunOutcome::FatWritten);
    EXPECT_EQ(dry.fat.size(), fat_image::SizeWith(1));
    EXPECT_EQ(ReadFile("fifa.fat"), ToBytes("old"));
}

TEST(DryRunTest, TellsTheMatchesBeyondTheLastSlot) {
    ScopedTempDir dir;
    const Bytes archive = BigBuilder().Add("a.fsh").Build();
    for (int k = 0; k < 102; ++k) dir.Put("a" + std::to_string(1000 + k) + ".big", archive);
    RecordingView view;
    const DryRun dry = DryRunRegeneration(view);
    EXPECT_EQ(dry.archives.size(), 99u);
    EXPECT_EQ(dry.leftOut, (std::vector<std::string>{"a1099.big", "a1100.big", "a1101.big"}));
    EXPECT_EQ(dry.duplicates.size(), 98u);
}

TEST(DryRunTest, WritesNothingWhenNothingIsRead) {
    ScopedTempDir dir;
    RecordingView view;
    const DryRun dry = DryRunRegeneration(view);
    EXPECT_EQ(dry.outcome, RunOutcome::NothingRead);
    EXPECT_TRUE(dry.fat.empty());
    EXPECT_FALSE(fs::exists("fifa.fat"));
}

}  // namespace

}  // namespace zelvor
