// The commands plan, check, list, which and inspect, end to end over small folders, in
// text and as JSON parsed back; plan and check against what a run then writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_json.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/damaged_archives.h"
#include "tests/support/fat_image.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// a.big, b.big and c.big all hold x.fsh (a.big keeps it); b.big's b!.txt has
// the keys of a.big's aB.txt; a.big holds an unsupported readme.md; d.big is
// no archive and the last name is too long.
void PutSeveral(const ScopedTempDir& dir) {
    dir.Put("a.big",
            BigBuilder().Add("aB.txt").Add("x.fsh", CompressedData(99)).Add("readme.md").Build());
    dir.Put("b.big", BigBuilder().Add("x.fsh").Add("b!.txt").Add("y.fsh").Build());
    dir.Put("c.big", BigBuilder().Add("x.fsh").Add("z.fsh").Build());
    dir.Put("d.big", ToBytes("BIGG and more"));
    dir.Put("a_name_far_too_long.big", BigBuilder().Add("w.fsh").Build());
}

CliResult Cli(Strings args) {
    return RunCli(std::move(args));
}

std::vector<Json> JsonOf(Strings args, int status) {
    args.insert(args.begin(), "--json");
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, status) << Describe(result);
    EXPECT_EQ(result.err, "");
    return JsonLines(result.out);
}

Strings Names(const std::vector<Json>& objects, const std::string& key = "name") {
    Strings names;
    for (const Json& object : objects) names.push_back(BytesOf(object, key));
    return names;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CliPlanTest, TellsOrderRefusalsAndWhoKeepsEachName) {
    ScopedTempDir dir;
    PutSeveral(dir);
    const std::vector<Json> plan = JsonOf({"plan"}, 0);

    const std::vector<Json> archives = OfType(plan, "archive");
    EXPECT_EQ(Names(archives), (Strings{"a.big", "b.big", "c.big"}));
    ASSERT_EQ(archives.size(), 3u);
    EXPECT_EQ(archives[0]["slot"], 0);
    EXPECT_EQ(archives[0]["entries"], 3);
    EXPECT_EQ(archives[2]["slot"], 2);

    const std::vector<Json> refused = OfType(plan, "refused");
    EXPECT_EQ(Names(refused), (Strings{"a_name_far_too_long.big", "d.big"}));
    EXPECT_TRUE(Contains(refused.at(0)["reason"], "larger than 15 characters"));
    EXPECT_EQ(refused.at(1)["reason"], NotValidText("d.big"));
    // Beside the run's text, the reader's detail; none for a refusal by name.
    EXPECT_FALSE(refused.at(0).contains("detail"));
    EXPECT_EQ(refused.at(1)["detail"],
              Json::parse(R"({"why":"starts with BIGG, not BIGF","offset":0,"expected":"BIGF",)"
                          R"("found":"BIGG"})"));

    const std::vector<Json> duplicates = OfType(plan, "duplicate");
    ASSERT_EQ(duplicates.size(), 2u);
    EXPECT_EQ(duplicates[0]["name"], "x.fsh");
    EXPECT_EQ(duplicates[0]["kept"]["archive"], "a.big");
    EXPECT_EQ(duplicates[0]["kept"]["entry"], 1);
    EXPECT_EQ(Names(duplicates[0]["refused"], "archive"), (Strings{"b.big", "c.big"}));
    EXPECT_EQ(duplicates[1]["name"], "aB.txt");
    EXPECT_EQ(duplicates[1]["refused"][0]["name"], "b!.txt");

    EXPECT_EQ(Names(OfType(plan, "unsupported")), Strings{"readme.md"});
    const std::vector<Json> summary = OfType(plan, "plan");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0]["records"], 4);
    EXPECT_FALSE(fs::exists("fifa.fat"));

    const CliResult text = Cli({"plan"});
    EXPECT_EQ(text.status, 0) << Describe(text);
    EXPECT_TRUE(Contains(text.out,
                         "x.fsh: from a.big (entry 1); not from b.big (entry 0), "
                         "c.big (entry 0)\n"))
        << text.out;
    EXPECT_TRUE(Contains(text.out,
                         "aB.txt: from a.big (entry 0); not from b.big (entry 1, as "
                         "b!.txt)\n"))
        << text.out;
    EXPECT_TRUE(
        Contains(text.out, "  d.big: " + NotValidText("d.big") + " (starts with BIGG, not BIGF)\n"))
        << text.out;
    EXPECT_TRUE(Contains(text.out, "A run would write fifa.fat with 3 archives and 4 records.\n"));
    // The sums by pair come before the names, as a run tells them.
    EXPECT_TRUE(Contains(text.out,
                         "Duplicates, by pair of archives:\n"
                         "  a.big overrides 1 name of c.big\n"
                         "  b.big loses 2 names to a.big\n"
                         "  b.big loses 2 of its 3 names; renamed 0b.big it would win\n"
                         "Names held more than once"))
        << text.out;
    EXPECT_FALSE(fs::exists("fifa.fat"));
}

// What plan says is what a run then writes, and check then finds it current.
class CliPlanAgreesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CliPlanAgreesTest, WithTheFatARunWrites) {
    ScopedTempDir dir;
    PutSeveral(dir);
    const std::string answer = std::string("--on-duplicate=") + GetParam();
    const std::vector<Json> plan = JsonOf({"plan", answer}, 0);
    const CliResult run = Cli({answer});
    ASSERT_EQ(run.status, 0) << Describe(run);

    const std::vector<Json> list = JsonOf({"list"}, 0);
    EXPECT_EQ(Names(OfType(list, "slot")), Names(OfType(plan, "archive")));
    EXPECT_EQ(OfType(list, "record").size(), OfType(plan, "plan").at(0)["records"]);
    for (const Json& record : OfType(list, "record")) EXPECT_EQ(record["entry_state"], "matches");
    EXPECT_EQ(OfType(JsonOf({"check", answer}, 0), "check").at(0)["state"], "up-to-date");

    const bool cancel = std::string(GetParam()) == "cancel";
    const std::vector<Json> cut = OfType(plan, "cut-short");
    EXPECT_EQ(Names(cut, "archive"), cancel ? (Strings{"b.big", "c.big"}) : Strings{});
    if (cancel) {
        EXPECT_EQ(cut[0]["entries_left_out"], 2);
        // The other answer would write another fat.
        EXPECT_EQ(Cli({"check", "--on-duplicate=ok"}).status, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CliPlanAgreesTest, ::testing::Values("ok", "cancel"));

#ifndef _WIN32
// Names beyond ASCII: the counts stand in one column as a terminal shows the
// names (é is two bytes, one column); a name that is not UTF-8 and a slot,
// which holds a name in Windows-1252, are shown as the characters their bytes
// stand for, and the slot's bytes are not shown again where they read alike.
TEST(CliPlanTest, AlignsNamesByWhatIsShown) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    dir.Put("caf\xe9.big", BigBuilder().Add("c.fsh").Build());  // no UTF-8: Windows-1252
    dir.Put(
        "stad\xc3\xa9_kits1.big",
        BigBuilder().Add("s1.fsh").Add("s2.fsh").Add("s3.fsh").Add("s4.fsh").Add("s5.fsh").Build());
    dir.Put("\xc3\x89T\xc3\x89.big", BigBuilder().Add("e.fsh").Build());
    const CliResult plan = Cli({"plan"});
    EXPECT_EQ(plan.status, 0) << Describe(plan);
    EXPECT_TRUE(Contains(plan.out,
                         "Archives, in the order a run reads them:\n"
                         "  slot 0  a.big           1 entry\n"
                         "  slot 1  caf\xc3\xa9.big        1 entry\n"
                         "  slot 2  stad\xc3\xa9_kits1.big 5 entries\n"
                         "  slot 3  \xc3\x89T\xc3\x89.big         1 entry\n"))
        << plan.out;
    // The slot's bytes stay exact in JSON.
    const std::vector<Json> archives = OfType(JsonOf({"plan"}, 0), "archive");
    ASSERT_EQ(archives.size(), 4u);
    EXPECT_EQ(archives[2]["slot_name_hex"], "73746164e95f6b697473312e626967");

    // list and which show the slots alike, list in its columns too.
    ASSERT_EQ(Cli({}).status, 0);
    const CliResult list = Cli({"list"});
    for (const std::string part :
         {"  slot 1  caf\xc3\xa9.big\n", "  slot 2  stad\xc3\xa9_kits1.big\n",
          " a.big               0       10 no         a.fsh\n",
          " stad\xc3\xa9_kits1.big     0       10 no         s1.fsh\n"}) {
        EXPECT_TRUE(Contains(list.out, part)) << part << "\n" << list.out;
    }
    EXPECT_TRUE(
        Contains(Cli({"which", "s1.fsh"}).out, "record 2: stad\xc3\xa9_kits1.big, entry 0"));
    // The archive by its name in the folder, in another letter case too.
    EXPECT_EQ(OfType(JsonOf({"list", "--archive=STAD\xc3\xa9_kits1.big"}, 0), "record").size(), 5u);
    // Letters beyond ASCII fold as the game folds them: É is é.
    EXPECT_EQ(OfType(JsonOf({"list", "--archive=STAD\xc3\x89_KITS1.BIG"}, 0), "record").size(), 5u);
    EXPECT_EQ(OfType(JsonOf({"list", "--archive=caf\xc3\x89.big"}, 0), "record").size(), 1u);
    EXPECT_EQ(OfType(JsonOf({"list", "--name=s[1-3].fsh", "--archive=2"}, 0), "record").size(), 3u);
}
#endif

struct CheckCase {
    const char* name;
    std::function<void(const ScopedTempDir&)> change;  // after a run over PutSeveral
    int status;
    std::string state;
    std::vector<std::string> textLines;  // lines the text account must hold
};

class CliCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CliCheckTest, SaysWhatDiffers) {
    ScopedTempDir dir;
    PutSeveral(dir);
    ASSERT_EQ(Cli({}).status, 0);
    GetParam().change(dir);
    const Bytes fatBefore = fs::is_regular_file("fifa.fat") ? ReadFile("fifa.fat") : Bytes{};

    const CliResult text = Cli({"check"});
    EXPECT_EQ(text.status, GetParam().status) << Describe(text);
    for (const std::string& line : GetParam().textLines) {
        EXPECT_TRUE(Contains(text.out + text.err, line)) << line << "\n" << Describe(text);
    }
    const CliResult json = Cli({"--json", "check"});
    EXPECT_EQ(json.status, GetParam().status);
    const std::vector<Json> lines = JsonLines(json.out);
    ASSERT_EQ(lines.size(), 1u) << json.out;
    if (GetParam().state == "error") {
        EXPECT_EQ(lines[0]["type"], "error");
        EXPECT_EQ(lines[0]["command"], "check");
    } else {
        EXPECT_EQ(lines[0]["state"], GetParam().state);
    }
    if (fs::is_regular_file("fifa.fat")) {
        EXPECT_EQ(ReadFile("fifa.fat"), fatBefore);
    }
}

const Bytes kZ2 = BigBuilder().Add("x.fsh").Add("z.fsh", CompressedData(5)).Build();

INSTANTIATE_TEST_SUITE_P(
    Folders, CliCheckTest,
    ::testing::Values(
        CheckCase{"UpToDate",
                  [](const ScopedTempDir&) {},
                  0,
                  "up-to-date",
                  {"fifa.fat is up to date: a run would write it as it is.\n"}},
        CheckCase{
            "ArchiveAdded",
            [](const ScopedTempDir& d) { d.Put("e.big", BigBuilder().Add("w.fsh").Build()); },
            5,
            "stale",
            {"fifa.fat is stale", "  slot 3: e.big added\n",
             "  records: 1 added, 0 removed, 0 changed\n", "    added: w.fsh (e.big, entry 0)\n"}},
        CheckCase{"ArchiveRemoved",
                  [](const ScopedTempDir&) { fs::remove("c.big"); },
                  5,
                  "stale",
                  // The name of z.fsh's record is gone with its archive: its hash stands in.
                  {"  slot 2: c.big removed\n", "  records: 0 added, 1 removed, 0 changed\n",
                   "    removed: 0x"}},
        CheckCase{
            "ArchiveRenamed",
            [](const ScopedTempDir&) { fs::rename("c.big", "cc.big"); },
            5,
            "stale",
            {"  slot 2: c.big renamed to cc.big\n", "  records: 0 added, 0 removed, 1 changed\n",
             "    changed: z.fsh (cc.big, entry 1: from c.big)\n"}},
        CheckCase{
            "EntryChanged",
            [](const ScopedTempDir& d) { d.Put("c.big", kZ2); },
            5,
            "stale",
            {"  records: 0 added, 0 removed, 1 changed\n",
             "    changed: z.fsh (c.big, entry 1: unpacked 10 -> 5, compressed no -> yes)\n"}},
        CheckCase{"FirstArchiveRemoved",
                  [](const ScopedTempDir&) { fs::remove("a.big"); },
                  5,
                  "stale",
                  // The records that only moved with their archive are counted apart, and
                  // each record noted has a line of its own.
                  {"  slot 0: a.big removed\n",
                   "  2 archives moved one slot earlier: b.big to c.big\n    slots 1-2, now 0-1\n",
                   "  records: 0 added, 0 removed, 2 changed\n",
                   "    2 records moved with their archives\n", "    2 names now come from b.big\n",
                   "    changed: x.fsh (b.big, entry 0: from a.big, entry 1 -> 0, unpacked 99 -> "
                   "10, compressed yes -> no)\n"
                   "             b!.txt (b.big, entry 1: from a.big, entry 0 -> 1)\n"}},
        CheckCase{
            "ModAddedFirst",
            [](const ScopedTempDir& d) { d.Put("!m.big", BigBuilder().Add("w.fsh").Build()); },
            5,
            "stale",
            {"  slot 0: !m.big added\n",
             "  3 archives moved one slot later: a.big to c.big\n    slots 0-2, now 1-3\n"}},
        CheckCase{"FatOfAnotherFolder",
                  [](const ScopedTempDir& d) {
                      d.Put("fifa.fat",
                            ExpectedFat({"other.big"}, {{known::kLowerFshHash,
                                                         known::kLowerFshBucket, 0, 10, 0, 0}}));
                  },
                  5,
                  "stale",
                  {"  slot 0: other.big renamed to a.big\n", "  slot 1: b.big added\n",
                   "  records: 4 added, 1 removed, 0 changed\n"}},
        CheckCase{"DamagedFat",
                  [](const ScopedTempDir& d) {
                      Bytes fat = ReadFile("fifa.fat");
                      fat.pop_back();
                      d.Put("fifa.fat", fat);
                  },
                  6,
                  "error",
                  {"zelvor-cli: check: fifa.fat is not a fat file: it says 4 records, which take "
                   "1692 bytes, but it is 1691 bytes long\n"}},
        // Laid out right up to a record: refused as list refuses it.
        CheckCase{"DamagedRecord",
                  [](const ScopedTempDir& d) {
                      Bytes fat = ReadFile("fifa.fat");
                      fat[fat_image::RecordAt(1) + 4 + 1] = 0x01;  // bucket 256 and more
                      d.Put("fifa.fat", fat);
                  },
                  6,
                  "error",
                  {"zelvor-cli: check: fifa.fat is not a fat file: record 1 has bucket "}},
        CheckCase{"NoFat",
                  [](const ScopedTempDir&) { fs::remove("fifa.fat"); },
                  6,
                  "error",
                  {"zelvor-cli: check: " + CannotOpenText("fifa.fat") + " (" +
                   std::strerror(ENOENT) + ")\n"}},
        CheckCase{"FatIsAFolder",
                  [](const ScopedTempDir&) {
                      fs::remove("fifa.fat");
                      fs::create_directory("fifa.fat");
                  },
                  6,
                  "error",
                  {CannotOpenText("fifa.fat") + " (a folder, not a file)"}},
        CheckCase{"NothingToRead",
                  [](const ScopedTempDir&) {
                      for (const char* name : {"a.big", "b.big", "c.big"}) fs::remove(name);
                  },
                  1,
                  "nothing-read",
                  {"No archive can be read: a run would write no fifa.fat.\n"}}),
    [](const auto& param) { return std::string(param.param.name); });

// The JSON account: the archives added, removed and moved beside the slots
// that changed, and the fields of each record changed that differ.
TEST(CliCheckTest, JsonTellsArchivesMovedAndFieldsChanged) {
    ScopedTempDir dir;
    PutSeveral(dir);
    ASSERT_EQ(Cli({}).status, 0);
    dir.Put("!m.big", BigBuilder().Add("w.fsh").Build());
    dir.Put("c.big", kZ2);
    const std::vector<Json> lines = JsonOf({"check"}, 5);
    ASSERT_EQ(lines.size(), 1u);
    const Json& check = lines[0];
    EXPECT_EQ(check["slots"].size(), 4u);  // every slot names another archive now
    ASSERT_EQ(check["archives_added"].size(), 1u);
    EXPECT_EQ(check["archives_added"][0]["name"], "!m.big");
    EXPECT_EQ(check["archives_added"][0]["slot"], 0);
    EXPECT_EQ(check["archives_removed"].size(), 0u);
    ASSERT_EQ(check["archives_moved"].size(), 3u);
    EXPECT_EQ(check["archives_moved"][2]["name"], "c.big");
    EXPECT_EQ(check["archives_moved"][2]["was_slot"], 2);
    EXPECT_EQ(check["archives_moved"][2]["now_slot"], 3);
    EXPECT_EQ(check["records_changed"], 4);
    EXPECT_EQ(check["records_moved_with_archives"], 3);  // all but z.fsh
    // Slot 0 is told by what its archives did, as the text tells it.
    EXPECT_EQ(check["slots"][0]["change"], "added");
    const Json* z = nullptr;
    for (const Json& note : check["first_changed"]) {
        if (note.contains("name") && note["name"] == "z.fsh") z = &note;
    }
    ASSERT_NE(z, nullptr) << check.dump();
    EXPECT_EQ((*z)["fields"], Json::parse(R"([{"field":"slot","was":2,"now":3},
        {"field":"unpacked_size","was":10,"now":5},{"field":"compressed","was":false,"now":true}])"));
}

// A mod renamed to sort first: the records that only moved with their
// archives are counted apart from the names that now come from the mod, in
// lines that fit a terminal.
TEST(CliCheckTest, RenamedModIsToldApartFromRecordsThatMoved) {
    ScopedTempDir dir;
    BigBuilder base, more;
    for (int k = 0; k < 30; ++k) base.Add("data/base/f" + std::to_string(k) + ".fsh");
    for (int k = 0; k < 20; ++k) more.Add("data/more/f" + std::to_string(k) + ".fsh");
    dir.Put("data.big", base.Build());
    dir.Put("more.big", more.Build());
    dir.Put("zmod.big",
            BigBuilder().Add("data/base/f0.fsh").Add("data/base/f1.fsh").Add("mod.fsh").Build());
    ASSERT_EQ(Cli({}).status, 0);
    fs::rename("zmod.big", "!zmod.big");

    const CliResult text = Cli({"check"});
    EXPECT_EQ(text.status, 5) << Describe(text);
    for (const std::string line :
         {"  slot 0: !zmod.big added\n", "  slot 2: zmod.big removed\n",
          "  records: 0 added, 0 removed, 3 changed\n",
          "    48 records moved with their archives\n", "    3 names now come from !zmod.big\n",
          "    changed: data/base/f0.fsh (!zmod.big, entry 0: from data.big)\n"}) {
        EXPECT_TRUE(Contains(text.out, line)) << line << text.out;
    }
    for (std::size_t at = 0, end; (end = text.out.find('\n', at)) != std::string::npos;
         at = end + 1) {
        EXPECT_LE(end - at, 80u) << text.out.substr(at, end - at);
    }
    const Json check = JsonOf({"check"}, 5).at(0);
    EXPECT_EQ(check["records_changed"], 51);
    EXPECT_EQ(check["records_moved_with_archives"], 48);
    EXPECT_EQ(check["names_now_from"],
              Json::parse(R"([{"slot":0,"archive":"!zmod.big","records":3}])"));
}

TEST(CliListTest, PutsNamesToRecordsWhereTheArchivesStillMatch) {
    ScopedTempDir dir;
    PutSeveral(dir);
    ASSERT_EQ(Cli({}).status, 0);
    const CliResult fresh = Cli({"list"});
    EXPECT_EQ(fresh.status, 0) << Describe(fresh);
    EXPECT_TRUE(Contains(fresh.out, "fifa.fat: 1692 bytes, 3 archive slots named, 4 records\n"))
        << fresh.out;
    EXPECT_TRUE(Contains(fresh.out, "  slot 1  b.big\n")) << fresh.out;
    EXPECT_TRUE(Contains(
        fresh.out, "  96 slots unused (each named \"zelvor\" in the fat, a name no archive has)\n"))
        << fresh.out;
    EXPECT_TRUE(Contains(fresh.out, " a.big               1       99 yes        x.fsh\n"))
        << fresh.out;

    // a.big loses its entry 1, b.big goes, c.big's entry 1 gets another name.
    dir.Put("a.big", BigBuilder().Add("aB.txt").Build());
    fs::remove("b.big");
    dir.Put("c.big", BigBuilder().Add("x.fsh").Add("q.fsh").Build());
    const std::vector<Json> list = JsonOf({"list"}, 0);
    const std::vector<Json> records = OfType(list, "record");
    ASSERT_EQ(records.size(), 4u);
    const Strings states = {records[0]["entry_state"], records[1]["entry_state"],
                            records[2]["entry_state"], records[3]["entry_state"]};
    EXPECT_EQ(states, (Strings{"matches", "no such entry", "archive not read", "other name"}));
    EXPECT_EQ(records[0]["entry_name"], "aB.txt");
    EXPECT_EQ(records[3]["entry_name"], "q.fsh");
    EXPECT_EQ(records[1]["archive"], "a.big");
    EXPECT_EQ(records[1]["unpacked_size"], 99);
    EXPECT_EQ(records[1]["compressed"], true);

    const CliResult text = Cli({"list"});
    EXPECT_TRUE(Contains(text.out, "[no such entry now]\n"));
    EXPECT_TRUE(Contains(text.out, "[archive not read]\n"));
    EXPECT_TRUE(Contains(text.out, "[the entry is q.fsh now]\n"));
}

#ifndef _WIN32
// Names that the game takes for one file (é in UTF-8 and in Latin-1, A and a):
// the run refuses the later one, plan says so, and the records of the fat
// that the run writes are the entries of the archives its slots name.
TEST(CliTwinNamesTest, RunAndPlanRefuseTheLaterTwin) {
    ScopedTempDir dir;
    dir.Put("A.big", BigBuilder().Add("one.txt").Build());
    dir.Put("a.big", BigBuilder().Add("two.txt").Add("three.txt").Build());
    dir.Put("stad\xC3\xA9.big", BigBuilder().Add("four.txt").Build());
    dir.Put("stad\xE9.big", BigBuilder().Add("five.txt").Add("six.txt").Build());
    const std::string refusals =
        ConsoleWarningLine(TwinNameText("a.big", "A.big")) +
        ConsoleWarningLine(TwinNameText("stad\xC3\xA9.big", "stad\xC3\xA9.big"));  // as shown

    const std::vector<Json> plan = JsonOf({"plan"}, 0);
    EXPECT_EQ(Names(OfType(plan, "archive")), (Strings{"A.big", "stad\xC3\xA9.big"}));
    const std::vector<Json> refused = OfType(plan, "refused");
    ASSERT_EQ(Names(refused), (Strings{"a.big", "stad\xE9.big"}));
    EXPECT_EQ(refused[0]["reason"], TwinNameText("a.big", "A.big"));
    EXPECT_EQ(BytesOf(refused[1], "reason"), TwinNameText("stad\xE9.big", "stad\xC3\xA9.big"));
    EXPECT_EQ(OfType(plan, "plan").at(0)["records"], 2);

    const CliResult run = Cli({});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.err, refusals);
    EXPECT_EQ(run.out, kCompleteLine);
    const FatImage fat = ReadFatImage(ReadFile("fifa.fat"));
    ASSERT_TRUE(fat.wellFormed);
    EXPECT_EQ(Strings(fat.slots.begin(), fat.slots.begin() + 3),
              (Strings{"A.big", "stad\xE9.big", "zelvor"}));

    const std::vector<Json> list = JsonOf({"list"}, 0);
    EXPECT_EQ(Names(OfType(list, "slot")), (Strings{"A.big", "stad\xE9.big"}));
    const std::vector<Json> records = OfType(list, "record");
    ASSERT_EQ(records.size(), 2u);
    for (const Json& record : records) EXPECT_EQ(record["entry_state"], "matches");
    EXPECT_EQ(OfType(JsonOf({"check"}, 0), "check").at(0)["state"], "up-to-date");
}
#endif

struct ListFilterCase {
    const char* name;
    Strings args;                        // after "list"
    std::vector<std::uint32_t> records;  // the indices listed
};

class CliListFilterTest : public ::testing::TestWithParam<ListFilterCase> {};

// Records of PutSeveral's fat: 0 aB.txt and 1 x.fsh of a.big, 2 y.fsh of
// b.big, 3 z.fsh of c.big.
TEST_P(CliListFilterTest, ListsOnlyTheRecordsAskedFor) {
    ScopedTempDir dir;
    PutSeveral(dir);
    ASSERT_EQ(Cli({}).status, 0);
    Strings args = {"list"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const std::vector<Json> lines = JsonOf(args, 0);
    std::vector<std::uint32_t> listed;
    for (const Json& record : OfType(lines, "record")) listed.push_back(record["index"]);
    EXPECT_EQ(listed, GetParam().records);
    EXPECT_EQ(OfType(lines, "slot").size(), 3u);  // the head is the whole fat's
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["type"], "listed");
    EXPECT_EQ(lines.back()["records"], listed.size());

    const CliResult text = Cli(args);
    EXPECT_EQ(text.status, 0) << Describe(text);
    EXPECT_TRUE(Contains(text.out, "\n  " + std::to_string(listed.size()) +
                                       " of 4 records match --archive and --name\n"))
        << text.out;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 8 + listed.size()) << text.out;
}

INSTANTIATE_TEST_SUITE_P(
    Filters, CliListFilterTest,
    ::testing::Values(ListFilterCase{"ArchiveByName", {"--archive=b.big"}, {2}},
                      ListFilterCase{"ArchiveBySlot", {"--archive=1"}, {2}},
                      ListFilterCase{"ArchiveAsNextArgument", {"--archive", "0"}, {0, 1}},
                      ListFilterCase{"ArchiveInAnyCase", {"--archive=B.Big"}, {2}},
                      ListFilterCase{
                          "SeveralArchives", {"--archive=a.big", "--archive=2"}, {0, 1, 3}},
                      ListFilterCase{"NamePattern", {"--name=*.fsh"}, {1, 2, 3}},
                      ListFilterCase{"NameSet", {"--name=[xz]*"}, {1, 3}},
                      ListFilterCase{"SeveralPatterns", {"--name=*.txt", "--name", "y*"}, {0, 2}},
                      ListFilterCase{"ArchiveAndName", {"--archive=a.big", "--name=?.fsh"}, {1}},
                      ListFilterCase{"NameOfAnotherCase", {"--name=X.FSH"}, {}},
                      ListFilterCase{"NameClass", {"--name=[[:lower:]].[[:alpha:]]sh"}, {1, 2, 3}},
                      ListFilterCase{"NameClassNegated", {"--name=[![:lower:]]*"}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// A class that the shell does not have is bad usage, not a pattern that
// silently matches nothing.
TEST(CliListFilterTest, RefusesAnUnknownClass) {
    ScopedTempDir dir;
    PutSeveral(dir);
    ASSERT_EQ(Cli({}).status, 0);
    const CliResult list = Cli({"list", "--name=[[:digits:]]*"});
    EXPECT_EQ(list.status, 64) << Describe(list);
    EXPECT_TRUE(Contains(list.err, "--name=[[:digits:]]*: unknown character class")) << list.err;
}

// A name is matched where the entry still has the record's keys: a record
// whose archive is gone has no name to match.
TEST(CliListFilterTest, MatchesNamesOnlyWhereTheEntryStillHasThem) {
    ScopedTempDir dir;
    PutSeveral(dir);
    ASSERT_EQ(Cli({}).status, 0);
    fs::remove("c.big");
    const std::vector<Json> lines = JsonOf({"list", "--name=*"}, 0);
    EXPECT_EQ(OfType(lines, "record").size(), 3u);
    EXPECT_EQ(lines.back()["records"], 3);
    // Its slot still names it.
    EXPECT_EQ(OfType(JsonOf({"list", "--archive=c.big"}, 0), "record").size(), 1u);

    for (const auto& [arg, text] : {std::pair<std::string, std::string>{
                                        "--archive=d.big", "no slot of the fat names that archive"},
                                    {"--archive=5", "that slot of the fat is unused"}}) {
        const CliResult result = Cli({"list", arg});
        EXPECT_EQ(result.status, 64) << Describe(result);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "zelvor-cli: list: " + arg + ": " + text + "\n");
    }
}

TEST(CliListTest, ReadsAFatNamedOnTheCommandLine) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    dir.Put("saved.fat",
            ExpectedFat({"a.big"}, {{known::kLowerFshHash, known::kLowerFshBucket, 0, 10, 0, 0}}));
    const std::vector<Json> list = JsonOf({"list", "saved.fat"}, 0);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0]["path"], "saved.fat");
    EXPECT_EQ(OfType(list, "record").at(0)["entry_name"], "a.fsh");
    EXPECT_FALSE(fs::exists("fifa.fat"));
}

TEST(CliListTest, RefusesAFileThatIsNoFat) {
    ScopedTempDir dir;
    Bytes fat = ExpectedFat({"a.big"}, {});
    fat[0] = 'C';
    dir.Put("bad.fat", fat);
    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    const CliResult result = Cli({"list", "bad.fat"});
    EXPECT_EQ(result.status, 6);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "zelvor-cli: list: bad.fat is not a fat file: it does not begin with \"BFAT\"\n");
    // A fat that cannot be opened is told with the system's reason.
    const CliResult missing = Cli({"list"});
    EXPECT_EQ(missing.status, 6);
    EXPECT_EQ(missing.err, "zelvor-cli: list: " + CannotOpenText("fifa.fat") + " (" +
                               std::strerror(ENOENT) + ")\n");
    fs::create_directory("folder.fat");
    for (const Strings& args :
         {Strings{"list", "folder.fat"}, Strings{"--json", "list", "folder.fat"}}) {
        const CliResult folder = Cli(args);
        EXPECT_EQ(folder.status, 6);
        EXPECT_TRUE(Contains(folder.err + folder.out,
                             CannotOpenText("folder.fat") + " (a folder, not a file)"))
            << Describe(folder);
    }
}

TEST(CliWhichTest, TellsKeysAndTheRecordThatServesEachName) {
    ScopedTempDir dir;
    PutSeveral(dir);
    EXPECT_EQ(Cli({"which", "x.fsh"}).status, 6);  // no fat yet
    ASSERT_EQ(Cli({}).status, 0);

    const std::vector<Json> which =
        JsonOf({"which", "x.fsh", "b!.txt", "readme.md", "nowhere.fsh"}, 5);
    ASSERT_EQ(which.size(), 4u);
    EXPECT_EQ(which[0]["served"], true);
    EXPECT_EQ(which[0]["type_code"], 0);
    EXPECT_EQ(which[0]["record"]["archive"], "a.big");
    EXPECT_EQ(which[0]["record"]["entry"], 1);
    EXPECT_EQ(which[0]["record"]["unpacked_size"], 99);
    EXPECT_EQ(which[1]["hash"], known::kTxtPairHash);
    EXPECT_EQ(which[1]["bucket"], known::kTxtPairBucket);
    EXPECT_EQ(which[1]["record"]["entry_name"], "aB.txt");
    EXPECT_EQ(which[2]["served"], false);
    EXPECT_EQ(which[2]["type_code"], nullptr);
    EXPECT_EQ(which[2]["reason"], UnsupportedText("readme.md", "md"));
    EXPECT_EQ(which[3]["reason"], "not in the fat");

    EXPECT_EQ(Cli({"which", "x.fsh", "y.fsh"}).status, 0);
    const CliResult text = Cli({"which", "b!.txt", "nowhere.fsh"});
    EXPECT_EQ(text.status, 5);
    EXPECT_TRUE(Contains(text.out,
                         "b!.txt: hash 0x33D3B953, type code 128, bucket 51; record 0: "
                         "a.big, entry 0, unpacked 10, not compressed (the entry there "
                         "is aB.txt, with the same keys); not from b.big (entry 1)\n"))
        << text.out;
    EXPECT_TRUE(Contains(text.out, "nowhere.fsh: hash 0x"));
    EXPECT_TRUE(Contains(text.out, "; not in fifa.fat\n"));
}

// The entries that lose a served name, and for a name that no record serves
// the names of the folder that differ only in letter case or in \ for /.
TEST(CliWhichTest, TellsWhoLosesANameAndNearNames) {
    ScopedTempDir dir;
    PutSeveral(dir);
    dir.Put("k.big", BigBuilder().Add("data/kits/kit2.fsh").Add("Data/Kits/Kit3.fsh").Build());
    ASSERT_EQ(Cli({}).status, 0);
    // In the folder but not in the fat: never its own near name.
    dir.Put("l.big", BigBuilder().Add("data/kits/kit4.fsh").Add("DATA/KITS/KIT4.fsh").Build());

    const CliResult text =
        Cli({"which", "x.fsh", "DATA/KITS/KIT2.FSH", "data\\kits\\kit2.fsh", "data/kits/kit3.fsh",
             "data/kits/kit4.fsh", "data/kits/kit2.fs", "X.FSH"});
    EXPECT_EQ(text.status, 5) << Describe(text);
    const Strings expected = {
        "; record 1: a.big, entry 1, unpacked 99, compressed; not from b.big (entry 0), c.big "
        "(entry 0)\n",
        "DATA/KITS/KIT2.FSH: hash 0x",
        "; not in fifa.fat; did you mean data/kits/kit2.fsh?\n",
        "data\\kits\\kit2.fsh: hash 0x",
        "; not in fifa.fat; did you mean Data/Kits/Kit3.fsh?\n",
        "; not in fifa.fat; did you mean DATA/KITS/KIT4.fsh?\n",
        "; not in fifa.fat; did you mean x.fsh?\n",
    };
    for (const std::string& part : expected)
        EXPECT_TRUE(Contains(text.out, part)) << part << text.out;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '?'), 5) << text.out;  // not kit2.fs

    const std::vector<Json> which = JsonOf({"which", "x.fsh", "data\\kits\\kit2.fsh"}, 5);
    ASSERT_EQ(which.size(), 2u);
    EXPECT_EQ(which[0]["refused"], Json::parse(R"([{"archive":"b.big","slot":1,"entry":0,
        "name":"x.fsh"},{"archive":"c.big","slot":2,"entry":0,"name":"x.fsh"}])"));
    EXPECT_FALSE(which[0].contains("did_you_mean"));
    EXPECT_EQ(which[1]["did_you_mean"], Json::parse(R"([{"name":"data/kits/kit2.fsh"}])"));
}

// A command's output is what it does: one that cannot be written is a failure,
// with text and with --json, whatever the command found.
TEST(CliCommandOutputTest, ThatCannotBeWrittenExitsWith74) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    ScopedTempDir dir;
    PutSeveral(dir);
    ASSERT_EQ(Cli({}).status, 0);
    const std::string full = std::strerror(ENOSPC);
    for (const Strings& args : {Strings{"plan"}, Strings{"check"}, Strings{"list"},
                                Strings{"which", "x.fsh"}, Strings{"--json", "list"}}) {
        CliRun run;
        run.args = args;
        run.stdoutFile = "/dev/full";
        const CliResult result = RunProgram(run);
        const std::string& command = args.back() == "x.fsh" ? args[0] : args.back();
        EXPECT_EQ(result.status, 74) << Describe(result);
        EXPECT_EQ(result.err,
                  "zelvor-cli: " + command + ": cannot write to standard output: " + full + "\n");
    }
}

// inspect shows an archive as the reader takes it: the header fields as stored
// (set here to values a run does not use) and every entry with its data's
// place, its compression and whether its type gets a record.
TEST(CliInspectTest, ShowsTheHeaderAndEveryEntry) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder()
                         .Add("a.fsh", ToBytes("plain data"))
                         .Add("readme.md", CompressedData(99))
                         .ArchiveSize(7)
                         .HeaderSize(3)
                         .Build());

    const CliResult text = Cli({"inspect", "a.big"});
    EXPECT_EQ(text.status, 0) << Describe(text);
    EXPECT_EQ(text.err, "");
    // Directory: 16 + (8 + 6) + (8 + 10) = 48; the data follows in order.
    EXPECT_EQ(text.out,
              "a.big: BIGF, 2 entries, archive size 7 (as stored, not used), header size 3 (not "
              "used)\n"
              "   entry      offset        size  compressed    unpacked  record  name\n"
              "       0          48          10          no          10  yes     a.fsh\n"
              "       1          58          16         yes          99  no      readme.md\n");

    const std::vector<Json> json = JsonOf({"inspect", "a.big"}, 0);
    ASSERT_EQ(json.size(), 4u);
    EXPECT_EQ(json[0], Json::parse(R"({"type":"archive","path":"a.big","magic":"BIGF",)"
                                   R"("archive_size":7,"entry_count":2,"header_size":3})"));
    EXPECT_EQ(json[2], Json::parse(R"({"type":"entry","index":1,"offset":58,"size":16,)"
                                   R"("name":"readme.md","compressed":true,"unpacked_size":99,)"
                                   R"("gets_record":false,"type_code":null})"));
    EXPECT_EQ(json[1]["type_code"], 0);
    EXPECT_EQ(json[3], Json::parse(R"({"type":"inspect","archives":1,"refused":0,"status":0})"));
}

// Every archive the reader refuses: the run's text, and why and where.
TEST(CliInspectTest, SaysWhyAndWhereEachDamagedArchiveIsRefused) {
    ScopedTempDir dir;
    for (const DamagedArchive& c : DamagedArchives()) {
        dir.Put("bad.big", c.bytes);
        const CliResult text = Cli({"inspect", "bad.big"});
        if (!c.refused) {
            EXPECT_EQ(text.status, 0) << c.label << "\n" << Describe(text);
            continue;
        }
        EXPECT_EQ(text.status, 7) << c.label << "\n" << Describe(text);
        EXPECT_TRUE(text.out.starts_with("bad.big: refused: " + NotValidText("bad.big") +
                                         "\n  why:      " + c.why + "\n"))
            << c.label << "\n"
            << text.out;
        const std::vector<Json> json = JsonOf({"inspect", "bad.big"}, 7);
        ASSERT_EQ(json.size(), 2u) << c.label;
        EXPECT_EQ(json[0]["reason"], NotValidText("bad.big"));
        EXPECT_EQ(json[0]["detail"]["why"], c.why) << c.label;
        EXPECT_EQ(json[0]["detail"]["offset"], c.offset) << c.label;
        EXPECT_EQ(json[0]["detail"].value("entry", -1LL), c.entry) << c.label;
    }
}

// Files that cannot be opened, beside one that is read: each told, and the
// status says an archive was refused.
TEST(CliInspectTest, TellsFilesThatCannotBeOpened) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    fs::create_directory("folder.big");
    const CliResult result = Cli({"inspect", "folder.big", "a.big", "missing.big"});
    EXPECT_EQ(result.status, 7) << Describe(result);
    EXPECT_TRUE(Contains(result.out, "folder.big: refused: " + CannotOpenText("folder.big") +
                                         "\n  why:      a folder, not a file\n"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "\na.big: BIGF, 1 entry,")) << result.out;
    EXPECT_TRUE(Contains(result.out, "missing.big: missing: " + CannotOpenText("missing.big") +
                                         "\n  why:      " + std::strerror(ENOENT) + "\n"))
        << result.out;
}

// inspect prints the entries as it reads them: an archive damaged past its
// first batch is listed up to that batch, then refused.
TEST(CliInspectTest, ListsAsItReads) {
    ScopedTempDir dir;
    BigBuilder builder;
    for (int k = 0; k < 1100; ++k) builder.AddRaw("e" + std::to_string(k) + ".fsh", 0, 0);
    dir.Put("a.big", builder.EntryCount(1101).Build());
    const CliResult result = Cli({"inspect", "a.big"});
    EXPECT_EQ(result.status, 7) << Describe(result);
    EXPECT_TRUE(result.out.starts_with("a.big: BIGF, 1101 entries,")) << result.out;
    EXPECT_TRUE(Contains(result.out, "  e1023.fsh\na.big: refused: " + NotValidText("a.big") +
                                         "\n  why:      ends inside entry 1100 of 1101"))
        << result.out;
    EXPECT_FALSE(Contains(result.out, "e1024.fsh"));
}

#ifndef _WIN32
// inspect refuses every archive that a run over its folder refuses, for its
// name too, with the run's text and status 7; a name that is no file is told
// as missing.
struct InspectRefusalCase {
    const char* name;
    std::string operand;
    std::string line;  // the first line inspect prints
};

class CliInspectRefusalTest : public ::testing::TestWithParam<InspectRefusalCase> {};

TEST_P(CliInspectRefusalTest, TellsWhatARunSays) {
    ScopedTempDir dir;
    const Bytes archive = BigBuilder().Add("a.fsh").Build();
    for (const char* name :
         {"data03.big", "stadiums_hd_2024.big", "A.big", "a.big", "\xC4\x81.big"}) {
        dir.Put(name, archive);
    }
    // A damaged archive before a twin takes no slot: the twin is read.
    dir.Put("B.big", ToBytes("BIGF"));
    dir.Put("b.big", archive);
    const CliResult result = Cli({"inspect", GetParam().operand});
    EXPECT_EQ(result.status, GetParam().line.empty() ? 0 : 7) << Describe(result);
    const std::string first = result.out.substr(0, result.out.find('\n'));
    if (GetParam().line.empty()) {
        EXPECT_TRUE(Contains(first, ": BIGF, 1 entry")) << result.out;
    } else {
        EXPECT_EQ(first, GetParam().line) << result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliInspectRefusalTest,
    ::testing::Values(InspectRefusalCase{"NameTooLong", "stadiums_hd_2024.big",
                                         "stadiums_hd_2024.big: refused: " +
                                             TooLongText("stadiums_hd_2024.big")},
                      InspectRefusalCase{"CharacterOutsideTheCodePage", "\xC4\x81.big",
                                         "\xC4\x81.big: refused: " +
                                             UnheldCharacterText("\xC4\x81.big", "U+0101")},
                      InspectRefusalCase{"TwinOfAnEarlierSlot", "a.big",
                                         "a.big: refused: " + TwinNameText("a.big", "A.big")},
                      InspectRefusalCase{"TheFirstTwinIsRead", "A.big", ""},
                      InspectRefusalCase{"TwinOfADamagedArchiveIsRead", "b.big", ""},
                      InspectRefusalCase{"MissingWithoutItsExtension", "data03",
                                         "data03: missing: " + CannotOpenText("data03") +
                                             " (did you mean data03.big?)"},
                      InspectRefusalCase{"Missing", "data04.big",
                                         "data04.big: missing: " + CannotOpenText("data04.big")}),
    [](const ::testing::TestParamInfo<InspectRefusalCase>& c) {
        return std::string(c.param.name);
    });
#endif

// An archive name near one of a slot (a mod renamed to win) is told with it,
// and a name near none without a guess.
TEST(CliListFilterTest, AnArchiveNearASlotIsToldWithIt) {
    ScopedTempDir dir;
    dir.Put("!realfaces.big", BigBuilder().Add("a.fsh").Build());
    dir.Put("data.big", BigBuilder().Add("b.fsh").Build());
    ASSERT_EQ(Cli({}).status, 0);

    const CliResult near = Cli({"list", "--archive=realfaces.big"});
    EXPECT_EQ(near.status, 64) << Describe(near);
    EXPECT_EQ(near.err,
              "zelvor-cli: list: --archive=realfaces.big: no slot of the fat names that archive "
              "(did you mean !realfaces.big?)\n");
    const CliResult far = Cli({"list", "--archive=stadium.big"});
    EXPECT_EQ(far.err,
              "zelvor-cli: list: --archive=stadium.big: no slot of the fat names that archive\n");

    const std::vector<Json> json = JsonOf({"list", "--archive=DATA2.big"}, 64);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["code"], "unknown-archive");
    EXPECT_EQ(
        json[0]["text"],
        "--archive=DATA2.big: no slot of the fat names that archive (did you mean data.big?)");
    EXPECT_EQ(JsonOf({"list", "--archive=7"}, 64).at(0)["code"], "unused-slot");
}

struct UsageCase {
    const char* name;
    Strings args;
};

class CliCommandUsageTest : public ::testing::TestWithParam<UsageCase> {};

// With --json, the one line on the output is the error; without, the output
// is empty.
TEST_P(CliCommandUsageTest, ExitsWith64) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    const Strings& args = GetParam().args;
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, 64) << Describe(result);
    if (std::find(args.begin(), args.end(), "--json") != args.end()) {
        const std::vector<Json> lines = JsonLines(result.out);
        ASSERT_EQ(lines.size(), 1u) << result.out;
        EXPECT_EQ(lines[0]["type"], "error");
        EXPECT_EQ(lines[0]["status"], 64);
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(fs::exists("fifa.fat"));
}

INSTANTIATE_TEST_SUITE_P(BadUsage, CliCommandUsageTest,
                         ::testing::Values(UsageCase{"WhichWithoutName", {"which"}},
                                           UsageCase{"ListTwoFats", {"list", "a.fat", "b.fat"}},
                                           UsageCase{"PlanWithArgument", {"plan", "a.big"}},
                                           UsageCase{"CheckWithArgument", {"check", "fifa.fat"}},
                                           UsageCase{"UnknownCommand", {"explain"}},
                                           UsageCase{"InspectWithoutArchive", {"inspect"}},
                                           UsageCase{"CommandAfterDoubleDash", {"--", "plan"}},
                                           UsageCase{"PlanAsks", {"plan", "--on-duplicate=ask"}},
                                           UsageCase{"JsonAsks", {"--json", "--on-duplicate=ask"}},
                                           UsageCase{"CheckWithSummary", {"check", "--summary"}},
                                           UsageCase{"PlanStrict", {"plan", "--strict"}},
                                           UsageCase{"ListQuiet", {"list", "-q"}},
                                           UsageCase{"JsonQuiet", {"--json", "--quiet"}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(CliCommandUsageTest, WhichTakesNamesAfterDoubleDash) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("-a.fsh").Build());
    ASSERT_EQ(Cli({}).status, 0);
    const std::vector<Json> which = JsonOf({"which", "--", "-a.fsh"}, 0);
    ASSERT_EQ(which.size(), 1u);
    EXPECT_EQ(which[0]["name"], "-a.fsh");
}

INSTANTIATE_TEST_SUITE_P(ListFilters, CliCommandUsageTest,
                         ::testing::Values(UsageCase{"ArchiveBeyondTheSlots",
                                                     {"list", "--archive=99"}},
                                           UsageCase{"ArchiveEmpty", {"list", "--archive="}},
                                           UsageCase{"NameWithoutPattern", {"list", "--name"}},
                                           UsageCase{"ArchiveForPlan", {"plan", "--archive=a.big"}},
                                           UsageCase{"NameForARun", {"--name=*.fsh"}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace

}  // namespace zelvor
