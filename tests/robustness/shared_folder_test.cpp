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

#include "formats/replacement_file.h"
#include "tests/robustness/fault_support.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    std::string label;
    mode_t folderMode;  // of the game's folder, where the link "fifa.fat" lies
    uid_t folderOwner;
    uid_t linkOwner;
    uid_t fileOwner;  // of the file the link leads to (in a folder of that owner)
    bool asNobody;    // the run is made as user nobody, else as root
    Refusal refusal;
    // The link is not "fifa.fat" but a folder "d" on the way to the file:
    // game/fifa.fat (the file owner's) -> d/game.fat, game/d -> ../elsewhere.
    bool folderLink = false;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.label;
}

class PlantedLinkTest : public ::testing::TestWithParam<LinkCase> {};

// game/fifa.fat -> ../elsewhere/game.fat, or through a folder link "d"
TEST_P(PlantedLinkTest, LinkIsFollowedOnlyWhereNoOtherUserCanHavePlantedIt) {
    const LinkCase& c = GetParam();
    const std::string unmakeable = Unmakeable();
    if (!unmakeable.empty()) GTEST_SKIP() << unmakeable;
    ScopedTempDir dir;
    MakeFolder("game", c.folderOwner, c.folderMode);
    MakeFile("game/a.big", GoodArchive(), c.folderOwner, 0644);
    MakeFolder("elsewhere", c.fileOwner, kPrivate);
    MakeFile("elsewhere/game.fat", kOldFat, c.fileOwner, 0600);
    if (c.folderLink) {
        MakeLink("../elsewhere", "game/d", c.linkOwner);
        MakeLink("d/game.fat", "game/fifa.fat", c.fileOwner);
    } else {
        MakeLink("../elsewhere/game.fat", "game/fifa.fat", c.linkOwner);
    }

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
    const std::string link = c.folderLink ? "d" : "fifa.fat";
    const std::string reason = c.refusal == Refusal::SharedFolder
                                   ? LinkInSharedFolderReason(link)
                                   : LinkToAnotherOwnersFileReason(link);
    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{WriteFailedLine(reason), kComplete}));
    EXPECT_EQ(ReadFile("../elsewhere/game.fat"), kOldFat);
}

// Each case for the link "fifa.fat" and for a folder link on the way to it.
std::vector<LinkCase> LinkCases() {
    const LinkCase cases[] = {

        // Another user's link to a file of root's, in a shared folder of
        // root's: the system would not follow it for root.
        {"ForeignLinkInSharedFolder", kShared, kRoot, kNobody, kRoot, false, Refusal::SharedFolder},
        // The same for an ordinary user, whose own file the link would overwrite.
        {"ForeignLinkInSharedFolderRunAsUser", kShared, kRoot, kOther, kNobody, true,
         Refusal::SharedFolder},
        // A run with sudo over a user's own folder: the user's link may lead
        // only to the user's files.
        {"UsersLinkToRootsFile", kPrivate, kNobody, kNobody, kRoot, false,
         Refusal::AnotherOwnersFile},
        {"UsersLinkToTheirFileRunAsRoot", kPrivate, kNobody, kNobody, kNobody, false,
         Refusal::None},
        // The link of the shared folder's owner, and a user's own link.
        {"FolderOwnersLinkInSharedFolder", kShared, kNobody, kNobody, kNobody, false,
         Refusal::None},
        {"OwnLinkInSharedFolder", kShared, kRoot, kNobody, kNobody, true, Refusal::None}};
    std::vector<LinkCase> both;
    for (const LinkCase& c : cases) {
        both.push_back(c);
        LinkCase through = c;
        through.label += "ThroughAFolderLink";
        through.folderLink = true;
        both.push_back(through);
    }
    return both;
}

INSTANTIATE_TEST_SUITE_P(Owners, PlantedLinkTest, ::testing::ValuesIn(LinkCases()),
                         [](const auto& tested) { return tested.param.label; });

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

// `report -o shared/d/keep.txt` as root, "d" another user's link to a folder of
// root's: the page is written as the fat is, and the link on the way is refused.
TEST(PlantedLinkTest, ForeignFolderLinkOnTheWayToAnyWrittenFileIsNotFollowed) {
    const std::string unmakeable = Unmakeable();
    if (!unmakeable.empty()) GTEST_SKIP() << unmakeable;
    ScopedTempDir dir;
    MakeFolder("shared", kRoot, kShared);
    MakeFolder("elsewhere", kRoot, kPrivate);
    MakeLink("../elsewhere", "shared/d", kNobody);

    ReplacementFile file("shared/d/keep.txt");
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.error(), LinkInSharedFolderReason("shared/d"));
    EXPECT_EQ(CountIn("elsewhere"), 0u);
    EXPECT_EQ(CountIn("shared"), 1u);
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

// Why an in-place write gives way to another writer.
const std::string kLockedReason = "another program holds it locked for writing";

struct InPlaceCase {
    const char* label;
    mode_t folderMode;  // of root's game folder; either way the rename cannot replace the fat
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.label;
}

class InPlaceWriteTest : public ::testing::TestWithParam<InPlaceCase> {
  protected:
    // game/a.big and a "fifa.fat" of another user's that anyone may write, run
    // as nobody; false where that cannot be made here.
    void MakeGame() {
        MakeFolder("game", kRoot, GetParam().folderMode);
        MakeFile("game/a.big", GoodArchive(), kRoot, 0644);
        MakeFile("game/fifa.fat", kOldFat, kOther, 0666);
        fs::current_path("game");
    }
};

// A lock on the fat (as another run's in-place write holds it for its whole
// copy) makes the write give way before it changes a byte: exit 0 always means
// that the fat is one run's table.
TEST_P(InPlaceWriteTest, GivesWayToAWriterThatHoldsTheFatLocked) {
    const std::string unmakeable = Unmakeable();
    if (!unmakeable.empty()) GTEST_SKIP() << unmakeable;
    ScopedTempDir dir;
    MakeGame();
    // The run is made in a child process, which this process's lock keeps out.
    const int held = ::open("fifa.fat", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(held, 0) << std::strerror(errno);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_SETLK, &lock), 0) << std::strerror(errno);
    std::string skip;
    const RunResult result = RunWithoutPrivileges(skip);
    ::close(held);
    if (!skip.empty()) GTEST_SKIP() << "cannot run without root's privileges: " << skip;

    EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
    EXPECT_EQ(result.messages, (Lines{WriteFailedLine(kLockedReason), kComplete}));
    EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
}

// A file system that opens only the archive `kept` (any other is refused as
// no regular file), so that runs over one folder write different tables.
class OnlyArchive final : public FileSystemWrapper {
  public:
    explicit OnlyArchive(std::string kept)
        : FileSystemWrapper(FileSystem::Default()), kept_(kept) {}
    std::unique_ptr<InputFile> OpenInput(const char* path) override {
        if (path != kept_) {
            errno = 0;
            return nullptr;
        }
        return target().OpenInput(path);
    }

  private:
    const std::string kept_;
};

// Two runs with different tables at once, again and again, each overwriting
// the fat in place: every run that says it wrote the fat wrote all of it.
TEST_P(InPlaceWriteTest, TwoWritersAtOnceLeaveOneRunsTable) {
    const std::string unmakeable = Unmakeable();
    if (!unmakeable.empty()) GTEST_SKIP() << unmakeable;
    ScopedTempDir dir;
    MakeGame();
    // Large enough that the two writes overlap when nothing keeps them apart,
    // and of different sizes.
    constexpr std::uint32_t kManyEntries = 20000;
    const std::string archives[] = {"a.big", "b.big"};
    const std::uint32_t records[] = {kManyEntries, kManyEntries + 1};
    for (int w = 0; w < 2; ++w) {
        BigBuilder many;
        for (std::uint32_t i = 0; i < records[w]; ++i) {
            many.Add("data/e" + std::to_string(i) + ".fsh", ToBytes("x"));
        }
        MakeFile(archives[w], many.Build(), kRoot, 0644);
    }

    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = ::fork();
            ASSERT_GE(writers[w], 0);
            if (writers[w] == 0) {
                ::close(start[1]);
                char go;
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                    ::setuid(kNobody) != 0 || ::read(start[0], &go, 1) != 0) {
                    ::_exit(100);
                }
                OnlyArchive files(archives[w]);
                ::_exit(static_cast<int>(RunHere(files).outcome));
            }
        }
        ::close(start[0]);
        ::close(start[1]);  // both start
        bool wrote[2] = {};
        for (int w = 0; w < 2; ++w) {
            int status = 0;
            ASSERT_EQ(::waitpid(writers[w], &status, 0), writers[w]);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            ASSERT_NE(WEXITSTATUS(status), 100) << "cannot become nobody";
            const auto outcome = static_cast<RunOutcome>(WEXITSTATUS(status));
            ASSERT_TRUE(outcome == RunOutcome::FatWritten || outcome == RunOutcome::WriteFailed)
                << WEXITSTATUS(status);
            wrote[w] = outcome == RunOutcome::FatWritten;
        }
        const FatSummary fat = SummarizeFat();
        EXPECT_TRUE(wrote[0] || wrote[1]) << "round " << round;
        const bool isA = wrote[0] && fat.wellFormed && fat.namedSlots == Lines{archives[0]} &&
                         fat.records == records[0];
        const bool isB = wrote[1] && fat.wellFormed && fat.namedSlots == Lines{archives[1]} &&
                         fat.records == records[1];
        EXPECT_TRUE(isA || isB) << "round " << round << ": a fat of " << fat.records
                                << " records, well formed: " << fat.wellFormed;
        EXPECT_EQ(LeftoverTemporaries(), Lines{});
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InPlaceWriteTest,
    ::testing::Values(
        // The folder refuses the rename: only a file's owner may replace it there.
        InPlaceCase{"ForeignFatInSharedFolder", kShared},
        // The folder takes no new file: the fat is written in place from the start.
        InPlaceCase{"FolderThatTakesNoNewFile", kPrivate}),
    [](const auto& tested) { return std::string(tested.param.label); });

#endif

}  // namespace

}  // namespace zelvor
