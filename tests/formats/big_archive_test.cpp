#include "formats/big_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "formats/format_error.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

using namespace std::string_view_literals;

namespace {

std::string ErrorText(const char* path) {
    try {
        BigArchive archive(path);
    } catch (const FormatError& error) {
        return error.message();
    }
    return "(no error)";
}

struct ProbeCase {
    const char* label;
    Bytes data;
    std::uint8_t compressed;
    std::uint32_t unpackedSize;
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, ReadsSignatureAndUnpackedSize) {
    const ProbeCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh", c.data).Build());
    BigArchive archive("a.big");
    ASSERT_EQ(archive.entryCount, 1);
    EXPECT_EQ(archive.entries[0].compressed, c.compressed);
    EXPECT_EQ(archive.entries[0].unpackedSize, c.unpackedSize);
    EXPECT_EQ(archive.entries[0].size, static_cast<std::int32_t>(c.data.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, ProbeTest,
    ::testing::Values(ProbeCase{"Compressed65536", ToBytes("\x10\xFB\x01\x00\x00rest"sv), 1, 65536},
                      ProbeCase{"CompressedLargest", ToBytes("\x10\xFB\xFF\xFF\xFF"), 1, 0xFFFFFF},
                      ProbeCase{"CompressedZero", ToBytes("\x10\xFB\x00\x00\x00"sv), 1, 0},
                      ProbeCase{"Other11FB", ToBytes("\x11\xFB\x01\x00\x00"sv), 0, 5},
                      ProbeCase{"Other90FB", ToBytes("\x90\xFB\x01\x00\x00\x00"sv), 0, 6},
                      ProbeCase{"ReversedFB10", ToBytes("\xFB\x10\x01\x00"sv), 0, 4},
                      ProbeCase{"PlainText", ToBytes("hello world"), 0, 11},
                      ProbeCase{"OneByte", ToBytes("\x10"), 0, 1}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST(BigArchiveTest, ReadsEntriesInDirectoryOrder) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder()
                         .Add("data/one.fsh", ToBytes("first"))
                         .Add("", ToBytes("empty name"))
                         .Add(std::string(99, 'n'), CompressedData(300))
                         .Add("last.txt", ToBytes("z"))
                         .Build());
    BigArchive archive("a.big");
    EXPECT_EQ(std::memcmp(archive.magic, "BIGF", 4), 0);
    ASSERT_EQ(archive.entryCount, 4);
    EXPECT_STREQ(archive.entries[0].name, "data/one.fsh");
    EXPECT_STREQ(archive.entries[1].name, "");
    EXPECT_EQ(std::string(archive.entries[2].name), std::string(99, 'n'));
    EXPECT_EQ(archive.entries[2].compressed, 1);
    EXPECT_EQ(archive.entries[2].unpackedSize, 300u);
    // The entry after a 99-byte name is found right after that name's NUL.
    EXPECT_STREQ(archive.entries[3].name, "last.txt");
    EXPECT_EQ(archive.entries[3].unpackedSize, 1u);
}

TEST(BigArchiveTest, KeepsHeaderFieldsAndIgnoresThemForTheDirectory) {
    // Neither the archive size nor the header size moves the directory.
    for (std::uint32_t headerSize : {0u, 1u, 16u, 0xFFFFFFFFu, 0x80000000u}) {
        ScopedTempDir dir;
        dir.Put("a.big", BigBuilder()
                             .Add("a.fsh", ToBytes("abc"))
                             .HeaderSize(headerSize)
                             .ArchiveSize(0x12345678u)
                             .Build());
        BigArchive archive("a.big");
        EXPECT_EQ(archive.headerSize, headerSize);
        unsigned char stored[4];
        std::memcpy(stored, &archive.archiveSize, 4);
        EXPECT_EQ(stored[0], 0x78);  // kept in file order, not converted
        ASSERT_EQ(archive.entryCount, 1);
        EXPECT_STREQ(archive.entries[0].name, "a.fsh");
        EXPECT_EQ(archive.entries[0].unpackedSize, 3u);
    }
}

TEST(BigArchiveTest, EmptyAndNegativeCountsGiveNoEntries) {
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        ScopedTempDir dir;
        dir.Put("a.big", BigBuilder().EntryCount(count).Build());
        BigArchive archive("a.big");
        EXPECT_EQ(archive.entryCount, count);
        EXPECT_EQ(archive.entries, nullptr);
    }
}

TEST(BigArchiveTest, EntriesWithoutUsableDataAreNotProbed) {
    ScopedTempDir dir;
    Bytes compressed = CompressedData(77);
    dir.Put("a.big", BigBuilder()
                         .AddRaw("zero-offset.fsh", 0, 10)
                         .AddRaw("negative-offset.fsh", INT32_MIN, 10)
                         .AddRaw("zero-size.fsh", 16, 0)
                         .AddRaw("negative-size.fsh", 16, -5)
                         .AddRaw("past-the-end.fsh", 0x7FFFFFF0, 12)
                         .Build());
    BigArchive archive("a.big");
    ASSERT_EQ(archive.entryCount, 5);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(archive.entries[i].name);
        EXPECT_EQ(archive.entries[i].compressed, 0);
        EXPECT_EQ(archive.entries[i].unpackedSize, 0u);
    }
    // Data beyond the end of the file is probed and found not compressed.
    EXPECT_EQ(archive.entries[4].compressed, 0);
    EXPECT_EQ(archive.entries[4].unpackedSize, 12u);
}

TEST(BigArchiveTest, ProbeMayReachBeyondTheEntrysOwnData) {
    // A 2-byte entry whose five probe bytes run into the next entry's data.
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder()
                         .Add("a.fsh", ToBytes("\x10\xFB"))
                         .Add("b.fsh", ToBytes("\x02\x00\x01zz"sv))
                         .Build());
    BigArchive archive("a.big");
    EXPECT_EQ(archive.entries[0].compressed, 1);
    EXPECT_EQ(archive.entries[0].unpackedSize, 0x020001u);
}

TEST(BigArchiveTest, LastNameNearTheEndOfTheFileIsReadWhole) {
    ScopedTempDir dir;
    Bytes bytes = BigBuilder().AddRaw("tail.fsh", 0, 0).Build();
    dir.Put("a.big", bytes);  // the file ends right after the name's NUL
    BigArchive archive("a.big");
    EXPECT_STREQ(archive.entries[0].name, "tail.fsh");
}

TEST(BigArchiveTest, SwapBytes32ReversesTheFourBytes) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Build());
    BigArchive archive("a.big");
    std::uint32_t value = 0x11223344u;
    archive.SwapBytes32(value);
    EXPECT_EQ(value, 0x44332211u);
}

struct BadArchiveCase {
    const char* label;
    std::function<Bytes()> bytes;
};

class BadArchiveTest : public ::testing::TestWithParam<BadArchiveCase> {};

TEST_P(BadArchiveTest, IsRefusedAsNotValid) {
    ScopedTempDir dir;
    dir.Put("bad.big", GetParam().bytes());
    EXPECT_EQ(ErrorText("bad.big"), "Not a valid big file: bad.big");
}

Bytes Truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes TwoEntries() {
    return BigBuilder().Add("one.fsh").Add("two.fsh").Build();
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, BadArchiveTest,
    ::testing::Values(
        BadArchiveCase{"EmptyFile", [] { return Bytes{}; }},
        BadArchiveCase{"MagicBIG4", [] { return BigBuilder().Magic("BIG4").Build(); }},
        BadArchiveCase{"MagicLowerCase", [] { return BigBuilder().Magic("bigf").Build(); }},
        BadArchiveCase{"MagicOffByOneByte", [] { return BigBuilder().Magic("BIGG").Build(); }},
        BadArchiveCase{"MagicOnly", [] { return ToBytes("BIGF"); }},
        BadArchiveCase{"HeaderCutShort", [] { return ToBytes("BIGF\0\0\0\0\0\0\0"sv); }},
        BadArchiveCase{"EndsInsideEntryNumbers", [] { return Truncated(TwoEntries(), 16 + 5); }},
        BadArchiveCase{"EndsInsideName", [] { return Truncated(TwoEntries(), 16 + 8 + 3); }},
        BadArchiveCase{"EndsBeforeSecondEntry", [] { return Truncated(TwoEntries(), 16 + 16); }},
        BadArchiveCase{"NameWithoutNul",
                       [] {
                           Bytes b = BigBuilder().AddRaw(std::string(100, 'x'), 0, 0).Build();
                           b.push_back(0);
                           return b;
                       }},
        BadArchiveCase{"CountLargerThanTheFileHolds",
                       [] { return BigBuilder().Add("a.fsh").EntryCount(1000).Build(); }},
        BadArchiveCase{"HugeCount",
                       [] { return BigBuilder().Add("a.fsh").EntryCount(INT32_MAX).Build(); }},
        BadArchiveCase{
            "SignatureWithoutUnpackedSize",
            [] { return BigBuilder().Add("a.fsh", ToBytes("\x10\xFB\x01\x02")).Build(); }}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST(BigArchiveTest, CountThatExactlyFitsTheFileIsRead) {
    // Nine empty-named entries take 9 bytes each and the file ends there.
    ScopedTempDir dir;
    BigBuilder builder;
    for (int i = 0; i < 9; ++i) builder.AddRaw("", 0, 0);
    dir.Put("a.big", builder.Build());
    BigArchive archive("a.big");
    EXPECT_EQ(archive.entryCount, 9);
}

TEST(BigArchiveTest, FilesThatCannotBeOpened) {
    ScopedTempDir dir;
    std::filesystem::create_directory("folder.big");
    EXPECT_EQ(ErrorText("missing.big"), "Cannot open file: missing.big");
    EXPECT_EQ(ErrorText("folder.big"), "Cannot open file: folder.big");
}

TEST(BigArchiveTest, MessageHoldsTheNameInFull) {
    ScopedTempDir dir;
#ifdef _WIN32
    // The whole path stays within MAX_PATH, and every byte has the same meaning
    // in every ANSI code page.
    const std::string name = "%s%n%d long name " + std::string(100, 'q') + ".big";
#else
    const std::string name = "%s%n%d \xE9\xFF long name " + std::string(200, 'q') + ".big";
#endif
    EXPECT_EQ(ErrorText(name.c_str()), "Cannot open file: " + name);
    dir.Put(name, ToBytes("nope"));
    EXPECT_EQ(ErrorText(name.c_str()), "Not a valid big file: " + name);
}

}  // namespace
