// Where report may put its page and how a failed write is told: never over a
// file that a run reads or writes, by whatever path or link; a failure said
// as the fat's writer says it.
#include "cli/report_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// The label becomes part of the test's name, so it has to be unique in the list and hold only
// letters, digits and underscores.
struct TargetCase {
    const char* label;
    const char* path;
    bool refused;
};

class ReportTargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(ReportTargetTest, RefusesEveryFileOfTheRun) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Build());
    dir.Put("fifa.fat", ToBytes("a fat"));
    // This name does not end in .big, so the name alone gives no ground to refuse it; it counts
    // only because the list passed below holds it.
    dir.Put("A~1.BIG-taken", ToBytes("a match by another name"));
    fs::create_directory("sub");
    std::error_code error;
    // Each link is tried only if the one before it worked, so error keeps the first failure. A
    // system without links skips the case whole, even for a path that involves no link, because
    // the folder is set up alike for all of them.
    fs::create_symlink("a.big", "to-archive.html", error);
    if (!error) fs::create_symlink("fifa.fat", "to-fat.html", error);
    if (!error) fs::create_hard_link("a.big", "hard.html", error);
    if (error) GTEST_SKIP() << "no links here: " << error.message();

    const std::string refusal = ReportTargetRefusal(GetParam().path, {"a.big", "A~1.BIG-taken"});
    if (GetParam().refused) {
        EXPECT_EQ(refusal, std::string("-o ") + GetParam().path +
                               ": a file that a run reads or writes; the page goes to another "
                               "file");
    } else {
        EXPECT_EQ(refusal, "");
    }
}

// new.big is neither on the disk nor in the list, so only its name can get it refused, while
// sub/x.big with the same ending passes in its other folder. a.bigger passes too: the extension
// has to match whole, not just begin with .big.
INSTANTIATE_TEST_SUITE_P(Targets, ReportTargetTest,
                         testing::Values(TargetCase{"archive", "a.big", true},
                                         TargetCase{"ArchiveInCapitals", "A.BIG", true},
                                         TargetCase{"newArchive", "new.big", true},
                                         TargetCase{"archiveThroughTheFolder", "sub/../a.big",
                                                    true},
                                         TargetCase{"fat", "fifa.fat", true},
                                         TargetCase{"fatInCapitals", "Fifa.Fat", true},
                                         TargetCase{"fatsTemporary", "fifa.fat.new-12-1", true},
                                         TargetCase{"matchByAnotherName", "A~1.BIG-taken", true},
                                         TargetCase{"linkToArchive", "to-archive.html", true},
                                         TargetCase{"linkToFat", "to-fat.html", true},
                                         TargetCase{"hardLinkToArchive", "hard.html", true},
                                         TargetCase{"page", "page.html", false},
                                         TargetCase{"pageInSub", "sub/r.html", false},
                                         TargetCase{"archiveOfAnotherFolder", "sub/x.big", false},
                                         TargetCase{"longerExtension", "a.bigger", false}),
                         [](const auto& tested) { return std::string(tested.param.label); });

// An output that fails as a test sets it.
class FailingOutput : public OutputFile {
  public:
    FailingOutput(bool open, bool inPlace, std::string error)
        : open_(open), inPlace_(inPlace), error_(std::move(error)) {}
    bool isOpen() const override { return open_; }
    bool inPlace() const override { return inPlace_; }
    // Nothing can succeed here: a writer that gets past isOpen() fails at its first Write, or at
    // Commit if it writes nothing, and finds the preset reason in error().
    bool Write(const void*, std::size_t) override { return false; }
    bool Commit() override { return false; }
    const std::string& error() const override { return error_; }

  private:
    bool open_, inPlace_;
    std::string error_;
};

class FailingFiles : public FileSystemWrapper {
  public:
    FailingFiles(bool open, bool inPlace, std::string error)
        : FileSystemWrapper(FileSystem::Default()), open_(open), inPlace_(inPlace), error_(error) {}
    std::unique_ptr<OutputFile> ReplaceFile(const char*) override {
        return std::make_unique<FailingOutput>(open_, inPlace_, error_);
    }

  private:
    bool open_, inPlace_;
    std::string error_;
};

// Gives the text of the failure and checks its status on the way. If nothing is thrown,
// ADD_FAILURE marks the test failed and the empty text makes the caller's comparison fail too;
// FAIL would not compile here, since it returns without a value.
std::string FailureOf(FileSystem& files) {
    try {
        WriteReportFile(files, "r.html", "r.html", "<!DOCTYPE html>");
    } catch (const CommandFailure& failure) {
        EXPECT_EQ(failure.status, kExitOutputFailed);
        return failure.text;
    }
    ADD_FAILURE() << "written";
    return {};
}

TEST(ReportFileTest, TellsAFailedWriteAsTheFatsWriterDoes) {
    // Copied into a string because a later strerror call may overwrite the buffer it returns.
    const std::string full = std::strerror(ENOSPC);
    // An output that is open and fails for the same reason has to give two different texts, chosen
    // by inPlace alone.
    FailingFiles inPlace(true, true, full);
    EXPECT_EQ(FailureOf(inPlace), WriteFailedInPlaceText("r.html", full));
    FailingFiles replaced(true, false, full);
    EXPECT_EQ(FailureOf(replaced), WriteFailedText("r.html", full));
    // A planted link is named, as for the fat.
    FailingFiles link(false, false, LinkInSharedFolderReason("r.html"));
    EXPECT_EQ(FailureOf(link), WriteFailedText("r.html", LinkInSharedFolderReason("r.html")));
}

}  // namespace

}  // namespace zelvor
