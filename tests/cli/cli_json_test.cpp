// --json: the plain run's messages and the commands' results as JSON lines,
// with names of any bytes given exactly and never as raw control bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_json.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// An archive name with a format directive, an escape sequence and a byte that
// is not UTF-8; an entry name with a terminal title sequence, valid UTF-8 and
// a stray byte; a second entry that is valid UTF-8 with a control character.
const std::string kOddArchive = "%s\x1b[2J\xff.big";
const std::string kOddEntry =
    "\x1b]0;t\x07"
    "caf\xc3\xa9\xfe.fsh";
const std::string kControlEntry = "tab\there\xc3\xa9.fsh";

void PutOddFolder(const ScopedTempDir& dir) {
    dir.Put(kOddArchive, BigBuilder().Add(kOddEntry).Add(kControlEntry).Add(kOddEntry).Build());
}

bool HasControlBytes(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
    }
    return false;
}

TEST(CliJsonNamesTest, AreExactAndSafeInEveryCommand) {
    ScopedTempDir dir;
    PutOddFolder(dir);

    const CliResult plan = RunCli({"--json", "plan"});
    ASSERT_EQ(plan.status, 0) << Describe(plan);
    const std::vector<Json> planLines = JsonLines(plan.out);
    const Json archive = OfType(planLines, "archive").at(0);
    EXPECT_EQ(BytesOf(archive, "name"), kOddArchive);
    EXPECT_EQ(archive["name_hex"], "25731b5b324aff2e626967");
    // The string itself is the name with the Windows-1252 character (ÿ) of the
    // byte that is not UTF-8, as the game reads it.
    EXPECT_EQ(archive["name"], "%s\x1b[2J\xc3\xbf.big");
    const Json duplicate = OfType(planLines, "duplicate").at(0);
    EXPECT_EQ(BytesOf(duplicate, "name"), kOddEntry);

    ASSERT_EQ(RunCli({}).status, 0);
    const std::vector<Json> list = JsonLines(RunCli({"--json", "list"}).out);
    EXPECT_EQ(BytesOf(OfType(list, "slot").at(0), "name"), kOddArchive);
    const std::vector<Json> records = OfType(list, "record");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(BytesOf(records[0], "entry_name"), kOddEntry);
    EXPECT_EQ(records[1]["entry_name"], kControlEntry);  // valid UTF-8: no hex twin
    EXPECT_FALSE(records[1].contains("entry_name_hex"));

    const std::vector<Json> which = JsonLines(RunCli({"--json", "which", kOddEntry}).out);
    EXPECT_EQ(BytesOf(which.at(0), "name"), kOddEntry);
    EXPECT_EQ(BytesOf(which.at(0)["record"], "archive"), kOddArchive);

    // Text output shows the same names with their control bytes escaped.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"plan"}, {"list"}, {"which", kOddEntry}, {"check"}}) {
        const CliResult text = RunCli(args);
        EXPECT_FALSE(HasControlBytes(text.out + text.err)) << args[0] << ": " << text.out;
    }
    EXPECT_NE(RunCli({"list"}).out.find("\\x1b]0;t\\x07caf\xc3\xa9\xc3\xbe.fsh"),
              std::string::npos);
}

TEST(CliJsonNamesTest, ListLaysOutEachRecordAsTheJsonLibraryWritesIt) {
    // Names copied whole and names escaped, in records of every state: each
    // line is the JSON library's own layout of what it holds.
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder()
                         .Add("data/plain.fsh")
                         .Add(kOddEntry)
                         .Add(kControlEntry)
                         .Add("quote\" and \\.o", CompressedData(300))
                         .Add("latin\xe9.fsh")
                         .Build());
    dir.Put("b.big", BigBuilder().Add("gone.fsh").Add("other.fsh").Build());
    ASSERT_EQ(RunCli({}).status, 0);
    dir.Put("b.big", BigBuilder().Add("renamed.fsh").Build());  // other keys, no such entry
    const CliResult list = RunCli({"--json", "list"});
    ASSERT_EQ(list.status, 0) << Describe(list);
    std::istringstream lines(list.out);
    std::string line;
    int records = 0;
    while (std::getline(lines, line)) {
        // In the order of the line's fields.
        const auto parsed = nlohmann::ordered_json::parse(line, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << line;
        EXPECT_EQ(parsed.dump(-1, ' ', true), line);
        records += parsed["type"] == "record" ? 1 : 0;
    }
    EXPECT_EQ(records, 7);
}

// Each byte outside a valid UTF-8 sequence stands for its Windows-1252
// character (a sequence cut short too); the hex twin holds the bytes.
TEST(CliJsonNamesTest, ShowWindows1252WhereTheBytesAreNotUtf8) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    ASSERT_EQ(RunCli({}).status, 0);
    struct Case {
        std::string name, shown, hex;
    };
    for (const Case& c : {Case{"a\xe2\x82z", "a\xc3\xa2\xe2\x80\x9az", "61e2827a"},  // â‚
                          Case{"\x80\x80", "\xe2\x82\xac\xe2\x82\xac", "8080"},      // €€
                          Case{"\x81", "\xc2\x81", "81"},  // undefined: U+0081
                          Case{"\xe9t\xe9", "\xc3\xa9t\xc3\xa9", "e974e9"}}) {
        const std::vector<Json> which = JsonLines(RunCli({"--json", "which", c.name}).out);
        ASSERT_EQ(which.size(), 1u) << c.hex;
        EXPECT_EQ(which[0]["name"], c.shown) << c.hex;
        EXPECT_EQ(which[0]["name_hex"], c.hex);
    }
}

// which's record is the record line of list, key for key and value for value.
TEST(CliJsonRecordTest, WhichGivesTheRecordAsListDoes) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Add("data/y.loc").Build());
    ASSERT_EQ(RunCli({}).status, 0);
    const std::vector<Json> records = OfType(JsonLines(RunCli({"--json", "list"}).out), "record");
    ASSERT_EQ(records.size(), 2u);
    for (const Json& listed : records) {
        const std::vector<Json> which =
            JsonLines(RunCli({"--json", "which", listed["entry_name"].get<std::string>()}).out);
        ASSERT_EQ(which.size(), 1u);
        EXPECT_EQ(which[0]["record"], listed);
    }
}

TEST(CliJsonRunTest, GivesEveryMessageAndTheExitStatus) {
    ScopedTempDir dir;
    PutDuplicateFolder(dir);
    dir.Put("x.big", ToBytes("BIGx"));

    const CliResult result = RunCli({"--json"});
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.err, "");
    const std::vector<Json> lines = JsonLines(result.out);
    const std::vector<Json> messages = OfType(lines, "message");
    ASSERT_EQ(messages.size(), 3u) << result.out;
    EXPECT_EQ(messages[0]["caption"], "Warning");
    EXPECT_EQ(messages[0]["text"], DuplicateText("b!.txt", "b.big"));
    EXPECT_EQ(messages[0]["icon"], "warning");
    EXPECT_EQ(messages[0]["buttons"], "ok-cancel");
    EXPECT_EQ(messages[0]["answer"], "ok");
    // What each message is about, in the fields that plan gives.
    EXPECT_EQ(messages[0]["kind"], "duplicate");
    EXPECT_EQ(messages[0]["archive"], "b.big");
    EXPECT_EQ(messages[0]["slot"], 1);
    EXPECT_EQ(messages[0]["entry"], 1);
    EXPECT_EQ(messages[0]["name"], "b!.txt");
    EXPECT_EQ(messages[1]["text"], NotValidText("x.big"));
    EXPECT_EQ(messages[1]["buttons"], "ok");
    EXPECT_EQ(messages[1]["kind"], "refused");
    EXPECT_EQ(messages[1]["archive"], "x.big");
    EXPECT_EQ(messages[1]["reason"], NotValidText("x.big"));
    EXPECT_EQ(messages[2]["caption"], "Zelvor");
    EXPECT_EQ(messages[2]["icon"], "information");
    EXPECT_EQ(messages[2]["text"], kCompleteText);
    EXPECT_EQ(messages[2]["kind"], "complete");
    // The counts of the summary, and the duplicates by pair of archives.
    EXPECT_EQ(lines.back(), Json::parse(R"({"type":"run","status":0,"outcome":"fat-written",
        "archives":2,"records":3,"refused":1,"left_out":0,"duplicates":1,
        "duplicates_accepted":0,"unsupported":0,"entries_skipped":0,"warnings":2,
        "duplicate_pairs":[{"archive":"b.big","slot":1,"kept_by":"a.big","kept_slot":0,
        "count":1}]})"));
    EXPECT_TRUE(SameBytes(ReadFile("fifa.fat"), DuplicateFolderFat(Answer::Ok)));

    const CliResult cancel = RunCli({"--json", "--on-duplicate=cancel"});
    EXPECT_EQ(OfType(JsonLines(cancel.out), "message").at(0)["answer"], "cancel");
    EXPECT_EQ(JsonLines(cancel.out).back()["entries_skipped"], 1);
    EXPECT_TRUE(SameBytes(ReadFile("fifa.fat"), DuplicateFolderFat(Answer::Cancel)));

    const CliResult strict = RunCli({"--json", "--strict"});
    EXPECT_EQ(strict.status, 4);
    EXPECT_EQ(JsonLines(strict.out).back()["status"], 4);
    // The duplicate accepted on purpose: the refused archive alone makes it 4.
    const CliResult accepted = RunCli({"--json", "--strict", "--on-duplicate=ok"});
    EXPECT_EQ(accepted.status, 4);
    EXPECT_EQ(JsonLines(accepted.out).back()["duplicates_accepted"], 1);
    fs::remove("x.big");
    EXPECT_EQ(RunCli({"--json", "--strict", "--on-duplicate=ok"}).status, 0);
}

// The messages that no archive or entry is the subject of get their kind from
// where the run is: past the 99th archive, a capacity warning.
TEST(CliJsonRunTest, GivesTheKindOfEveryMessage) {
    ScopedTempDir dir;
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "a%03d.big", i);
        dir.Put(name, i == 0 ? BigBuilder().Add("a.fsh").Add("readme.md").Build()
                             : BigBuilder().Add("a.fsh").Build());
    }

    const CliResult result = RunCli({"--json"});
    EXPECT_EQ(result.status, 0) << Describe(result);
    const std::vector<Json> lines = JsonLines(result.out);
    const std::vector<Json> messages = OfType(lines, "message");
    // readme.md, 98 duplicates of a.fsh, the capacity, the closing message.
    ASSERT_EQ(messages.size(), 101u) << result.out;
    EXPECT_EQ(messages[0]["kind"], "unsupported");
    EXPECT_EQ(messages[0]["archive"], "a000.big");
    EXPECT_EQ(messages[0]["slot"], 0);
    EXPECT_EQ(messages[0]["entry"], 1);
    EXPECT_EQ(messages[0]["name"], "readme.md");
    EXPECT_EQ(messages[0]["reason"], messages[0]["text"]);
    for (std::size_t i = 1; i <= 98; ++i) EXPECT_EQ(messages[i]["kind"], "duplicate") << i;
    EXPECT_EQ(messages[98]["archive"], "a098.big");
    EXPECT_EQ(messages[99]["kind"], "capacity");
    EXPECT_EQ(messages[99]["text"], kCapacityText);
    EXPECT_FALSE(messages[99].contains("archive"));
    EXPECT_EQ(messages[100]["kind"], "complete");
    const Json& run = lines.back();
    EXPECT_EQ(run["archives"], 99);
    EXPECT_EQ(run["left_out"], 1);
    EXPECT_EQ(run["duplicates"], 98);
    EXPECT_EQ(run["unsupported"], 1);
    EXPECT_EQ(run["records"], 1);
    EXPECT_EQ(run["duplicate_pairs"].size(), 98u);
    EXPECT_EQ(run["duplicate_pairs"][97],
              Json::parse(R"({"archive":"a098.big","slot":98,"kept_by":"a000.big","kept_slot":0,
                              "count":1})"));
}

TEST(CliJsonRunTest, KeepsTheExitStatusOfAFailedRun) {
    ScopedTempDir dir;
    const CliResult nothing = RunCli({"--json"});
    EXPECT_EQ(nothing.status, 1);
    const std::vector<Json> lines = JsonLines(nothing.out);
    EXPECT_EQ(OfType(lines, "message").at(0)["caption"], "Error");
    EXPECT_EQ(OfType(lines, "message").at(0)["kind"], "nothing-read");
    EXPECT_EQ(lines.back()["status"], 1);
    EXPECT_EQ(lines.back()["outcome"], "nothing-read");

    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    fs::create_directory("fifa.fat");
    const CliResult unwritable = RunCli({"--json"});
    EXPECT_EQ(unwritable.status, 2);
    const std::vector<Json> failed = JsonLines(unwritable.out);
    EXPECT_EQ(failed.back()["status"], 2);
    EXPECT_EQ(failed.back()["outcome"], "write-failed");
    EXPECT_EQ(failed.back()["records"], 0);  // none written
    const std::vector<Json> messages = OfType(failed, "message");
    // No closing message: the run is not complete.
    ASSERT_EQ(messages.size(), 1u) << unwritable.out;
    EXPECT_EQ(messages[0]["kind"], "write-failed");
    EXPECT_EQ(messages[0]["reason"], messages[0]["text"]);
}

}  // namespace

}  // namespace zelvor
