// inspect end to end: an archive as the reader takes it, and why and where
// each one it refuses is refused.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_folders.h"
#include "tests/support/big_builder.h"
#include "tests/support/damaged_archives.h"
#include "tests/support/text_search.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

}  // namespace zelvor
