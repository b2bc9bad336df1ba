// plan end to end: the order of the archives, the refusals and who keeps each
// name, in text and as JSON, and what a run then writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_folders.h"
#include "tests/support/big_builder.h"
#include "tests/support/fat_image.h"
#include "tests/support/text_search.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

}  // namespace zelvor
