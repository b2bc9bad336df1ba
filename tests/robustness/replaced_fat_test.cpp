// What replacing "fifa.fat" keeps of it: its owner, group and mode; a device
// (or a link to one) named "fifa.fat" is never written to or replaced; a
// hard-linked fat is split off from its other names; a file-size limit is a
// write failure like any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace zelvor {

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(ReplacedFatTest, HardLinkedFatIsSplitOffAndItsOtherNameKeepsTheOldTable) {
    // Replacing the file as a whole (never half written) gives "fifa.fat" a file
    // of its own; its other names still show the old table.
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("fifa.fat", kOldFat);
    fs::create_hard_link("fifa.fat", "backup.fat");
    const RunResult result = RunHere();
    EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
    EXPECT_EQ(result.messages, Lines{kComplete});
    EXPECT_EQ(SummarizeFat().namedSlots, Lines{"a.big"});
    EXPECT_EQ(ReadFile("backup.fat"), kOldFat);
    EXPECT_EQ(fs::hard_link_count("fifa.fat"), 1u);
    EXPECT_EQ(fs::hard_link_count("backup.fat"), 1u);
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
}

#ifndef _WIN32

TEST(ReplacedFatTest, RootRunKeepsTheOwnerGroupAndModeOfTheOldFat) {
    // Run with sudo over a user's folder, the new fat must stay readable by the
    // game's user.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    constexpr uid_t kUser = 65534;
    constexpr gid_t kGroup = 65533;
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("fifa.fat", kOldFat);
    if (::chown("fifa.fat", kUser, kGroup) != 0) {
        GTEST_SKIP() << "cannot give a file to another user here: " << std::strerror(errno);
    }
    ASSERT_EQ(::chmod("fifa.fat", 0640), 0);

    const RunResult result = RunHere();
    EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
    EXPECT_EQ(SummarizeFat().namedSlots, Lines{"a.big"});
    struct stat info {};
    ASSERT_EQ(::stat("fifa.fat", &info), 0);
    EXPECT_EQ(info.st_uid, kUser);
    EXPECT_EQ(info.st_gid, kGroup);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// How a device comes to be named "fifa.fat".
enum class DeviceNaming { TheNodeItself, LinkToNode };

const char* NameOf(DeviceNaming naming) {
    return naming == DeviceNaming::TheNodeItself ? "TheNodeItself" : "LinkToNode";
}

// Test names and failure reports show the case by its name.
void PrintTo(DeviceNaming naming, std::ostream* os) {
    *os << NameOf(naming);
}

class DeviceFatTest : public ::testing::TestWithParam<DeviceNaming> {};

TEST_P(DeviceFatTest, DeviceNamedFatIsNeitherWrittenToNorReplaced) {
    // A link to /dev/null in a run as root would otherwise replace the
    // system's /dev/null by a regular file; here the node is the test's own.
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    fs::create_directory("dev");
    const char* node = GetParam() == DeviceNaming::TheNodeItself ? "fifa.fat" : "dev/null";
    if (::mknod(node, S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here (" << std::strerror(errno)
                     << "); run the tests as root to try one";
    }
    if (GetParam() == DeviceNaming::LinkToNode) fs::create_symlink("dev/null", "fifa.fat");

    const RunResult result = RunHere();
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{kCannotOpen, kComplete}));
    struct stat info {};
    ASSERT_EQ(::lstat(node, &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
    EXPECT_EQ(std::distance(fs::directory_iterator("dev"), fs::directory_iterator()),
              GetParam() == DeviceNaming::LinkToNode ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Naming, DeviceFatTest,
                         ::testing::Values(DeviceNaming::TheNodeItself, DeviceNaming::LinkToNode),
                         [](const auto& tested) { return std::string(NameOf(tested.param)); });

TEST(ReplacedFatTest, LinkToTheSystemsNullDeviceIsNotWrittenTo) {
    // Run as an ordinary user (nobody, when the tests run as root): /dev cannot
    // take a temporary file, but the device itself is writable.
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    fs::create_symlink("/dev/null", "fifa.fat");
    std::string skip;
    const RunResult result = RunWithoutPrivileges(skip);
    if (!skip.empty()) GTEST_SKIP() << "cannot run without root's privileges: " << skip;
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{kCannotOpen, kComplete}));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(ReplacedFatTest, FileSizeLimitIsAWriteFailureAndKeepsThePreviousFat) {
    // As with `ulimit -f 1`: the limit is below the 1612 bytes of the smallest
    // fat, so the write fails; the process is not ended by SIGXFSZ.
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("fifa.fat", kOldFat);
    std::string skip;
    const RunResult result = RunInChild(
        [] {
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 1024;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return "cannot limit the file size: " + std::string(std::strerror(errno));
            }
            return std::string();
        },
        skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{WriteFailedLine("File too large"), kComplete}));
    EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
}

#endif

}  // namespace

}  // namespace zelvor
