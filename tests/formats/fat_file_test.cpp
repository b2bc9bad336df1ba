/*
 * Checks the reading of fat files, from memory with ParseFat and from disk with ReadFat and
 * FatReader. Good input comes from the tests' own LayOutFat or from FatTable, so the reader is
 * held against the writer as well as against a separate layout. Bad input is SmallFat with one
 * thing damaged; the same list of damages goes both ways and must give the same refusal word for
 * word. Refusals arrive as FormatError, and "(taken)" stands for input that was accepted.
 */
#include "formats/fat_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/fat_table.h"
#include "formats/format_error.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fat_bytes.h"
#include "tests/support/fat_image.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

using namespace fat_image;

// A fat as the writer lays it out, built by the tests' own layout: slots 0
// and 1 named, two records.
Bytes SmallFat() {
    // A record's fields run name hash, bucket, entry index, unpacked size, archive index,
    // compressed flag. The last two are 0 and 1, then 1 and 0, so a reader that swapped them would
    // be caught. The image is 1612 + 2 * 20 = 1652 bytes long, which the damage cases below count
    // on.
    return LayOutFat({"data.big", ".big"}, {{0xD97D1F52u, 146u, 0u, 7u, 0, 1},
                                            {0x33D3B953u, 51u, 4u, 0x00FFFFFFu, 1, 0}});
}

// Gives the refusal's text, or "(taken)" when ParseFat accepts the bytes, so that a missing
// refusal shows up as a readable difference. An exception of another type passes through and fails
// the test.
std::string RefusalOf(const Bytes& bytes) {
    try {
        ParseFat(bytes, "x.fat");
    } catch (const FormatError& error) {
        return error.message();
    }
    return "(taken)";
}

TEST(FatFileTest, ReadsWhatTheWriterLaysOut) {
    const FatFile fat = ParseFat(SmallFat(), "x.fat");
    EXPECT_EQ(fat.SlotName(0), "data.big");
    EXPECT_EQ(fat.SlotName(1), ".big");
    EXPECT_FALSE(fat.SlotUnused(0));
    EXPECT_FALSE(fat.SlotUnused(1));
    for (int slot = 2; slot < 99; ++slot) EXPECT_TRUE(fat.SlotUnused(slot)) << slot;
    ASSERT_EQ(fat.records.size(), 2u);
    EXPECT_EQ(fat.records[0].nameHash, 0xD97D1F52u);
    EXPECT_EQ(fat.records[0].bucket, 146u);
    EXPECT_EQ(fat.records[0].unpackedSize, 7u);
    EXPECT_EQ(fat.records[0].compressed, 1);
    EXPECT_EQ(fat.records[1].entryIndex, 4u);
    EXPECT_EQ(fat.records[1].unpackedSize, 0x00FFFFFFu);
    EXPECT_EQ(fat.records[1].archiveIndex, 1);
}

TEST(FatFileTest, TakesBackWhatTheTableWrites) {
    ScopedTempDir dir;
    FatTable table;
    table.SetArchiveName(0, "a.big");
    table.SetArchiveName(1, "bb.big");
    for (std::uint32_t k = 0; k < 5000; ++k) {  // more than one chunk of the writer
        FatRecord record;
        // The products stay distinct, at most 4999 * 7919 = 39587081, so no record is refused as a
        // duplicate.
        record.nameHash = k * 7919u;
        record.bucket = k % 256;
        record.entryIndex = k;
        record.unpackedSize = k * 3;
        record.archiveIndex = static_cast<std::uint8_t>(k % 2);
        record.compressed = static_cast<std::uint8_t>(k % 3 == 0);
        ASSERT_TRUE(table.AddRecord(record));
    }
    table.Write("fifa.fat");
    const Bytes written = ReadFile("fifa.fat");
    EXPECT_EQ(table.Bytes(), written);

    const FatFile fat = ReadFat("fifa.fat");
    // Raw bytes are compared rather than names, so what lies behind a name's NUL must survive the
    // reading too.
    EXPECT_EQ(
        std::memcmp(fat.slots.data(), written.data() + FatLayout::kSlotsOffset, fat.slots.size()),
        0);
    ASSERT_EQ(fat.records.size(), table.recordList().size());
    for (std::size_t k = 0; k < fat.records.size(); ++k) {
        const FatRecord& a = fat.records[k];
        const FatRecord& b = table.recordList()[k];
        ASSERT_TRUE(a.nameHash == b.nameHash && a.bucket == b.bucket &&
                    a.entryIndex == b.entryIndex && a.unpackedSize == b.unpackedSize &&
                    a.archiveIndex == b.archiveIndex && a.compressed == b.compressed)
            << k;
    }
}

// One way to spoil a good fat. damage edits the bytes in place and may change how many there are;
// why is the message after "x.fat is not a fat file: ". name becomes part of the test's name, so
// it must be unique and hold only letters, digits or underscores.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::string why;
};

class FatFileDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(FatFileDamageTest, IsRefusedSayingWhy) {
    Bytes fat = SmallFat();
    GetParam().damage(fat);
    EXPECT_EQ(RefusalOf(fat), "x.fat is not a fat file: " + GetParam().why);
}

// The end marker follows the last record: 1608 + 2 * 20 = 1648. Byte kEnd + 3 is its highest, so
// 0x7F there turns 0xFFFFFFFF into 0x7FFFFFFF.
const std::size_t kEnd = RecordAt(2);

// The expected numbers follow from the layout: 1612 bytes without records and 20 more for each, so
// 3 records need 1672. 4294967295 records need 85899347512 bytes, a sum that does not fit in 32
// bits. The length must match exactly; one byte more or less is refused. An empty file is called
// too short, not lacking "BFAT", so the length is tested before the magic. Bucket 256 and slot 99
// are the first values out of range. In Reserved, byte 19 is the high byte of a 16-bit field,
// hence 256.
INSTANTIATE_TEST_SUITE_P(
    Layout, FatFileDamageTest,
    ::testing::Values(
        DamageCase{"Empty", [](Bytes& f) { f.clear(); },
                   "it is 0 bytes long, shorter than the 1612 bytes of a fat without records"},
        DamageCase{"CutInTheSlots", [](Bytes& f) { f.resize(700); },
                   "it is 700 bytes long, shorter than the 1612 bytes of a fat without records"},
        DamageCase{"Magic", [](Bytes& f) { f[3] = 'X'; }, "it does not begin with \"BFAT\""},
        DamageCase{"BigArchive", [](Bytes& f) { std::memcpy(f.data(), "BIGF", 4); },
                   "it does not begin with \"BFAT\""},
        DamageCase{"FormatConstant",
                   [](Bytes& f) { PutLittleEndian32(f, kFormatConstantOffset, 142435); },
                   "its format constant is 142435, not 142434"},
        DamageCase{"SlotCount", [](Bytes& f) { PutLittleEndian32(f, kSlotCountOffset, 100); },
                   "it has 100 archive slots, not 99"},
        DamageCase{"SlotWithoutNul",
                   [](Bytes& f) { std::memset(f.data() + SlotAt(5), 'a', kSlotSize); },
                   "archive slot 5 has no NUL in its 16 bytes"},
        DamageCase{"RecordMarker", [](Bytes& f) { PutLittleEndian32(f, kRecordMarkerOffset, 0); },
                   "the marker before the records is 0x00000000, not 0xFFFFFFFF"},
        DamageCase{"RecordSize", [](Bytes& f) { PutLittleEndian32(f, kRecordSizeOffset, 24); },
                   "its records are 24 bytes long, not 20"},
        DamageCase{"CountTooLarge", [](Bytes& f) { PutLittleEndian32(f, kRecordCountOffset, 3); },
                   "it says 3 records, which take 1672 bytes, but it is 1652 bytes long"},
        DamageCase{"CountHuge",
                   [](Bytes& f) { PutLittleEndian32(f, kRecordCountOffset, 0xFFFFFFFF); },
                   "it says 4294967295 records, which take 85899347512 bytes, but it is 1652 "
                   "bytes long"},
        DamageCase{"LastByteCut", [](Bytes& f) { f.pop_back(); },
                   "it says 2 records, which take 1652 bytes, but it is 1651 bytes long"},
        DamageCase{"BytesAfterTheEnd", [](Bytes& f) { f.push_back(0); },
                   "it says 2 records, which take 1652 bytes, but it is 1653 bytes long"},
        DamageCase{"EndMarker", [](Bytes& f) { f[kEnd + 3] = 0x7F; },
                   "the end marker is 0x7FFFFFFF, not 0xFFFFFFFF"},
        DamageCase{"Bucket", [](Bytes& f) { PutLittleEndian32(f, RecordAt(1) + 4, 256); },
                   "record 1 has bucket 256, beyond 255"},
        DamageCase{"ArchiveSlot", [](Bytes& f) { f[RecordAt(0) + 16] = 99; },
                   "record 0 names archive slot 99, beyond the 99 slots"},
        DamageCase{"CompressedFlag", [](Bytes& f) { f[RecordAt(0) + 17] = 2; },
                   "record 0 has compressed flag 2, neither 0 nor 1"},
        DamageCase{"Reserved", [](Bytes& f) { f[RecordAt(1) + 19] = 1; },
                   "record 1 has 256 in its reserved field, not 0"}),
    [](const auto& param) { return std::string(param.param.name); });

// Read from a file a chunk at a time, a fat is refused for what it is refused
// in memory, with the same words.
TEST_P(FatFileDamageTest, IsRefusedTheSameWhenReadFromAFile) {
    ScopedTempDir dir;
    Bytes fat = SmallFat();
    GetParam().damage(fat);
    // The file bears the name that RefusalOf passes to ParseFat, so both tests can expect the same
    // text.
    WriteFile("x.fat", fat);
    std::string refusal = "(taken)";
    try {
        ReadFat("x.fat");
    } catch (const FormatError& error) {
        refusal = error.message();
    }
    EXPECT_EQ(refusal, "x.fat is not a fat file: " + GetParam().why);
}

// A record past the first chunk is checked too, and the records before it were
// handed out as they are.
TEST(FatFileTest, ReaderChecksEveryChunk) {
    ScopedTempDir dir;
    std::vector<FatImageRecord> records;
    for (std::uint32_t k = 0; k < 5000; ++k) records.push_back({k, k % 256, k, k, 0, 0});
    Bytes fat = LayOutFat({"a.big"}, records);
    // Record 4500 must lie in the second chunk: kRecordsPerChunk has to be above 4000 for
    // first[4000] to exist, and at most 4500 for the first Next() to succeed. Another chunk size
    // may need other record numbers here. Offset 17 within a record is the compressed flag.
    fat[RecordAt(4500) + 17] = 2;
    WriteFile("x.fat", fat);

    FatReader reader("x.fat");
    EXPECT_EQ(reader.recordCount(), 5000u);
    EXPECT_EQ(reader.size(), SizeWith(5000));
    EXPECT_EQ(reader.head().SlotName(0), "a.big");
    const auto first = reader.Next();
    ASSERT_EQ(first.size(), FatReader::kRecordsPerChunk);
    EXPECT_EQ(first[4000].nameHash, 4000u);
    std::string refusal = "(taken)";
    try {
        reader.Next();
    } catch (const FormatError& error) {
        refusal = error.message();
    }
    EXPECT_EQ(refusal,
              "x.fat is not a fat file: record 4500 has compressed flag 2, neither 0 nor 1");
}

TEST(FatFileTest, ReadingAFatNamesThePath) {
    ScopedTempDir dir;
    std::filesystem::create_directory("folder.fat");
    WriteFile("short.fat", ToBytes("BFAT"));
    WriteFile("good.fat", SmallFat());
    const auto refusal = [](const char* path) -> std::string {
        try {
            ReadFat(path);
        } catch (const FormatError& error) {
            return error.message();
        }
        return "(taken)";
    };
    EXPECT_EQ(refusal("missing.fat"), CannotOpenText("missing.fat"));
    EXPECT_EQ(refusal("folder.fat"), CannotOpenText("folder.fat"));
    EXPECT_EQ(refusal("short.fat"),
              "short.fat is not a fat file: it is 4 bytes long, shorter than the 1612 bytes of a "
              "fat without records");
    EXPECT_EQ(ReadFat("good.fat").records.size(), 2u);
}

}  // namespace

}  // namespace zelvor
