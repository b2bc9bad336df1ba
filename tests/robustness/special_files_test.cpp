// Matches of "*.big" that are no archive file: a directory, FIFOs (with and
// without a writer), links that lead nowhere, to themselves, to a directory or
// to a device, a socket; and archives that cannot be read for want of
// permission. Each is refused at once with "Cannot open file: <name>" (nothing
// blocks; what is no regular file is not even opened, since opening a device
// may do something of its own) and the good archive beside it is still
// written into the fat.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

#include <cstring>
#endif

namespace zelvor {

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Makes "odd.big" in the current directory; returns a file descriptor to close
// after the run, kNothingHeld, or kCannotMake where this process may not make it.
using Maker = std::function<int()>;
constexpr int kNothingHeld = -1;
constexpr int kCannotMake = -2;

struct SpecialCase {
    const char* label;
    Maker make;
    // What "odd.big" leads to is the test's own, so any open of it is the run's.
    bool watched = true;
};

#ifdef __linux__
// Counts the opens of what `name` leads to from now on (inotify), until it goes.
class OpenWatch {
  public:
    explicit OpenWatch(const char* name) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && ::inotify_add_watch(fd_, name, IN_OPEN) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool watching() const { return fd_ >= 0; }
    // The events are queued as the opens happen, so all of the run's are here.
    int Opens() const {
        alignas(inotify_event) char buffer[4096];
        int opens = 0;
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) != 0) ++opens;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

  private:
    int fd_;
};
#endif

// Test names and failure reports show the case by its label.
void PrintTo(const SpecialCase& c, std::ostream* os) {
    *os << c.label;
}

class SpecialMatchTest : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialMatchTest, IsRefusedAtOnceAndTheRunGoesOn) {
    ScopedTempDir dir;
    dir.Put("good.big", GoodArchive());
    const int held = GetParam().make();
    if (held == kCannotMake) GTEST_SKIP() << "making a device node needs root";
#ifdef __linux__
    std::optional<OpenWatch> watch;
    if (GetParam().watched) watch.emplace("odd.big");
#endif
    const RunResult result = RunHere();
#ifdef __linux__
    if (watch && watch->watching()) {
        EXPECT_EQ(watch->Opens(), 0) << "odd.big was opened";
    }
#endif
#ifdef _WIN32
    (void)held;
#else
    if (held >= 0) ::close(held);
#endif
    EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
    EXPECT_EQ(result.messages, (Lines{WarningLine(CannotOpenText("odd.big")), kComplete}));
    const FatSummary fat = SummarizeFat();
    EXPECT_EQ(fat.namedSlots, Lines{"good.big"});
    EXPECT_EQ(fat.records, 1u);
}

std::vector<SpecialCase> SpecialCases() {
    std::vector<SpecialCase> cases = {
        {"Directory",
         [] {
             fs::create_directory("odd.big");
             return kNothingHeld;
         }},
        {"DirectoryWithAnArchiveInside",
         [] {
             fs::create_directory("odd.big");
             WriteFile("odd.big/inner.big", GoodArchive());
             return kNothingHeld;
         }},
    };
#ifndef _WIN32
    cases.push_back({"FifoWithoutWriter", [] {
                         ::mkfifo("odd.big", 0644);
                         return kNothingHeld;
                     }});
    cases.push_back({"FifoWithAWriter", [] {
                         ::mkfifo("odd.big", 0644);
                         // Read-write never blocks: it keeps a writer on the FIFO.
                         return ::open("odd.big", O_RDWR | O_NONBLOCK);
                     }});
    cases.push_back({"DanglingLink", [] {
                         fs::create_symlink("missing.big", "odd.big");
                         return kNothingHeld;
                     }});
    cases.push_back({"LinkToItself", [] {
                         fs::create_symlink("odd.big", "odd.big");
                         return kNothingHeld;
                     }});
    cases.push_back({"LinkToADirectory", [] {
                         fs::create_directory("folder");
                         fs::create_symlink("folder", "odd.big");
                         return kNothingHeld;
                     }});
    // Other programs open these too: whether the run did is not told.
    cases.push_back({"LinkToDevZero",
                     [] {
                         fs::create_symlink("/dev/zero", "odd.big");
                         return kNothingHeld;
                     },
                     false});
    cases.push_back({"LinkToDevNull",
                     [] {
                         fs::create_symlink("/dev/null", "odd.big");
                         return kNothingHeld;
                     },
                     false});
    // A node of the test's own for the null device (1, 3), and a link to it.
    cases.push_back({"DeviceNode", [] {
                         return ::mknod("odd.big", S_IFCHR | 0666, makedev(1, 3)) == 0
                                    ? kNothingHeld
                                    : kCannotMake;
                     }});
    cases.push_back({"LinkToADeviceNode", [] {
                         if (::mknod("device", S_IFCHR | 0666, makedev(1, 3)) != 0) {
                             return kCannotMake;
                         }
                         fs::create_symlink("device", "odd.big");
                         return kNothingHeld;
                     }});
    cases.push_back({"Socket", [] {
                         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                         sockaddr_un address{};
                         address.sun_family = AF_UNIX;
                         std::strcpy(address.sun_path, "odd.big");
                         ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
                         ::listen(fd, 1);
                         return fd;
                     }});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Matches, SpecialMatchTest, ::testing::ValuesIn(SpecialCases()),
                         [](const auto& tested) { return std::string(tested.param.label); });

#ifndef _WIN32

TEST(SpecialFilesTest, LinkToAnArchiveIsReadLikeTheArchive) {
    ScopedTempDir dir;
    dir.Put("good.big", GoodArchive());
    fs::create_symlink("good.big", "link.big");
    const RunResult result = RunHere();
    EXPECT_EQ(result.messages,
              (Lines{QuestionLine(DuplicateText("x.fsh", "link.big")), kComplete}));
    EXPECT_EQ(SummarizeFat().namedSlots, (Lines{"good.big", "link.big"}));
}

struct PermissionCase {
    const char* label;
    mode_t archiveMode;
    mode_t folderMode;
    Lines messages;
};

// Test names and failure reports show the case by its label.
void PrintTo(const PermissionCase& c, std::ostream* os) {
    *os << c.label;
}

class UnreadableTest : public ::testing::TestWithParam<PermissionCase> {};

// Root reads whatever the permission bits say, so the run is made as nobody.
TEST_P(UnreadableTest, IsReportedAndThePreviousFatKept) {
    const PermissionCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put("locked.big", GoodArchive());
    dir.Put("fifa.fat", ToBytes("the previous fat"));
    ASSERT_EQ(::chmod("locked.big", c.archiveMode), 0);
    ASSERT_EQ(::chmod(".", c.folderMode), 0);
    std::string skip;
    const RunResult result = RunWithoutPrivileges(skip);
    ::chmod(".", 0755);
    if (!skip.empty()) GTEST_SKIP() << "cannot run without root's privileges: " << skip;

    EXPECT_EQ(result.outcome, RunOutcome::NothingRead);
    EXPECT_EQ(result.messages, c.messages);
    EXPECT_TRUE(result.labelsEmpty);
    EXPECT_EQ(ReadFile("fifa.fat"), ToBytes("the previous fat"));
}

INSTANTIATE_TEST_SUITE_P(
    Permissions, UnreadableTest,
    ::testing::Values(PermissionCase{"ArchiveWithoutReadPermission",
                                     0000,
                                     0777,
                                     {WarningLine(CannotOpenText("locked.big")), kNothingRead}},
                      PermissionCase{"ArchiveWriteOnly",
                                     0200,
                                     0777,
                                     {WarningLine(CannotOpenText("locked.big")), kNothingRead}},
                      // The folder can be entered but not listed: the search finds nothing.
                      PermissionCase{"FolderThatCannotBeListed", 0644, 0311, {kNothingRead}}),
    [](const auto& tested) { return std::string(tested.param.label); });

#endif

}  // namespace

}  // namespace zelvor
