// zelvor-cli stopped by a signal while it writes "fifa.fat": the previous fat
// stays byte for byte and no temporary file is left. The signal is sent by
// strace at a chosen system call of the write (the write of the table, the
// sync, the naming of the finished file, the rename), both for the file
// without a name that Linux allows and for the named temporary file that is
// used where the file system refuses one; strace also makes it refuse. The
// same traces show that the folder is synced after the rename. Without strace
// (or where tracing is not allowed) the tests are skipped.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

namespace fs = std::filesystem;

const Bytes kOldFat = ToBytes("the previous fat, which must survive");

// Why strace cannot be used here, or an empty text.
std::string StraceUnusable(const std::optional<fs::path>& strace) {
    if (!strace) return "strace is not installed";
    CliRun probe;
    probe.program = strace->string();
    probe.args = {"-qq", "-o", "/dev/null", "/bin/true"};
    const CliResult result = RunProgram(probe);
    if (result.status != 0) return "strace cannot trace here: " + result.err;
    return {};
}

// Whether zelvor-cli is built to make files without a name and the file system
// of `folder` makes them.
bool TakesUnnamedFiles(const fs::path& folder) {
#if ZELVOR_HAVE_O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#else
    (void)folder;
    return false;
#endif
}

// The system calls that strace is told to trace; the rename may come as any of
// the last three.
const char kTraced[] = "openat,write,fsync,linkat,?rename,?renameat,renameat2";

struct TracedCall {
    std::string name;
    int when = 0;  // 1 for the first call of that name
};

// The call of the log that starts with one of `names` and contains `mark`.
std::optional<TracedCall> FindCall(const std::string& log, const std::vector<std::string>& names,
                                   const std::string& mark) {
    std::map<std::string, int> counts;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        for (const std::string& name : names) {
            if (line.rfind(name + "(", 0) != 0) continue;
            const int when = ++counts[name];
            if (line.find(mark) != std::string::npos) return TracedCall{name, when};
        }
    }
    return std::nullopt;
}

struct InterruptCase {
    const char* label;
    int signal;
    std::vector<std::string> calls;  // the system call at which it is sent, by its names
    std::string mark;                // a text of that call's line in strace's log
    bool named;                      // the file system is made to refuse a file without a name
    bool replaced;                   // the call has already replaced the fat when the signal acts
};

// Test names and failure reports show the case by its label.
void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.label;
}

const std::vector<std::string> kWrite = {"write"};
const std::vector<std::string> kSync = {"fsync"};
const std::vector<std::string> kLink = {"linkat"};
const std::vector<std::string> kRename = {"rename", "renameat", "renameat2"};

// zelvor-cli run over a folder "game" under strace.
class TracedWriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        strace_ = FindStrace();
        const std::string unusable = StraceUnusable(strace_);
        if (!unusable.empty()) GTEST_SKIP() << unusable;
        game_ = dir_.path() / "game";
        fs::create_directory(game_);
        WriteFile((game_ / "a.big").string(), BigBuilder().Add("x.fsh", ToBytes("12345")).Build());
    }

    // Runs zelvor-cli over the game under strace with the given injections;
    // returns strace's log, with the path of each descriptor where
    // `descriptorPaths` is set.
    std::string Trace(const std::vector<std::string>& injections, CliResult& result,
                      bool descriptorPaths = false) {
        WriteFile((game_ / "fifa.fat").string(), kOldFat);
        const fs::path log = dir_.path() / "strace.log";
        CliRun run;
        run.program = strace_->string();
        run.args = {"-qq", "-o", log.string(), "-e", std::string("trace=") + kTraced};
        if (descriptorPaths) run.args.push_back("-y");
        // LeakSanitizer (in the sanitizer build) cannot work under a tracer.
        const char* asan = std::getenv("ASAN_OPTIONS");
        run.args.push_back("-E");
        run.args.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                           ":detect_leaks=0");
        for (const std::string& injection : injections) {
            run.args.push_back("-e");
            run.args.push_back(injection);
        }
        run.args.insert(run.args.end(), {ZELVOR_CLI_PATH, "-C", game_.string()});
        result = RunProgram(run);
        const Bytes text = ReadFile(log.string());
        return std::string(text.begin(), text.end());
    }

    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(game_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("fifa.fat", 0) == 0 && name != "fifa.fat") names.push_back(name);
        }
        return names;
    }

    ScopedTempDir dir_;
    std::optional<fs::path> strace_;
    fs::path game_;
};

class InterruptedWriteTest : public TracedWriteTest,
                             public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptedWriteTest, LeavesThePreviousFatAndNoTemporaryFile) {
    const InterruptCase& c = GetParam();
    if (!c.named && !TakesUnnamedFiles(game_)) {
        GTEST_SKIP() << "the file system of " << game_ << " makes no file without a name";
    }

    // A run without injections shows which calls the write makes.
    CliResult plain;
    const std::string plainLog = Trace({}, plain);
    ASSERT_EQ(plain.status, 0) << Describe(plain);
    const std::optional<TracedCall> at = FindCall(plainLog, c.calls, c.mark);
    ASSERT_TRUE(at) << "no " << c.calls[0] << " call with \"" << c.mark << "\" in the run:\n"
                    << plainLog;
    std::vector<std::string> injections;
    const std::optional<TracedCall> unnamed = FindCall(plainLog, {"openat"}, "O_TMPFILE");
    if (c.named && unnamed) {
        injections.push_back("inject=openat:error=EOPNOTSUPP:when=" +
                             std::to_string(unnamed->when));
    }
    injections.push_back("inject=" + at->name + ":signal=" + std::to_string(c.signal) +
                         ":when=" + std::to_string(at->when));

    CliResult result;
    const std::string log = Trace(injections, result);
    EXPECT_NE(log.find(std::string("+++ killed by SIG") + ::sigabbrev_np(c.signal)),
              std::string::npos)
        << log;
    if (c.named) {
        EXPECT_NE(log.find("O_CREAT|O_EXCL"), std::string::npos) << log;
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << log;
    const Bytes fat = ReadFile((game_ / "fifa.fat").string());
    if (c.replaced) {
        EXPECT_EQ(fat.size(), 1632u);
    } else {
        EXPECT_EQ(fat, kOldFat);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedWriteTest,
    ::testing::Values(
        InterruptCase{"SigintDuringTheWrite", SIGINT, kWrite, "\"BFAT", false, false},
        InterruptCase{"SigtermAtTheSync", SIGTERM, kSync, "", false, false},
        InterruptCase{"SighupAtTheSync", SIGHUP, kSync, "", false, false},
        // Nothing can clean up after SIGKILL: the file must have had no name.
        InterruptCase{"SigkillAtTheSync", SIGKILL, kSync, "", false, false},
        InterruptCase{"SigtermWhileTheFinishedFileIsNamed", SIGTERM, kLink, "", false, false},
        InterruptCase{"SigintDuringTheWriteOfANamedFile", SIGINT, kWrite, "\"BFAT", true, false},
        InterruptCase{"SigtermAtTheSyncOfANamedFile", SIGTERM, kSync, "", true, false},
        InterruptCase{"SighupAtTheSyncOfANamedFile", SIGHUP, kSync, "", true, false},
        InterruptCase{"SigtermAtTheRenameOfANamedFile", SIGTERM, kRename, "", true, true}),
    [](const auto& tested) { return std::string(tested.param.label); });

// After a power cut the rename must still be there: the folder is synced after
// it, and so after the link that named a file without a name.
class FolderSyncTest : public TracedWriteTest,
                       public ::testing::WithParamInterface<bool /*named*/> {};

TEST_P(FolderSyncTest, FolderIsSyncedAfterTheRename) {
    const bool named = GetParam();
    if (!named && !TakesUnnamedFiles(game_)) {
        GTEST_SKIP() << "the file system of " << game_ << " makes no file without a name";
    }
    std::vector<std::string> injections;
    if (named) {
        CliResult plain;
        const std::optional<TracedCall> unnamed =
            FindCall(Trace({}, plain), {"openat"}, "O_TMPFILE");
        if (unnamed) {
            injections.push_back("inject=openat:error=EOPNOTSUPP:when=" +
                                 std::to_string(unnamed->when));
        }
    }
    CliResult result;
    const std::string log = Trace(injections, result, true);
    ASSERT_EQ(result.status, 0) << Describe(result);
    if (named) {
        EXPECT_NE(log.find("O_CREAT|O_EXCL"), std::string::npos) << log;
    }

    // The lines of the naming, the rename and the folder's sync, in the order
    // of the log.
    const std::string folderSync = "<" + fs::canonical(game_).string() + ">)";
    int line = 0;
    int link = 0;
    int rename = 0;
    int sync = 0;
    std::istringstream lines(log);
    for (std::string text; std::getline(lines, text);) {
        ++line;
        if (text.rfind("linkat(", 0) == 0) link = line;
        for (const std::string& name : kRename) {
            if (text.rfind(name + "(", 0) == 0) rename = line;
        }
        if (text.rfind("fsync(", 0) == 0 && text.find(folderSync) != std::string::npos &&
            text.find(") = 0") != std::string::npos) {
            sync = line;
        }
    }
    ASSERT_NE(rename, 0) << log;
    EXPECT_GT(sync, rename) << log;
    if (!named) {
        EXPECT_NE(link, 0) << log;
        EXPECT_LT(link, rename) << log;
    }
    EXPECT_EQ(ReadFile((game_ / "fifa.fat").string()).size(), 1632u);
}

INSTANTIATE_TEST_SUITE_P(Files, FolderSyncTest, ::testing::Values(false, true),
                         [](const auto& tested) {
                             return std::string(tested.param ? "Named" : "WithoutAName");
                         });

}  // namespace

}  // namespace zelvor
