// zelvor-cli over folders of archives: which messages reach which stream, the
// exit status and the bytes of fifa.fat.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_json.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/memory_limit.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;
using namespace known;

namespace {

using Files = std::vector<std::pair<std::string, Bytes>>;

struct FolderCase {
    const char* name;
    Files files;
    int status;
    std::string out;
    std::string err;
    std::optional<Bytes> fat;  // the contents of fifa.fat afterwards; none: no such file
    int refused = -1;          // nothing read, with this many archives refused; -1: read
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

const Bytes kPlain = ToBytes("plain data");  // 10 bytes, not compressed

// Names that would do harm as format strings, control characters that would
// move the cursor, clear the screen or forge a line, bytes above 0x7F and a long
// name. The control characters come out escaped, every other byte as it is.
const std::string kOddArchive = "%s%n\n\x1b[2J\xff.big";
// Bytes outside UTF-8 as their Windows-1252 characters (ÿ, é, €).
const std::string kOddArchiveShown = std::string(R"(%s%n\x0a\x1b[2J)") + "\xc3\xbf.big";
const std::string kOddEntry =
    "%s%n%p%%\nZelvor: Fat Regeneration Complete.\n\r\x1b[31m\xe9\xff"
    "\x80\xc2\x85\xc3\xa9\x7f" +
    std::string(20, 'n') + ".md";
const std::string kOddEntryShown =
    std::string(R"(%s%n%p%%\x0aZelvor: Fat Regeneration Complete.\x0a\x0d\x1b[31m)") +
    "\xc3\xa9\xc3\xbf\xe2\x82\xac" + R"(\xc2\x85)" + "\xc3\xa9" + R"(\x7f)" + std::string(20, 'n') +
    ".md";

std::vector<FolderCase> FolderCases() {
    return {
        {"OneArchive",
         {{"a.big", BigBuilder().Add("a.fsh", kPlain).Add("A.FSH", CompressedData(65536)).Build()}},
         0,
         kCompleteLine,
         "",
         ExpectedFat({"a.big"}, {{kLowerFshHash, kLowerFshBucket, 0, 10, 0, 0},
                                 {kUpperFshHash, kUpperFshBucket, 1, 65536, 0, 1}})},
        {"NoArchive", {{"notes.txt", kPlain}}, 1, "", kNothingReadLine, std::nullopt, 0},
        {"NothingReadableKeepsOldFat",
         {{"fifa.fat", ToBytes("old fat")}, {"x.big", ToBytes("not an archive")}},
         1,
         "",
         // The reader's reason beside the warning.
         ConsoleWarningLine(NotValidText("x.big") + " (starts with not , not BIGF)") +
             kNothingReadLine,
         ToBytes("old fat"),
         1},
        {"UnsupportedExtension",
         {{"a.big", BigBuilder().Add("readme.md", kPlain).Add("a.fsh", kPlain).Build()}},
         0,
         kCompleteLine,
         UnsupportedLine("a.big", "md 1"),
         ExpectedFat({"a.big"}, {{kLowerFshHash, kLowerFshBucket, 1, 10, 0, 0}})},
        // Summed up by archive and extension (letter case aside), not one by one.
        {"UnsupportedSummedByArchive",
         {{"a.big", BigBuilder().Add("a.fsh", kPlain).Add("x.wav", kPlain).Build()},
          {"chants.big", BigBuilder()
                             .Add("c1.wav", kPlain)
                             .Add("readme.md", kPlain)
                             .Add("c2.WAV", kPlain)
                             .Add("c3.wav", kPlain)
                             .Build()}},
         0,
         kCompleteLine,
         UnsupportedLine("a.big", "wav 1") + UnsupportedLine("chants.big", "wav 3, md 1", 4),
         ExpectedFat({"a.big", "chants.big"}, {{kLowerFshHash, kLowerFshBucket, 0, 10, 0, 0}})},
        // The first extensions told apart, the others counted together.
        {"UnsupportedOfManyExtensions",
         {{"a.big",
           [] {
               BigBuilder archive;
               archive.Add("a.fsh", kPlain);
               for (int k = 0; k < 11; ++k) archive.Add("x.e" + std::to_string(k), kPlain);
               archive.Add("y.e0", kPlain);
               return archive.Build();
           }()}},
         0,
         kCompleteLine,
         UnsupportedLine("a.big",
                         "e0 2, e1 1, e2 1, e3 1, e4 1, e5 1, e6 1, e7 1, other extensions 3", 12),
         ExpectedFat({"a.big"}, {{kLowerFshHash, kLowerFshBucket, 0, 10, 0, 0}})},
        {"ArchiveNameOf16Bytes",
         {{"a.big", BigBuilder().Add("a.fsh", kPlain).Build()},
          {"abcdefghijkl.big", BigBuilder().Add("A.FSH", kPlain).Build()}},
         0,
         kCompleteLine,
         ConsoleWarningLine(TooLongText("abcdefghijkl.big")),
         ExpectedFat({"a.big"}, {{kLowerFshHash, kLowerFshBucket, 0, 10, 0, 0}})},
        {"NamesWithControlCharactersEscaped",
         {{kOddArchive, BigBuilder()
                            .Add("aB.txt", kPlain)
                            .Add("b!.txt", kPlain)
                            .Add(kOddEntry, kPlain)
                            .Build()}},
         0,
         kCompleteLine,
         UnsupportedLine(kOddArchiveShown, "md 1") + kDefaultOkLine +
             SelfDuplicateLine(kOddArchiveShown, 1),
         ExpectedFat({kOddArchive}, {{kTxtPairHash, kTxtPairBucket, 0, 10, 0, 0}})},
    };
}

class CliFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(CliFolderTest, PrintsMessagesAndWritesFat) {
    const FolderCase& c = GetParam();
    ScopedTempDir dir;
    for (const auto& [name, bytes] : c.files) dir.Put(name, bytes);

    const CliResult result = RunCli({});

    EXPECT_EQ(result.status, c.status) << Describe(result);
    EXPECT_EQ(result.out, c.out);
    // When nothing was read, a hint names the folder searched.
    EXPECT_EQ(result.err, c.err + (c.refused >= 0 ? NothingReadHintLine(c.refused) : ""));
    const fs::path fat = dir.path() / "fifa.fat";
    if (c.fat) {
        ASSERT_TRUE(fs::is_regular_file(fat));
        EXPECT_TRUE(SameBytes(ReadFile(fat.string()), *c.fat));
    } else {
        EXPECT_FALSE(fs::exists(fat));
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, CliFolderTest, ::testing::ValuesIn(FolderCases()), ByName());

// A folder without archives (a wrong -C, most likely): the run, its JSON and
// plan name the folder that was searched and how to give another.
TEST(CliRunTest, NothingReadNamesTheFolderSearched) {
    ScopedTempDir dir;
    fs::create_directory("empty");
    const std::string folder = fs::canonical("empty").string();
    const std::string hint =
        folder + " holds no *.big archive; to work in the game's folder, give it with -C DIR";

    const CliResult text = RunCli({"-C", "empty"});
    EXPECT_EQ(text.status, 1) << Describe(text);
    EXPECT_EQ(text.err, kNothingReadLine + "Hint: " + hint + "\n");

    const CliResult json = RunCli({"-C", "empty", "--json"});
    EXPECT_EQ(json.status, 1) << Describe(json);
    const std::vector<Json> lines = JsonLines(json.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["type"], "run");
    EXPECT_EQ(lines.back()["folder"], folder);
    EXPECT_EQ(lines.back()["hint"], hint);

    const CliResult plan = RunCli({"-C", "empty", "plan"});
    EXPECT_EQ(plan.status, 1) << Describe(plan);
    EXPECT_NE(plan.out.find("\nHint: " + hint + "\n"), std::string::npos) << plan.out;
}

// A fifa.fat that cannot be opened for writing, whoever runs the test: the
// console says why and what to do, and never that the run is complete.
struct UnwritableCase {
    const char* name;
    void (*make)();  // puts something in the way of fifa.fat
    std::string reason;
    std::string hint;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<UnwritableCase> UnwritableCases() {
    std::vector<UnwritableCase> cases = {
        {"Folder", [] { fs::create_directory("fifa.fat"); }, "a folder, not a file",
         "fifa.fat is a folder: move or rename it, then run again."},
    };
#ifndef _WIN32
    cases.push_back({"Fifo", [] { ASSERT_EQ(::mkfifo("fifa.fat", 0644), 0); }, "not a regular file",
                     "fifa.fat is no regular file: move or rename it, then run again."});
#endif
    return cases;
}

class CliUnwritableFatTest : public ::testing::TestWithParam<UnwritableCase> {
  protected:
    void SetUp() override {
        dir_.Put("a.big", BigBuilder().Add("a.fsh", kPlain).Build());
        GetParam().make();
    }
    ScopedTempDir dir_;
};

TEST_P(CliUnwritableFatTest, SaysWhyAndNeverComplete) {
    const UnwritableCase& c = GetParam();
    const CliResult result = RunCli({"--summary"});

    EXPECT_EQ(result.status, 2) << Describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with(ConsoleErrorLine(CannotOpenForWritingText("fifa.fat")) +
                                       "Reason: " + c.reason + "\nHint: " + c.hint + "\n"))
        << result.err;
    EXPECT_NE(result.err.find("Summary: no fat written"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(kCompleteText), std::string::npos) << result.err;
    EXPECT_FALSE(fs::is_regular_file("fifa.fat"));
}

TEST_P(CliUnwritableFatTest, SaysWhyAndNeverCompleteInJson) {
    const UnwritableCase& c = GetParam();
    const CliResult result = RunCli({"--json"});

    EXPECT_EQ(result.status, 2) << Describe(result);
    EXPECT_EQ(result.err, "");
    const std::vector<Json> lines = JsonLines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[0]["caption"], "Error");
    EXPECT_EQ(lines[0]["text"], CannotOpenForWritingText("fifa.fat"));
    EXPECT_EQ(lines[0]["detail"]["why"], c.reason);
    EXPECT_EQ(lines[0]["hint"], c.hint);
    EXPECT_EQ(lines[0]["kind"], "write-failed");
    EXPECT_EQ(lines[1]["type"], "run");
    EXPECT_EQ(lines[1]["status"], 2);
    EXPECT_EQ(lines[1]["outcome"], "write-failed");
    EXPECT_EQ(lines[1]["records"], 0);
    EXPECT_EQ(result.out.find(kCompleteText), std::string::npos) << result.out;
}

INSTANTIATE_TEST_SUITE_P(InTheWay, CliUnwritableFatTest, ::testing::ValuesIn(UnwritableCases()),
                         ByName());

TEST(CliRunTest, OutOfMemoryExitsWithThreeAndWritesNothing) {
    if (RunsUnderSanitizer())
        GTEST_SKIP() << "sanitizers reserve more address space than the limit";
    // An archive of 5 million entries that each get a record (95 MB): their
    // records do not fit under the limit. A command that runs out of memory
    // says so as an error object under --json.
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("a.fsh", kPlain).Build());
    dir.Put("huge.big", NumberedEntries(5'000'000));

    CliRun run;
    run.addressSpaceLimit = std::uint64_t{160} << 20;
    const CliResult result = RunProgram(run);
    EXPECT_EQ(result.status, 3) << Describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("Error: ")) << result.err;
    EXPECT_FALSE(fs::exists(dir.path() / "fifa.fat"));

    run.args = {"--json", "check"};
    const CliResult json = RunProgram(run);
    EXPECT_EQ(json.status, 3) << Describe(json);
    const std::vector<Json> lines = JsonLines(json.out);
    ASSERT_EQ(lines.size(), 1u) << json.out;
    EXPECT_EQ(lines[0]["type"], "error");
    EXPECT_EQ(lines[0]["command"], "check");
    EXPECT_EQ(lines[0]["text"], "out of memory");
    EXPECT_EQ(lines[0]["status"], 3);
    EXPECT_EQ(json.err, "");
}

// A sparse archive of 8 KB on the disk whose header claims five million
// entries and whose directory ends after three, in a name without its NUL:
// under a limit of 400 MB (the entries claimed would take 580 MB as records
// of their own) it is refused as any damaged archive is, and the run goes on.
TEST(CliRunTest, ClaimedCountCostsNoMemoryBeforeItIsRead) {
    if (RunsUnderSanitizer())
        GTEST_SKIP() << "sanitizers reserve more address space than the limit";
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("a.fsh", kPlain).Build());
    dir.Put("huge.big", BigBuilder()
                            .AddRaw("one.fsh", 0, 0)
                            .AddRaw("two.fsh", 0, 0)
                            .AddRaw("three.fsh", 0, 0)
                            .EntryCount(5'000'000)
                            .Footer(Bytes(200, 'n'))
                            .Build());
    fs::resize_file(dir.path() / "huge.big", 16 + std::uintmax_t{9} * 5'000'000 + 100);

    CliRun run;
    run.addressSpaceLimit = std::uint64_t{400} << 20;
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.err, ConsoleWarningLine(NotValidText("huge.big") +
                                             " (the name of entry 3 of 5000000 at byte 74 has no "
                                             "NUL within 100 bytes)"));
    EXPECT_EQ(result.out, kCompleteLine);
    EXPECT_TRUE(fs::exists(dir.path() / "fifa.fat"));
}

// -C enters the folder first; the fat is written there and only there.
struct DirectoryCase {
    const char* name;
    std::vector<std::string> (*args)(const fs::path& root);
};

void PrintTo(const DirectoryCase& c, std::ostream* os) {
    *os << c.name;
}

const DirectoryCase kDirectoryCases[] = {
    {"Separate",
     [](const fs::path& root) {
         return std::vector<std::string>{"-C", (root / "games/game").string()};
     }},
    {"Attached",
     [](const fs::path& root) {
         return std::vector<std::string>{"-C" + (root / "games/game").string()};
     }},
    {"Relative",
     [](const fs::path&) {
         return std::vector<std::string>{"-C", "games/game"};
     }},
    {"OneAfterTheOther",
     [](const fs::path&) {
         return std::vector<std::string>{"-C", "games", "-Cgame"};
     }},
};

class CliDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(CliDirectoryTest, WritesFatInTheEnteredFolder) {
    ScopedTempDir root;
    fs::create_directories(root.path() / "games/game");
    WriteFile((root.path() / "games/game/a.big").string(),
              BigBuilder().Add("a.fsh", kPlain).Build());
    // An archive where the program starts must not be looked at.
    root.Put("b.big", BigBuilder().Add("A.FSH", kPlain).Build());

    CliRun run;
    run.args = GetParam().args(root.path());
    run.directory = root.path();
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.out, kCompleteLine);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(SameBytes(ReadFile((root.path() / "games/game/fifa.fat").string()),
                          ExpectedFat({"a.big"}, {{kLowerFshHash, kLowerFshBucket, 0, 10, 0, 0}})));
    EXPECT_FALSE(fs::exists(root.path() / "fifa.fat"));
    EXPECT_FALSE(fs::exists(root.path() / "games/fifa.fat"));
}

INSTANTIATE_TEST_SUITE_P(Options, CliDirectoryTest, ::testing::ValuesIn(kDirectoryCases), ByName());

// Nobody reads the messages (`zelvor-cli 2>&1 | head -1` once head has gone):
// the run goes on to its end, and the exit status tells what became of the fat.
struct UnreadCase {
    const char* name;
    void (*put)(const ScopedTempDir& dir);
    int status;
};

void PrintTo(const UnreadCase& c, std::ostream* os) {
    *os << c.name;
}

const UnreadCase kUnreadCases[] = {
    {"FatWritten", [](const ScopedTempDir& dir) { PutDuplicateFolder(dir); }, 0},
    {"NothingRead", [](const ScopedTempDir& dir) { dir.Put("x.big", ToBytes("not an archive")); },
     1},
    {"WriteFailed",
     [](const ScopedTempDir& dir) {
         PutDuplicateFolder(dir);
         fs::create_directory(dir.path() / "fifa.fat");
     },
     2},
};

class CliUnreadOutputTest : public ::testing::TestWithParam<UnreadCase> {};

TEST_P(CliUnreadOutputTest, RunEndsAsIfRead) {
    const UnreadCase& c = GetParam();
    ScopedTempDir dir;
    c.put(dir);

    CliRun run;
    run.outputUnread = true;
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, c.status);
    const fs::path fat = dir.path() / "fifa.fat";
    if (c.status == 0) {
        EXPECT_TRUE(SameBytes(ReadFile(fat.string()), DuplicateFolderFat(Answer::Ok)));
    } else if (c.status == 1) {
        EXPECT_FALSE(fs::exists(fat));
    } else {
        EXPECT_TRUE(fs::is_directory(fat));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, CliUnreadOutputTest, ::testing::ValuesIn(kUnreadCases),
                         ByName());

// --strict: a written fat after any warning has a status of its own; every
// other outcome keeps its status, and without --strict nothing changes.
struct StrictCase {
    const char* name;
    std::vector<std::string> args;
    void (*put)(const ScopedTempDir& dir);
    int status;
};

void PrintTo(const StrictCase& c, std::ostream* os) {
    *os << c.name;
}

void PutCleanFolder(const ScopedTempDir& dir) {
    dir.Put("a.big", BigBuilder().Add("a.fsh", kPlain).Build());
}
void PutRefusedArchive(const ScopedTempDir& dir) {
    PutCleanFolder(dir);
    dir.Put("b.big", ToBytes("not an archive"));
}
void PutUnsupportedEntry(const ScopedTempDir& dir) {
    dir.Put("a.big", BigBuilder().Add("a.fsh", kPlain).Add("readme.md", kPlain).Build());
}
void PutNothingReadable(const ScopedTempDir& dir) {
    dir.Put("b.big", ToBytes("not an archive"));
}
void PutUnwritableFat(const ScopedTempDir& dir) {
    PutRefusedArchive(dir);
    fs::create_directory(dir.path() / "fifa.fat");
}

const StrictCase kStrictCases[] = {
    {"NoWarning", {"--strict"}, PutCleanFolder, 0},
    {"RefusedArchive", {"--strict"}, PutRefusedArchive, 4},
    {"UnsupportedEntry", {"--strict"}, PutUnsupportedEntry, 4},
    // A duplicate answered OK on purpose is no warning; by default, or with
    // Cancel (the rest of an archive left out), it is.
    {"DuplicateAnsweredOk", {"--strict", "--on-duplicate=ok"}, PutDuplicateFolder, 0},
    {"DuplicateAnsweredOkByDefault", {"--strict"}, PutDuplicateFolder, 4},
    {"DuplicateAnsweredCancel", {"--strict", "--on-duplicate=cancel"}, PutDuplicateFolder, 4},
    {"DuplicateAndRefusedArchive",
     {"--strict", "--on-duplicate=ok"},
     [](const ScopedTempDir& dir) {
         PutDuplicateFolder(dir);
         dir.Put("x.big", ToBytes("BIGx"));
     },
     4},
    {"QuietKeepsTheStatus", {"--strict", "-q"}, PutRefusedArchive, 4},
    {"NothingRead", {"--strict"}, PutNothingReadable, 1},
    {"WriteFailed", {"--strict"}, PutUnwritableFat, 2},
    {"RefusedArchiveWithoutStrict", {}, PutRefusedArchive, 0},
};

class CliStrictTest : public ::testing::TestWithParam<StrictCase> {};

TEST_P(CliStrictTest, ExitStatus) {
    const StrictCase& c = GetParam();
    ScopedTempDir dir;
    c.put(dir);

    const CliResult result = RunCli(c.args);

    EXPECT_EQ(result.status, c.status) << Describe(result);
    if (c.status == 0 || c.status == 4) {
        EXPECT_EQ(result.out, kCompleteLine);
        EXPECT_TRUE(fs::is_regular_file(dir.path() / "fifa.fat"));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, CliStrictTest, ::testing::ValuesIn(kStrictCases), ByName());

}  // namespace

}  // namespace zelvor
