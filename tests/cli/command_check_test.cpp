// check and report in process, through the file system their context holds:
// what it does to the archives and to the fat is what they tell.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/searched_folder.h"
#include "run/regeneration.h"
#include "tests/support/big_builder.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/recording_view.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

// A stream whose text a test reads back.
class CapturedStream {
  public:
    CapturedStream() : file_(std::tmpfile()) {}
    ~CapturedStream() { std::fclose(file_); }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* get() const { return file_; }
    std::string Text() const {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

  private:
    std::FILE* file_;
};

struct Ran {
    int status;
    std::string out, err;
};

Ran RunThrough(FileSystem& files, Command command, const std::string& output = {}) {
    CapturedStream out, err;
    CommandContext context;
    context.files = &files;
    context.out = out.get();
    context.err = err.get();
    context.output = output;
    const int status = RunCommand(command, context);
    return {status, out.Text(), err.Text()};
}

class CommandCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.Put("a.big", BigBuilder().Add("a.fsh").Add("b.txt").Build());
        RecordingView view;
        ASSERT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
    }

    ScopedTempDir dir_;
    FaultyFileSystem files_;
};

TEST_F(CommandCheckTest, ReadsTheFatThroughTheContext) {
    EXPECT_EQ(RunThrough(files_, Command::Check).status, kExitOk);
    // A bad sector under the first record.
    files_.SetBadByte("fifa.fat", 1608 + 4);
    const Ran check = RunThrough(files_, Command::Check);
    EXPECT_EQ(check.status, kExitNoFat) << check.err;
    EXPECT_NE(check.err.find("check: Cannot read file: fifa.fat ("), std::string::npos)
        << check.err;
    // report shares the comparison: the page tells the fat as damaged.
    const Ran report = RunThrough(files_, Command::Report, "-");
    EXPECT_EQ(report.status, kExitOk) << report.err;
    EXPECT_NE(report.out.find("Cannot read file: fifa.fat ("), std::string::npos);
}

TEST_F(CommandCheckTest, ReadsTheArchivesThroughTheContext) {
    files_.SetBadByte("a.big", 20);
    const Ran check = RunThrough(files_, Command::Check);
    EXPECT_EQ(check.status, kExitNothingRead) << check.out << check.err;
    EXPECT_NE(check.out.find("No archive can be read"), std::string::npos) << check.out;
}

// The folder that a hint names is the one the file system says.
TEST(SearchedFolderTest, IsTheFileSystemsCurrentDirectory) {
    class InGame : public FileSystemWrapper {
      public:
        InGame() : FileSystemWrapper(FileSystem::Default()) {}
        std::string CurrentDirectory() override { return "/games/fifa"; }
    } files;
    EXPECT_EQ(SearchedFolder(files), "/games/fifa");
    EXPECT_EQ(NothingReadHint(files, 2).rfind("none of the 2 archives of /games/fifa", 0), 0u);
}

}  // namespace

}  // namespace zelvor
