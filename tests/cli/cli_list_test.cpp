// list end to end: the records of a fat with the entries that still match
// them, the --archive and --name filters, a fat named on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_folders.h"
#include "tests/support/big_builder.h"
#include "tests/support/text_search.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// Lists the same fat twice: once while the folder is as the run left it, once after the archives
// have changed under it.
TEST(CliListTest, PutsNamesToRecordsWhereTheArchivesStillMatch) {
    ScopedTempDir dir;
    PutSeveral(dir);
    ASSERT_EQ(Cli({}).status, 0);
    const CliResult fresh = Cli({"list"});
    EXPECT_EQ(fresh.status, 0) << Describe(fresh);
    EXPECT_TRUE(Contains(fresh.out, "fifa.fat: 1692 bytes, 3 archive slots named, 4 records\n"))
        << fresh.out;
    EXPECT_TRUE(Contains(fresh.out, "  slot 1  b.big\n")) << fresh.out;
    // A fat has 99 slots, so three named ones leave 96.
    EXPECT_TRUE(Contains(
        fresh.out, "  96 slots unused (each named \"zelvor\" in the fat, a name no archive has)\n"))
        << fresh.out;
    EXPECT_TRUE(Contains(fresh.out, " a.big               1       99 yes        x.fsh\n"))
        << fresh.out;

    // a.big loses its entry 1, b.big goes, c.big's entry 1 gets another name.
    dir.Put("a.big", BigBuilder().Add("aB.txt").Build());
    fs::remove("b.big");
    dir.Put("c.big", BigBuilder().Add("x.fsh").Add("q.fsh").Build());
    // The run is not repeated here, so the fat still holds its four old records; a new run would
    // rewrite it and no record would be out of step.
    const std::vector<Json> list = JsonOf({"list"}, 0);
    const std::vector<Json> records = OfType(list, "record");
    ASSERT_EQ(records.size(), 4u);
    // In record order: aB.txt is still entry 0 of a.big; a.big now has one entry, so entry 1 is
    // past its end; b.big is gone; entry 1 of c.big is now q.fsh, whose keys are not those of
    // z.fsh.
    const Strings states = {records[0]["entry_state"], records[1]["entry_state"],
                            records[2]["entry_state"], records[3]["entry_state"]};
    EXPECT_EQ(states, (Strings{"matches", "no such entry", "archive not read", "other name"}));
    EXPECT_EQ(records[0]["entry_name"], "aB.txt");
    EXPECT_EQ(records[3]["entry_name"], "q.fsh");
    // The entry behind record 1 no longer exists, so its archive, size and compression can come
    // from the fat alone.
    EXPECT_EQ(records[1]["archive"], "a.big");
    EXPECT_EQ(records[1]["unpacked_size"], 99);
    EXPECT_EQ(records[1]["compressed"], true);

    const CliResult text = Cli({"list"});
    EXPECT_TRUE(Contains(text.out, "[no such entry now]\n"));
    EXPECT_TRUE(Contains(text.out, "[archive not read]\n"));
    EXPECT_TRUE(Contains(text.out, "[the entry is q.fsh now]\n"));
}

// One row of the filter table. The name ends up in the gtest test name, so it must be unique and
// free of spaces and punctuation.
struct ListFilterCase {
    const char* name;
    Strings args;                        // after "list"
    // Compared in order with the output, so they stand in the order of the fat.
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
    // The same arguments serve the JSON and the text run below, which holds both forms to one
    // filter.
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const std::vector<Json> lines = JsonOf(args, 0);
    std::vector<std::uint32_t> listed;
    // The index is the record's place in the fat, not in the filtered output: --archive=b.big
    // gives 2, though it lists a single record.
    for (const Json& record : OfType(lines, "record")) listed.push_back(record["index"]);
    EXPECT_EQ(listed, GetParam().records);
    EXPECT_EQ(OfType(lines, "slot").size(), 3u);  // the head is the whole fat's
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // printed.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["type"], "listed");
    EXPECT_EQ(lines.back()["records"], listed.size());

    const CliResult text = Cli(args);
    EXPECT_EQ(text.status, 0) << Describe(text);
    EXPECT_TRUE(Contains(text.out, "\n  " + std::to_string(listed.size()) +
                                       " of 4 records match --archive and --name\n"))
        << text.out;
    // Eight lines are printed whatever the filter, plus one for each match: 9 for --archive=b.big,
    // 8 for --name=X.FSH, which matches nothing.
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 8 + listed.size()) << text.out;
}

// Repeating one option widens the choice, while the two options together narrow it: a.big has
// records 0 and 1, ?.fsh fits 1, 2 and 3, so both leave 1. Archive names ignore case (B.Big finds
// b.big) but name patterns do not. The negated class finds nothing because all four names begin
// with a lower-case letter.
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
    // With a fat in place, the failure below cannot be that of a missing one, which ends with
    // status 6.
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
    // The pattern * fits any name, so the one record of the four that drops out is the one without
    // a name, z.fsh of c.big.
    const std::vector<Json> lines = JsonOf({"list", "--name=*"}, 0);
    EXPECT_EQ(OfType(lines, "record").size(), 3u);
    EXPECT_EQ(lines.back()["records"], 3);
    // Its slot still names it.
    EXPECT_EQ(OfType(JsonOf({"list", "--archive=c.big"}, 0), "record").size(), 1u);

    // Both are usage errors, told apart by their text: d.big is in no slot, while slot 5 exists
    // among the 99 but lies past the three in use.
    for (const auto& [arg, text] : {std::pair<std::string, std::string>{
                                        "--archive=d.big", "no slot of the fat names that archive"},
                                    {"--archive=5", "that slot of the fat is unused"}}) {
        const CliResult result = Cli({"list", arg});
        EXPECT_EQ(result.status, 64) << Describe(result);
        // The filter is refused before any part of the listing is printed.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "zelvor-cli: list: " + arg + ": " + text + "\n");
    }
}

TEST(CliListTest, ReadsAFatNamedOnTheCommandLine) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    // No run has been made: this fat is built by hand with the keys of a.fsh, and list has to find
    // the name by matching them with a.big in the folder.
    dir.Put("saved.fat",
            ExpectedFat({"a.big"}, {{known::kLowerFshHash, known::kLowerFshBucket, 0, 10, 0, 0}}));
    const std::vector<Json> list = JsonOf({"list", "saved.fat"}, 0);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0]["path"], "saved.fat");
    EXPECT_EQ(OfType(list, "record").at(0)["entry_name"], "a.fsh");
    // Reading another fat must not create the default one.
    EXPECT_FALSE(fs::exists("fifa.fat"));
}

TEST(CliListTest, RefusesAFileThatIsNoFat) {
    ScopedTempDir dir;
    Bytes fat = ExpectedFat({"a.big"}, {});
    // One changed byte makes the opening "CFAT" and leaves the rest well formed, so the refusal
    // can rest on nothing but those first letters.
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
    // No run has been made in this folder, so the default fifa.fat does not exist. The reason is
    // taken from strerror because its wording depends on the platform.
    EXPECT_EQ(missing.status, 6);
    EXPECT_EQ(missing.err, "zelvor-cli: list: " + CannotOpenText("fifa.fat") + " (" +
                               std::strerror(ENOENT) + ")\n");
    fs::create_directory("folder.fat");
    for (const Strings& args :
         {Strings{"list", "folder.fat"}, Strings{"--json", "list", "folder.fat"}}) {
        const CliResult folder = Cli(args);
        EXPECT_EQ(folder.status, 6);
        // Both streams are searched, so the check holds for the plain and the JSON form wherever
        // each reports the error.
        EXPECT_TRUE(Contains(folder.err + folder.out,
                             CannotOpenText("folder.fat") + " (a folder, not a file)"))
            << Describe(folder);
    }
}

// An archive name near one of a slot (a mod renamed to win) is told with it,
// and a name near none without a guess.
TEST(CliListFilterTest, AnArchiveNearASlotIsToldWithIt) {
    // The run gives these two archives slots, and the names asked for below are compared with
    // them.
    ScopedTempDir dir;
    dir.Put("!realfaces.big", BigBuilder().Add("a.fsh").Build());
    dir.Put("data.big", BigBuilder().Add("b.fsh").Build());
    ASSERT_EQ(Cli({}).status, 0);

    // One character short of !realfaces.big, near enough to be suggested; stadium.big below
    // resembles neither slot.
    const CliResult near = Cli({"list", "--archive=realfaces.big"});
    EXPECT_EQ(near.status, 64) << Describe(near);
    EXPECT_EQ(near.err,
              "zelvor-cli: list: --archive=realfaces.big: no slot of the fat names that archive "
              "(did you mean !realfaces.big?)\n");
    const CliResult far = Cli({"list", "--archive=stadium.big"});
    EXPECT_EQ(far.err,
              "zelvor-cli: list: --archive=stadium.big: no slot of the fat names that archive\n");

    // Once case is ignored, DATA2.big is one digit away from data.big, so a difference in case
    // does not prevent the suggestion.
    const std::vector<Json> json = JsonOf({"list", "--archive=DATA2.big"}, 64);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["code"], "unknown-archive");
    EXPECT_EQ(
        json[0]["text"],
        "--archive=DATA2.big: no slot of the fat names that archive (did you mean data.big?)");
    // Slot 7 is past the two in use. It has a code of its own, so a reader of the JSON can tell it
    // from an unknown name without parsing the text.
    EXPECT_EQ(JsonOf({"list", "--archive=7"}, 64).at(0)["code"], "unused-slot");
}

}  // namespace

}  // namespace zelvor
