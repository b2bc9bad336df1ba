// A temporary file that a killed run left beside "fifa.fat" (SIGKILL between
// the naming of its temporary file and the rename, where the file system makes
// no file without a name): the next run removes it, but only a file of this
// user's, named as a run names them beside this very fat, whose process no
// longer exists and which nobody holds locked for writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zelvor {

namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

// The ID of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

struct LeftoverCase {
    const char* label;
    // Makes the file in the current directory, given the ID of an ended
    // process; returns its name, or an empty name where it cannot be made here.
    std::function<std::string(pid_t)> make;
    bool removed;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.label;
}

std::string Named(const std::string& name) {
    WriteFile(name, ToBytes("part of a table"));
    return name;
}

std::string Leftover(pid_t maker) {
    return "fifa.fat.new-" + std::to_string(maker) + "-1";
}

class LeftoverTemporaryTest : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverTemporaryTest, IsRemovedOnlyWhereNoProcessCanStillWriteIt) {
    const LeftoverCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    const std::string name = c.make(EndedProcess());
    if (name.empty()) GTEST_SKIP() << "giving a file to another user needs root";
    // Any lock of this process's keeps out the run, which is made in a child.
    std::string skip;
    const RunResult result = RunInChild([] { return std::string(); }, skip);
    ASSERT_EQ(skip, "");

    EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
    EXPECT_EQ(result.messages, std::vector<std::string>{kComplete});
    EXPECT_EQ(SummarizeFat().namedSlots, std::vector<std::string>{"a.big"});
    EXPECT_EQ(fs::exists(fs::symlink_status(name)), !c.removed) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LeftoverTemporaryTest,
    ::testing::Values(
        LeftoverCase{"OfAnEndedProcess", [](pid_t ended) { return Named(Leftover(ended)); }, true},
        LeftoverCase{"OfALiveProcess", [](pid_t) { return Named(Leftover(1)); }, false},
        LeftoverCase{"OfAnotherUser",
                     [](pid_t ended) {
                         const std::string name = Named(Leftover(ended));
                         return ::geteuid() == 0 && ::chown(name.c_str(), 65534, 65534) == 0
                                    ? name
                                    : std::string();
                     },
                     false},
        // A run on another machine or in another PID namespace, whose ID means
        // nothing here, holds its temporary file locked while it writes it.
        LeftoverCase{"LockedByAWriterElsewhere",
                     [](pid_t ended) {
                         const std::string name = Named(Leftover(ended));
                         const int fd = ::open(name.c_str(), O_WRONLY);  // kept open to the end
                         struct flock lock {};
                         lock.l_type = F_WRLCK;
                         lock.l_whence = SEEK_SET;
                         return fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? name : std::string();
                     },
                     false},
        LeftoverCase{"ADirectory",
                     [](pid_t ended) {
                         fs::create_directory(Leftover(ended));
                         return Leftover(ended);
                     },
                     false},
        LeftoverCase{"ALink",
                     [](pid_t ended) {
                         Named("elsewhere");
                         fs::create_symlink("elsewhere", Leftover(ended));
                         return Leftover(ended);
                     },
                     false},
        LeftoverCase{"WithoutItsNumber",
                     [](pid_t ended) { return Named("fifa.fat.new-" + std::to_string(ended)); },
                     false},
        LeftoverCase{"WithAnotherEnd", [](pid_t ended) { return Named(Leftover(ended) + ".bak"); },
                     false},
        LeftoverCase{
            "BesideAnotherFile",
            [](pid_t ended) { return Named("other.fat.new-" + std::to_string(ended) + "-1"); },
            false}),
    [](const auto& tested) { return std::string(tested.param.label); });

#endif

}  // namespace

}  // namespace zelvor
