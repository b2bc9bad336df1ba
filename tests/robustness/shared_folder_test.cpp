// "fifa.fat" in a shared folder (sticky and writable by anyone, mode 1777, as
// shared game folders sometimes are) and links that another user may have
// planted: a link is followed only where the system itself would follow it,
// and a run as root never follows one to a file of another owner than the
// link's; a fat of another user that the rename may not replace but that can
// be written is overwritten in place. Giving files to other users needs root;
// the runs as an ordinary user are made as user nobody.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace zelvor {

namespace {

#ifndef _WIN32

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr uid_t kRoot = 0;
constexpr uid_t kNobody = 65534;  // the user of RunWithoutPrivileges
constexpr uid_t kOther = 65533;   // a third user, who runs nothing

constexpr mode_t kShared = 01777;
constexpr mode_t kPrivate = 0755;

// Why the folders and files of these tests cannot be made here, or an empty text.
std::string Unmakeable() {
    return ::geteuid() == 0 ? std::string() : "giving files to other users needs root";
}

void MakeFolder(const fs::path& name, uid_t owner, mode_t mode) {
    fs::create_directory(name);
    ASSERT_EQ(::chown(name.c_str(), owner, owner), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(name.c_str(), mode), 0) << std::strerror(errno);
}

void MakeFile(const fs::path& name, const Bytes& bytes, uid_t owner, mode_t mode) {
    WriteFile(name.string(), bytes);
    ASSERT_EQ(::chown(name.c_str(), owner, owner), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(name.c_str(), mode), 0) << std::strerror(errno);
}

void MakeLink(const fs::path& to, const fs::path& name, uid_t owner) {
    fs::create_symlink(to, name);
    ASSERT_EQ(::lchown(name.c_str(), owner, owner), 0) << std::strerror(errno);
}

uid_t OwnerOf(const fs::path& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

std::size_t CountIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Which reason a refused link is given.
enum class Refusal { None, SharedFolder, AnotherOwnersFile };

struct LinkCase {
    const char* label;
    mode_t folderMode;  // of the game's folder, where the link "fifa.fat" lies
    uid_t folderOwner;
    uid_t linkOwner;
    uid_t fileOwner;  // of the file the link leads to (in a folder of that owner)
    bool asNobody;    // the run is made as user nobody, else as root
    Refusal refusal;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.label;
}

class PlantedLinkTest : public ::testing::TestWithParam<LinkCase> {};

// game/fifa.fat -> ../elsewhere/game.fat
TEST_P(PlantedLinkTest, LinkIsFollowedOnlyWhereNoOtherUserCanHavePlantedIt) {
    const LinkCase& c = GetParam();
    const std::string unmakeable = Unmakeable();
    if (!unmakeable.empty()) GTEST_SKIP() << unmakeable;
    ScopedTempDir dir;
    MakeFolder("game", c.folderOwner, c.folderMode);
    MakeFile("game/a.big", GoodArchive(), c.folderOwner, 0644);
    MakeFolder("elsewhere", c.fileOwner, kPrivate);
    MakeFile("elsewhere/game.fat", kOldFat, c.fileOwner, 0600);
    MakeLink("../elsewhere/game.fat", "game/fifa.fat", c.linkOwner);

    fs::current_path("game");
    std::string skip;
    const RunResult result = c.asNobody ? RunWithoutPrivileges(skip) : RunHere();
    if (!skip.empty()) GTEST_SKIP() << "cannot run without root's privileges: " << skip;

    EXPECT_TRUE(fs::is_symlink("fifa.fat"));
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
    EXPECT_EQ(CountIn("../elsewhere"), 1u);
    EXPECT_EQ(OwnerOf("../elsewhere/game.fat"), c.fileOwner);
    if (c.refusal == Refusal::None) {
        EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
        EXPECT_EQ(result.messages, Lines{kComplete});
        EXPECT_EQ(SummarizeFat().namedSlots, Lines{"a.big"});
        return;
    }
    const std::string reason = c.refusal == Refusal::SharedFolder
                                   ? LinkInSharedFolderReason("fifa.fat")
                                   : LinkToAnotherOwnersFileReason("fifa.fat");
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{WriteFailedLine(reason), kComplete}));
    EXPECT_EQ(ReadFile("../elsewhere/game.fat"), kOldFat);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, PlantedLinkTest,
    ::testing::Values(
        // Another user's link to a file of root's, in a shared folder of
        // root's: the system would not follow it for root.
        LinkCase{"ForeignLinkInSharedFolder", kShared, kRoot, kNobody, kRoot, false,
                 Refusal::SharedFolder},
        // The same for an ordinary user, whose own file the link would overwrite.
        LinkCase{"ForeignLinkInSharedFolderRunAsUser", kShared, kRoot, kOther, kNobody, true,
                 Refusal::SharedFolder},
        // A run with sudo over a user's own folder: the user's link may lead
        // only to the user's files.
        LinkCase{"UsersLinkToRootsFile", kPrivate, kNobody, kNobody, kRoot, false,
                 Refusal::AnotherOwnersFile},
        LinkCase{"UsersLinkToTheirFileRunAsRoot", kPrivate, kNobody, kNobody, kNobody, false,
                 Refusal::None},
        // The link of the shared folder's owner, and a user's own link.
        LinkCase{"FolderOwnersLinkInSharedFolder", kShared, kNobody, kNobody, kNobody, false,
                 Refusal::None},
        LinkCase{"OwnLinkInSharedFolder", kShared, kRoot, kNobody, kNobody, true, Refusal::None}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST(PlantedLinkTest, ForeignLinkFurtherOnTheWayIsNotFollowed) {
    // game/fifa.fat (root's) -> ../shared/hop (nobody's, in a shared folder of
    // root's) -> ../elsewhere/game.fat (root's): the second link is refused.
    const std::string unmakeable = Unmakeable();
    if (!unmakeable.empty()) GTEST_SKIP() << unmakeable;
    ScopedTempDir dir;
    MakeFolder("game", kRoot, kPrivate);
    dir.Put("game/a.big", GoodArchive());
    MakeFolder("shared", kRoot, kShared);
    MakeFolder("elsewhere", kRoot, kPrivate);
    MakeFile("elsewhere/game.fat", kOldFat, kRoot, 0600);
    MakeLink("../elsewhere/game.fat", "shared/hop", kNobody);
    MakeLink("../shared/hop", "game/fifa.fat", kRoot);

    fs::current_path("game");
    const RunResult result = RunHere();
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages,
              (Lines{WriteFailedLine(LinkInSharedFolderReason("../shared/hop")), kComplete}));
    EXPECT_EQ(ReadFile("../elsewhere/game.fat"), kOldFat);
    EXPECT_TRUE(fs::is_symlink("fifa.fat"));
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
    EXPECT_EQ(CountIn("../elsewhere"), 1u);
    EXPECT_EQ(CountIn("../shared"), 1u);
}

struct ForeignFatCase {
    const char* label;
    mode_t fatMode;
    bool written;
};

void PrintTo(const ForeignFatCase& c, std::ostream* os) {
    *os << c.label;
}

class ForeignFatTest : public ::testing::TestWithParam<ForeignFatCase> {};

// A "fifa.fat" of another user in a shared folder of root's, run as nobody:
// the folder refuses the rename, since only a file's owner may replace it there.
TEST_P(ForeignFatTest, ForeignFatInSharedFolderIsWrittenInPlaceWhereItMayBe) {
    const ForeignFatCase& c = GetParam();
    const std::string unmakeable = Unmakeable();
    if (!unmakeable.empty()) GTEST_SKIP() << unmakeable;
    ScopedTempDir dir;
    MakeFolder("game", kRoot, kShared);
    dir.Put("game/a.big", GoodArchive());
    MakeFile("game/fifa.fat", kOldFat, kOther, c.fatMode);

    fs::current_path("game");
    std::string skip;
    const RunResult result = RunWithoutPrivileges(skip);
    if (!skip.empty()) GTEST_SKIP() << "cannot run without root's privileges: " << skip;

    EXPECT_EQ(LeftoverTemporaries(), Lines{});
    EXPECT_EQ(OwnerOf("fifa.fat"), kOther);
    struct stat info {};
    ASSERT_EQ(::stat("fifa.fat", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.fatMode);
    if (c.written) {
        EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
        EXPECT_EQ(result.messages, Lines{kComplete});
        EXPECT_EQ(SummarizeFat().namedSlots, Lines{"a.big"});
    } else {
        EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
        EXPECT_EQ(result.messages, (Lines{kCannotOpen, kComplete}));
        EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ForeignFatTest,
                         ::testing::Values(ForeignFatCase{"WritableByAll", 0666, true},
                                           ForeignFatCase{"ReadOnlyForOthers", 0644, false}),
                         [](const auto& tested) { return std::string(tested.param.label); });

#endif

}  // namespace

}  // namespace zelvor
