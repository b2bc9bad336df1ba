// The folder changes while a run goes through it: an archive disappears, is
// cut short, replaced or turned into something else after the search found it
// and before it is read; an archive appears; the old "fifa.fat" is replaced.
// The view is the hook: the run shows "<name> (loading)" just before it opens
// the archive, so a view that changes the folder at that moment hits the gap
// between the search and the read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/recording_view.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zelvor {

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Calls `change` once, when the archive label first shows `trigger`.
class ChangingView : public RecordingView {
  public:
    ChangingView(std::string trigger, std::function<void()> change)
        : trigger_(std::move(trigger)), change_(std::move(change)) {}

    void SetArchiveLabel(const std::string& text) override {
        RecordingView::SetArchiveLabel(text);
        if (change_ && text == trigger_) std::exchange(change_, nullptr)();
    }

  private:
    std::string trigger_;
    std::function<void()> change_;
};

Bytes OtherArchive() {
    return BigBuilder().Add("p.txt").Add("q.txt").Add("r.txt").Build();
}

struct ChangeCase {
    const char* label;
    std::function<void()> change;  // applied to b.big just before it is read
    Lines messages;                // in front of the completion message
    Lines slots;
    unsigned records;
};

// Test names and failure reports show the case by its label.
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.label;
}

class ChangedBeforeReadTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedBeforeReadTest, IsTakenAsItIsWhenOpened) {
    const ChangeCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("b.big", BigBuilder().Add("y.fsh").Add("z.fsh").Build());
    dir.Put("fifa.fat", kOldFat);
    ChangingView view("b.big (loading)", c.change);
    const RunResult result = ResultOf(view, RunRegeneration(view));

    Lines expected = c.messages;
    expected.push_back(kComplete);
    EXPECT_EQ(result.messages, expected);
    EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
    EXPECT_TRUE(result.labelsEmpty);
    const FatSummary fat = SummarizeFat();
    EXPECT_TRUE(fat.wellFormed);
    EXPECT_EQ(fat.namedSlots, c.slots);
    EXPECT_EQ(fat.records, c.records);
}

std::vector<ChangeCase> ChangeCases() {
    std::vector<ChangeCase> cases = {
        {"Removed",
         [] { fs::remove("b.big"); },
         {WarningLine(CannotOpenText("b.big"))},
         {"a.big"},
         1},
        {"CutToItsHeader",
         [] { fs::resize_file("b.big", 16); },
         {WarningLine(NotValidText("b.big"))},
         {"a.big"},
         1},
        {"CutInsideItsDirectory",
         [] { fs::resize_file("b.big", 30); },
         {WarningLine(NotValidText("b.big"))},
         {"a.big"},
         1},
        {"ReplacedByAnotherArchive",
         [] { WriteFile("b.big", OtherArchive()); },
         {},
         {"a.big", "b.big"},
         4},
        {"ReplacedByADirectory",
         [] {
             fs::remove("b.big");
             fs::create_directory("b.big");
         },
         {WarningLine(CannotOpenText("b.big"))},
         {"a.big"},
         1},
        {"RenamedAway",
         [] { fs::rename("b.big", "b.old"); },
         {WarningLine(CannotOpenText("b.big"))},
         {"a.big"},
         1},
    };
#ifndef _WIN32
    cases.push_back({"ReplacedByAFifo",
                     [] {
                         fs::remove("b.big");
                         ::mkfifo("b.big", 0644);
                     },
                     {WarningLine(CannotOpenText("b.big"))},
                     {"a.big"},
                     1});
    cases.push_back({"ReplacedByADanglingLink",
                     [] {
                         fs::remove("b.big");
                         fs::create_symlink("gone.big", "b.big");
                     },
                     {WarningLine(CannotOpenText("b.big"))},
                     {"a.big"},
                     1});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedBeforeReadTest, ::testing::ValuesIn(ChangeCases()),
                         [](const auto& tested) { return std::string(tested.param.label); });

TEST(ChangingFolderTest, LaterArchiveRemovedWhileAnEarlierOneIsRead) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("b.big", GoodArchive());
    ChangingView view("a.big", [] { fs::remove("b.big"); });
    const RunResult result = ResultOf(view, RunRegeneration(view));
    EXPECT_EQ(result.messages, (Lines{WarningLine(CannotOpenText("b.big")), kComplete}));
    EXPECT_EQ(SummarizeFat().namedSlots, Lines{"a.big"});
}

TEST(ChangingFolderTest, OnlyArchiveRemovedWritesNothing) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("fifa.fat", kOldFat);
    ChangingView view("a.big (loading)", [] { fs::remove("a.big"); });
    const RunResult result = ResultOf(view, RunRegeneration(view));
    EXPECT_EQ(result.outcome, RunOutcome::NothingRead);
    EXPECT_EQ(result.messages, (Lines{WarningLine(CannotOpenText("a.big")), kNothingRead}));
    EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
}

#ifndef _WIN32
// The POSIX search lists the folder once, when the run starts (on Windows the
// search reads on as it goes, so a new name may or may not be met there).
TEST(ChangingFolderTest, ArchiveAddedDuringTheRunIsLeftForTheNextRun) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    ChangingView view("a.big", [] { WriteFile("b.big", GoodArchive()); });
    const RunResult result = ResultOf(view, RunRegeneration(view));
    EXPECT_EQ(result.messages, Lines{kComplete});
    EXPECT_EQ(SummarizeFat().namedSlots, Lines{"a.big"});
}
#endif

TEST(ChangingFolderTest, FatReplacedByADirectoryDuringTheRun) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("fifa.fat", kOldFat);
    ChangingView view("a.big", [] {
        fs::remove("fifa.fat");
        fs::create_directory("fifa.fat");
    });
    const RunResult result = ResultOf(view, RunRegeneration(view));
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{ErrorLine(CannotOpenForWritingText("fifa.fat")), kComplete}));
    EXPECT_TRUE(fs::is_directory("fifa.fat"));
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
}

}  // namespace

}  // namespace zelvor
