// "fifa.fat" where it cannot be written: a file system that fills up while the
// new table is written, one without a free inode, a read-only folder, a folder
// or file without write permission, and a "fifa.fat" that is no plain file.
// Whatever fails, the user is told with caption "Error", the completion message
// follows, the previous "fifa.fat" is kept byte for byte and no temporary file
// is left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fat_image.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace zelvor {

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(UnwritableFatTest, FatThatIsADirectoryIsNotReplaced) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    fs::create_directory("fifa.fat");
    const RunResult result = RunHere();
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{kCannotOpen, kComplete}));
    EXPECT_TRUE(fs::is_directory("fifa.fat"));
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
}

// A write that fails once the new fat is open, on every system; the cases on a
// full tmpfs below show the system's own failure where a mount can be made.
TEST(UnwritableFatTest, FailedWriteKeepsThePreviousFatAndLeavesNothing) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("fifa.fat", kOldFat);
    FaultyFileSystem files;
    files.FailWritesWith(ENOSPC);
    const RunResult result = RunHere(files);
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{WriteFailedLine(std::strerror(ENOSPC)), kComplete}));
    EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
}

#ifndef _WIN32

// An archive of `count` entries without data, so the new fat (20 bytes per
// entry) is larger than the archive (15 bytes per entry).
Bytes ArchiveOf(int count) {
    BigBuilder builder;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.o", i);
        builder.AddRaw(name, 0, 0);
    }
    return builder.Build();
}

constexpr int kEntries = 1500;                                      // a 22.5 KB archive
constexpr std::size_t kNewFatSize = fat_image::SizeWith(kEntries);  // 31.6 KB, 8 pages

// A tmpfs mounted on a fresh folder that becomes the current directory.
class SmallFileSystem {
  public:
    explicit SmallFileSystem(const std::string& options)
        : game_(dir_.path() / "game"),
          mount_((fs::create_directory(game_), ScopedMount::Tmpfs(game_, options))) {
        if (mount_.mounted()) fs::current_path(game_);
    }
    bool mounted() const { return mount_.mounted(); }
    const std::string& error() const { return mount_.error(); }
    ScopedMount& mount() { return mount_; }

  private:
    ScopedTempDir dir_;
    fs::path game_;
    ScopedMount mount_;
};

#define SKIP_UNLESS_MOUNTED(mnt)                                                    \
    if (!(mnt).mounted())                                                           \
    GTEST_SKIP() << "mounting a small tmpfs is not allowed here (" << (mnt).error() \
                 << "); run the tests as root to try a full file system"

struct FullCase {
    const char* label;
    long freePages;  // left after filling the file system
    bool oldFat;     // a previous "fifa.fat" stands
    bool written;    // enough room: the control case
};

// Test names and failure reports show the case by its label.
void PrintTo(const FullCase& c, std::ostream* os) {
    *os << c.label;
}

class FullFileSystemTest : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullFileSystemTest, KeepsThePreviousFatWhenTheNewOneDoesNotFit) {
    const FullCase& c = GetParam();
    SmallFileSystem tmpfs("size=256k,mode=0755");
    SKIP_UNLESS_MOUNTED(tmpfs);
    WriteFile("a.big", ArchiveOf(kEntries));
    if (c.oldFat) WriteFile("fifa.fat", kOldFat);
    ASSERT_GT(FillFileSystemLeaving(c.freePages), 0);

    const RunResult result = RunHere();
    EXPECT_TRUE(result.labelsEmpty);
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
    if (c.written) {
        EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
        EXPECT_EQ(result.messages, Lines{kComplete});
        EXPECT_EQ(fs::file_size("fifa.fat"), kNewFatSize);
        return;
    }
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{WriteFailedLine("No space left on device"), kComplete}));
    if (c.oldFat) {
        EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    } else {
        EXPECT_FALSE(fs::exists("fifa.fat"));
    }
}

INSTANTIATE_TEST_SUITE_P(Tmpfs, FullFileSystemTest,
                         ::testing::Values(FullCase{"NoRoomAtAll", 0, true, false},
                                           FullCase{"OnePageLeft", 1, true, false},
                                           FullCase{"FullJustBeforeTheEnd", 7, true, false},
                                           FullCase{"FullWithoutPreviousFat", 1, false, false},
                                           FullCase{"EnoughRoom", 10, true, true}),
                         [](const auto& tested) { return std::string(tested.param.label); });

// Takes every free inode of the small file system, so no new file can be made.
void UseUpInodes(SmallFileSystem& tmpfs) {
    struct statvfs info {};
    ASSERT_EQ(::statvfs(".", &info), 0);
    const auto used = info.f_files - info.f_ffree;
    ASSERT_TRUE(tmpfs.mount().Remount("nr_inodes=" + std::to_string(used)))
        << "cannot limit the inodes to " << used;
}

TEST(UnwritableFatTest, NoFreeInodeRefusesToOpenAndKeepsThePreviousFat) {
    // No temporary file can be made beside the fat. Writing the fat in place
    // instead would lose it whenever the new one does not fit, so it is not
    // tried on a full file system, whether the table would fit or not.
    for (long freePages : {16L, 1L}) {
        SCOPED_TRACE(std::to_string(freePages) + " pages free");
        SmallFileSystem tmpfs("size=256k,mode=0755");
        SKIP_UNLESS_MOUNTED(tmpfs);
        WriteFile("a.big", ArchiveOf(kEntries));
        WriteFile("fifa.fat", kOldFat);
        ASSERT_GT(FillFileSystemLeaving(freePages), 0);
        UseUpInodes(tmpfs);

        const RunResult result = RunHere();
        EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
        EXPECT_EQ(result.messages, (Lines{kCannotOpen, kComplete}));
        EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    }
}

// A writable fat in a folder the user may not write to is overwritten in
// place, the only way left; when that runs out of room the user is told that
// the file is incomplete.
TEST(UnwritableFatTest, InPlaceWriteThatRunsOutOfRoomSaysTheFatIsIncomplete) {
    SmallFileSystem tmpfs("size=256k,mode=0755");
    SKIP_UNLESS_MOUNTED(tmpfs);
    WriteFile("a.big", ArchiveOf(kEntries));
    WriteFile("fifa.fat", kOldFat);
    ASSERT_EQ(::chmod("fifa.fat", 0666), 0);
    ASSERT_GT(FillFileSystemLeaving(1), 0);
    ASSERT_EQ(::chmod(".", 0555), 0);

    std::string skip;
    const RunResult result = RunWithoutPrivileges(skip);
    ::chmod(".", 0755);
    if (!skip.empty()) GTEST_SKIP() << "cannot run without root's privileges: " << skip;

    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages,
              (Lines{ErrorLine(WriteFailedInPlaceText("fifa.fat", "No space left on device")),
                     kComplete}));
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
}

TEST(UnwritableFatTest, ReadOnlyFolderKeepsThePreviousFat) {
    for (bool oldFat : {true, false}) {
        SCOPED_TRACE(oldFat ? "with a previous fat" : "without a previous fat");
        ScopedTempDir dir;
        const fs::path game = dir.path() / "game";
        fs::create_directory(game);
        WriteFile((game / "a.big").string(), GoodArchive());
        if (oldFat) WriteFile((game / "fifa.fat").string(), kOldFat);
        ScopedMount readOnly = ScopedMount::ReadOnlyBind(game);
        if (!readOnly.mounted()) {
            GTEST_SKIP() << "a read-only bind mount is not allowed here (" << readOnly.error()
                         << "); run the tests as root to try a read-only folder";
        }
        fs::current_path(game);

        const RunResult result = RunHere();
        EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
        EXPECT_EQ(result.messages, (Lines{kCannotOpen, kComplete}));
        if (oldFat) {
            EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
        } else {
            EXPECT_FALSE(fs::exists("fifa.fat"));
        }
        fs::current_path(dir.path());
    }
}

struct PermissionCase {
    const char* label;
    mode_t folderMode;
    mode_t fatMode;  // 0: no previous fat
    bool written;
};

// Test names and failure reports show the case by its label.
void PrintTo(const PermissionCase& c, std::ostream* os) {
    *os << c.label;
}

class PermissionTest : public ::testing::TestWithParam<PermissionCase> {};

// Root ignores permission bits, so the run is made as user nobody.
TEST_P(PermissionTest, FatIsReplacedOnlyWhereTheUserMayWrite) {
    const PermissionCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    if (c.fatMode != 0) {
        dir.Put("fifa.fat", kOldFat);
        ASSERT_EQ(::chmod("fifa.fat", c.fatMode), 0);
    }
    ASSERT_EQ(::chmod(".", c.folderMode), 0);

    std::string skip;
    const RunResult result = RunWithoutPrivileges(skip);
    ::chmod(".", 0755);
    if (!skip.empty()) GTEST_SKIP() << "cannot run without root's privileges: " << skip;

    EXPECT_EQ(LeftoverTemporaries(), Lines{});
    if (c.written) {
        EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
        EXPECT_EQ(result.messages, Lines{kComplete});
        EXPECT_EQ(SummarizeFat().namedSlots, Lines{"a.big"});
        return;
    }
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{kCannotOpen, kComplete}));
    if (c.fatMode != 0) {
        EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    } else {
        EXPECT_FALSE(fs::exists("fifa.fat"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PermissionTest,
    ::testing::Values(PermissionCase{"ReadOnlyFat", 0777, 0444, false},
                      // No new file can be made beside the fat, but the fat itself
                      // can be overwritten in place.
                      PermissionCase{"WritableFatInReadOnlyFolder", 0555, 0666, true},
                      PermissionCase{"ReadOnlyFolderWithoutFat", 0555, 0, false},
                      PermissionCase{"WritableFolderAndFat", 0777, 0666, true}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST(UnwritableFatTest, FifoNamedFatIsNotOpenedAndDoesNotBlock) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    ASSERT_EQ(::mkfifo("fifa.fat", 0644), 0);
    const RunResult result = RunHere();
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{kCannotOpen, kComplete}));
    struct stat info {};
    ASSERT_EQ(::lstat("fifa.fat", &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(UnwritableFatTest, LinkNamedFatIsWrittenWhereTheLinkPoints) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    fs::create_directory("elsewhere");
    dir.Put("elsewhere/game.fat", kOldFat);
    fs::create_symlink("elsewhere/game.fat", "fifa.fat");
    const RunResult result = RunHere();
    EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
    EXPECT_EQ(result.messages, Lines{kComplete});
    EXPECT_TRUE(fs::is_symlink("fifa.fat"));
    EXPECT_TRUE(SummarizeFat().wellFormed);
    EXPECT_EQ(ReadFile("elsewhere/game.fat"), ReadFile("fifa.fat"));
    // Nothing else was left beside the file the link names.
    EXPECT_EQ(std::distance(fs::directory_iterator("elsewhere"), fs::directory_iterator()), 1);
}

TEST(UnwritableFatTest, DanglingLinkNamedFatIsReplacedByTheNewFile) {
    // Nothing is made where a dangling link points; the link itself gives way.
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    fs::create_directory("elsewhere");
    fs::create_symlink("elsewhere/game.fat", "fifa.fat");
    const RunResult result = RunHere();
    EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
    EXPECT_EQ(result.messages, Lines{kComplete});
    EXPECT_FALSE(fs::is_symlink("fifa.fat"));
    EXPECT_TRUE(SummarizeFat().wellFormed);
    EXPECT_TRUE(fs::is_empty("elsewhere"));
}

#endif

}  // namespace

}  // namespace zelvor
