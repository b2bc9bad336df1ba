// check end to end: what differs between fifa.fat and the fat a run would
// write, in text and as JSON, with the fat left as it is.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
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

// One change to the folder and what check must say of it. The state "error" stands for a JSON line
// of type error, not for a value of its state field.
struct CheckCase {
    // Becomes part of the test's name, so it must be unique and hold no spaces or punctuation.
    const char* name;
    std::function<void(const ScopedTempDir&)> change;  // after a run over PutSeveral
    // Here 0 means up to date, 5 stale, 6 a fat that cannot be read as one and 1 no archive to
    // read; the text and JSON forms must agree on it.
    int status;
    std::string state;
    std::vector<std::string> textLines;  // lines the text account must hold
};

class CliCheckTest : public ::testing::TestWithParam<CheckCase> {};

// A run writes the fat, change alters the folder, then check runs twice over that same state. Bare
// names such as fifa.fat work because the temporary folder is also the current one.
TEST_P(CliCheckTest, SaysWhatDiffers) {
    ScopedTempDir dir;
    PutSeveral(dir);
    ASSERT_EQ(Cli({}).status, 0);
    GetParam().change(dir);
    // Taken after change, as some cases replace or damage the fat themselves. Without a regular
    // file of that name the bytes stay empty.
    const Bytes fatBefore = fs::is_regular_file("fifa.fat") ? ReadFile("fifa.fat") : Bytes{};

    const CliResult text = Cli({"check"});
    EXPECT_EQ(text.status, GetParam().status) << Describe(text);
    // A line that ends in a newline is matched to its end; one without, such as "fifa.fat is
    // stale", leaves open what follows.
    for (const std::string& line : GetParam().textLines) {
        EXPECT_TRUE(Contains(text.out + text.err, line)) << line << "\n" << Describe(text);
    }
    const CliResult json = Cli({"--json", "check"});
    EXPECT_EQ(json.status, GetParam().status);
    const std::vector<Json> lines = JsonLines(json.out);
    // Asserted because lines[0] is read next; an error also gives exactly one object on the output
    // stream.
    ASSERT_EQ(lines.size(), 1u) << json.out;
    if (GetParam().state == "error") {
        EXPECT_EQ(lines[0]["type"], "error");
        EXPECT_EQ(lines[0]["command"], "check");
    } else {
        EXPECT_EQ(lines[0]["state"], GetParam().state);
    }
    // In NoFat fatBefore is empty, so a fat that check itself wrote there would show up as a
    // difference.
    if (fs::is_regular_file("fifa.fat")) {
        EXPECT_EQ(ReadFile("fifa.fat"), fatBefore);
    }
}

// Replaces c.big with only z.fsh's data changed. x.fsh is recorded from a.big, so its copy here
// gives no record, but it must stay first so that z.fsh remains entry 1.
const Bytes kZ2 = BigBuilder().Add("x.fsh").Add("z.fsh", CompressedData(5)).Build();

// Each case starts from a.big, b.big and c.big in slots 0 to 2 and a fat of 4 records. Slots
// follow the order of the names: e.big lands in slot 3, while !m.big takes slot 0 and moves the
// others. A name held by several archives is recorded from the earliest, so removing a.big makes
// x.fsh come from b.big.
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
                      // A well-formed fat with one slot and one record that the folder does not
                      // yield, hence 4 added and 1 removed. other.big and a.big share slot 0, so
                      // they read as a rename; a rename that changes slots is told as one archive
                      // added and one removed.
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
                      // The record count inside still says 4, so the length alone is wrong: 1691
                      // bytes against 1692.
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
                      // The 4 skips the hash and the 1 the low byte of the bucket, so this adds
                      // 256: bucket 7 would become 263. The file's length still fits its record
                      // count, so only a check of the record itself can refuse it.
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
                      // The fat of the first run stays, so this differs from NoFat: check finds a
                      // fat but has nothing to compare it with.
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
    // Two changes at once: !m.big pushes every old archive one slot later, and the new c.big also
    // alters z.fsh, so its record differs by more than its slot.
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
    // The four old records all have a new slot and so count as changed; w.fsh is new and is not
    // among them.
    EXPECT_EQ(check["records_changed"], 4);
    EXPECT_EQ(check["records_moved_with_archives"], 3);  // all but z.fsh
    // Slot 0 is told by what its archives did, as the text tells it.
    EXPECT_EQ(check["slots"][0]["change"], "added");
    const Json* z = nullptr;
    for (const Json& note : check["first_changed"]) {
        // Notes are searched by name so that their order does not matter. The contains test comes
        // first because a const Json must not be indexed by a key it lacks.
        if (note.contains("name") && note["name"] == "z.fsh") z = &note;
    }
    ASSERT_NE(z, nullptr) << check.dump();
    // The entry number is absent because z.fsh is still entry 1; only fields that differ are
    // listed.
    EXPECT_EQ((*z)["fields"], Json::parse(R"([{"field":"slot","was":2,"now":3},
        {"field":"unpacked_size","was":10,"now":5},{"field":"compressed","was":false,"now":true}])"));
}

// A mod renamed to sort first: the records that only moved with their
// archives are counted apart from the names that now come from the mod, in
// lines that fit a terminal.
TEST(CliCheckTest, RenamedModIsToldApartFromRecordsThatMoved) {
    ScopedTempDir dir;
    BigBuilder base, more;
    // With the 20 names of more.big and mod.fsh this makes 51 records: zmod.big sorts last, so its
    // copies of f0 and f1 give none yet.
    for (int k = 0; k < 30; ++k) base.Add("data/base/f" + std::to_string(k) + ".fsh");
    for (int k = 0; k < 20; ++k) more.Add("data/more/f" + std::to_string(k) + ".fsh");
    dir.Put("data.big", base.Build());
    dir.Put("more.big", more.Build());
    dir.Put("zmod.big",
            BigBuilder().Add("data/base/f0.fsh").Add("data/base/f1.fsh").Add("mod.fsh").Build());
    ASSERT_EQ(Cli({}).status, 0);
    // "!" sorts before the letters, so the mod goes from slot 2 to slot 0 and now supplies f0, f1
    // and mod.fsh. The other 28 names of data.big and the 20 of more.big only change slot, which
    // makes 48.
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
    // Measures each line from its start to its newline, the newline not counted, so a line of
    // exactly 80 bytes passes.
    for (std::size_t at = 0, end; (end = text.out.find('\n', at)) != std::string::npos;
         at = end + 1) {
        EXPECT_LE(end - at, 80u) << text.out.substr(at, end - at);
    }
    const Json check = JsonOf({"check"}, 5).at(0);
    // JSON counts the moved records among the changed ones, 48 + 3 = 51, whereas the text above
    // says 3 changed and gives the 48 a line of their own.
    EXPECT_EQ(check["records_changed"], 51);
    EXPECT_EQ(check["records_moved_with_archives"], 48);
    // mod.fsh counts too, although its data is the same: what matters is the archive's name, which
    // is no longer zmod.big.
    EXPECT_EQ(check["names_now_from"],
              Json::parse(R"([{"slot":0,"archive":"!zmod.big","records":3}])"));
}

}  // namespace

}  // namespace zelvor
