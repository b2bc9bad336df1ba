// Entry names beyond ASCII through every command: an entry named in
// Windows-1252 is shown as its characters, found when typed in UTF-8, and
// given in JSON as those characters with its bytes beside them; an invisible
// format character never reaches the terminal or the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_json.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/entry_name_table.h"
#include "tests/support/big_builder.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_search.h"

namespace zelvor {

namespace {

// The folder: every name of the table in one archive, and again in one that
// sorts after it (whose copies are duplicates), then the fat of a run.
void PutNames(const ScopedTempDir& dir) {
    BigBuilder names, again;
    for (const EntryNameCase& c : kEntryNameCases) {
        names.Add(c.bytes);
        again.Add(c.bytes);
    }
    dir.Put(kEntryNamesArchive, names.Build());
    dir.Put("vnames.big", again.Build());
    ASSERT_EQ(RunCli({"--on-duplicate=ok"}).status, 0);
}

class CliEntryNamesTest : public testing::TestWithParam<EntryNameCase> {};

TEST_P(CliEntryNamesTest, AreShownAndFoundAsTheGameReadsThem) {
    const EntryNameCase& c = GetParam();
    ScopedTempDir dir;
    PutNames(dir);

    const CliResult which = RunCli({"which", c.typed});
    EXPECT_EQ(which.status, 0) << which.out << which.err;
    EXPECT_EQ(which.out.rfind(c.shownPosix + ": hash ", 0), 0u) << which.out;
    EXPECT_TRUE(Contains(which.out, "; record ")) << which.out;
    EXPECT_TRUE(Contains(which.out, "; not from vnames.big (entry ")) << which.out;

    const std::vector<Json> whichJson = JsonLines(RunCli({"--json", "which", c.typed}).out);
    ASSERT_EQ(whichJson.size(), 1u);
    EXPECT_EQ(whichJson[0]["name"], c.jsonPosix);
    EXPECT_EQ(BytesOf(whichJson[0], "name"), c.bytes);
    EXPECT_EQ(whichJson[0]["served"], true);

    const CliResult list = RunCli({"list"});
    EXPECT_TRUE(Contains(list.out, " " + c.shownPosix + "\n")) << list.out;
    const std::vector<Json> named = JsonLines(RunCli({"--json", "list", "--name=" + c.typed}).out);
    std::vector<std::string> entries;
    for (const Json& line : named) {
        if (line["type"] == "record") entries.push_back(BytesOf(line, "entry_name"));
    }
    EXPECT_EQ(entries, std::vector<std::string>{c.bytes});
    EXPECT_EQ(named.back()["records"], 1);

    const CliResult plan = RunCli({"plan"});
    EXPECT_TRUE(Contains(plan.out, "  " + c.shownPosix + ": from ")) << plan.out;
    for (const Json& line : JsonLines(RunCli({"--json", "plan"}).out)) {
        if (line["type"] == "duplicate" && BytesOf(line, "name") == c.bytes) {
            EXPECT_EQ(line["name"], c.jsonPosix);
        }
    }

    ASSERT_EQ(RunCli({"report", "-o", "page.html"}).status, 0);
    const Bytes pageBytes = ReadFile("page.html");
    const std::string page(pageBytes.begin(), pageBytes.end());
    const std::string shownOnPage =
        c.shownPosix.find('\\') == std::string::npos
            ? c.shownPosix
            : c.shownPosix.substr(0, c.shownPosix.find('\\')) + "<span class=\"esc\">";
    EXPECT_TRUE(Contains(page, shownOnPage)) << shownOnPage;
    for (const std::string& text : {which.out, list.out, plan.out, page}) {
        EXPECT_FALSE(Contains(text, "\xe2\x80\xae")) << "a raw right-to-left override";
    }
}

INSTANTIATE_TEST_SUITE_P(Names, CliEntryNamesTest, testing::ValuesIn(kEntryNameCases),
                         [](const testing::TestParamInfo<EntryNameCase>& param) {
                             return std::string(param.param.label);
                         });

// A slot holds Windows-1252 bytes, read as such even where they would also be
// UTF-8: "Ã©.big" (UTF-8 on disk) has the slot bytes c3 a9, which are not é.
TEST(CliSlotNamesTest, AreWindows1252InEveryCommand) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("a.fsh").Build());
    ASSERT_EQ(RunCli({}).status, 0);
    const std::string kName = "\xc3\x83\xc2\xa9.big";  // Ã©.big
    dir.Put(kName, BigBuilder().Add("b.fsh").Build());

    std::vector<Json> added;
    for (const Json& line : JsonLines(RunCli({"--json", "check"}).out)) {
        if (line.contains("archives_added")) added = line["archives_added"];
    }
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]["name"], kName);
    EXPECT_EQ(added[0]["name_hex"], "c3a92e626967");

    ASSERT_EQ(RunCli({}).status, 0);
    const std::vector<Json> list = JsonLines(RunCli({"--json", "list"}).out);
    std::vector<std::string> slots, archives;
    for (const Json& line : list) {
        if (line["type"] == "slot") slots.push_back(line["name"]);
        if (line["type"] == "record") archives.push_back(line["archive"]);
    }
    EXPECT_EQ(slots, (std::vector<std::string>{"a.big", kName}));
    EXPECT_EQ(archives, (std::vector<std::string>{"a.big", kName}));
    EXPECT_TRUE(Contains(RunCli({"list"}).out, "  slot 1  " + kName + "\n"));
}

}  // namespace

}  // namespace zelvor
