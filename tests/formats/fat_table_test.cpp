/*
 * Exercises FatTable: records go in through AddRecord, archive names through SetArchiveName, and
 * Write or Bytes lays both out as a fat. A record's key is its name hash together with its bucket;
 * the first record with a key stays, and later ones are refused without a trace in the list or the
 * file. Several tests use entryIndex as a tag that tells which of two records with equal keys was
 * kept.
 */
#include "formats/fat_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "formats/format_error.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fat_image.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

using namespace fat_image;

FatRecord Record(std::uint32_t nameHash, std::uint32_t bucket, std::uint32_t entryIndex = 0) {
    FatRecord r;
    r.nameHash = nameHash;
    r.bucket = bucket;
    r.entryIndex = entryIndex;
    return r;
}

// Not a mere question: a record that is not refused has been added to the table by this call.
bool IsRefused(FatTable& table, const FatRecord& record) {
    return !table.AddRecord(record);
}

Bytes Slot(const Bytes& fat, int slot) {
    auto start = fat.begin() + static_cast<std::ptrdiff_t>(SlotAt(slot));
    return Bytes(start, start + kSlotSize);
}

// Pads with zeros to the 16 bytes of a slot. A text with a NUL inside must come as a std::string
// built with its length, since a plain literal would end at that NUL.
Bytes SlotBytes(std::string_view text) {
    Bytes b(text.begin(), text.end());
    b.resize(16, 0);
    return b;
}

TEST(FatTableTest, EmptyTableIsWrittenAs1612Bytes) {
    ScopedTempDir dir;
    FatTable table;
    table.Write("fifa.fat");
    Bytes fat = ReadFile("fifa.fat");
    ASSERT_EQ(fat.size(), SizeWith(0));
    const Bytes expected = LayOutFat({}, {});
    EXPECT_EQ(fat, expected);
}

TEST(FatTableTest, RecordsAreLaidOutLittleEndianInOrderOfAdding) {
    ScopedTempDir dir;
    FatTable table;
    FatRecord first = Record(0x11223344u, 200, 7);
    first.unpackedSize = 0xA1B2C3u;
    first.archiveIndex = 98;
    first.compressed = 1;
    FatRecord second = Record(0xCAFEBABEu, 3, 0xFFFFFFFFu);
    EXPECT_TRUE(table.AddRecord(first));
    EXPECT_TRUE(table.AddRecord(second));
    table.Write("fifa.fat");

    Bytes fat = ReadFile("fifa.fat");
    ASSERT_EQ(fat.size(), SizeWith(2));
    EXPECT_EQ(ReadLittleEndian32(fat, kRecordCountOffset), 2u);
    // Each record takes 20 bytes: hash, bucket and entry index in four each, the size 0xA1B2C3 as
    // C3 B2 A1 00, then archive index, compressed flag and two zero bytes. The fields left unset
    // in the second record come out as zeros.
    const Bytes expectedRecords = {
        0x44, 0x33, 0x22, 0x11, 200, 0, 0,    0,    7,    0,    0, 0, 0xC3, 0xB2,
        0xA1, 0,    98,   1,    0,   0, 0xBE, 0xBA, 0xFE, 0xCA, 3, 0, 0,    0,
        0xFF, 0xFF, 0xFF, 0xFF, 0,   0, 0,    0,    0,    0,    0, 0,
    };
    EXPECT_EQ(Bytes(fat.begin() + RecordAt(0), fat.begin() + RecordAt(2)), expectedRecords);
    EXPECT_EQ(ReadLittleEndian32(fat, RecordAt(2)), 0xFFFFFFFFu);
}

TEST(FatTableTest, SlotNamesOverTheFiller) {
    ScopedTempDir dir;
    FatTable table;
    // An untouched slot holds "zelvor" and zeros. A name overwrites only its own length and one
    // NUL, so ".big" covers five bytes and leaves the 'r', and "b.big" over "first-long.big"
    // covers six and leaves "long.big".
    table.SetArchiveName(0, ".big");
    table.SetArchiveName(1, "x.big");
    table.SetArchiveName(2, "abcdefghijk.big");  // 15 bytes, the longest name
    table.SetArchiveName(98, "a");
    table.SetArchiveName(3, "first-long.big");
    table.SetArchiveName(3, "b.big");  // a second name over a longer first one
    table.Write("fifa.fat");
    Bytes fat = ReadFile("fifa.fat");
    EXPECT_EQ(Slot(fat, 0), SlotBytes(std::string(".big\0r", 6)));
    EXPECT_EQ(Slot(fat, 1), SlotBytes("x.big"));
    EXPECT_EQ(Slot(fat, 2), SlotBytes("abcdefghijk.big"));
    EXPECT_EQ(Slot(fat, 3), SlotBytes(std::string("b.big\0long.big", 14)));
    EXPECT_EQ(Slot(fat, 4), SlotBytes("zelvor"));
    EXPECT_EQ(Slot(fat, 98), SlotBytes(std::string("a\0lvor", 6)));
    EXPECT_EQ(ReadLittleEndian32(fat, kSlotCountOffset), 99u);
}

// Slots run from 0 to 98, so -1 and 99 must change nothing; slots 0 and 98, the ends of the area,
// are checked for that. The 26 characters for slot 5 are cut to 15 and a NUL, and slot 6 behind it
// keeps its filler.
TEST(FatTableTest, OutOfRangeSlotsAndLongNamesStayInsideTheSlots) {
    FatTable table;
    table.SetArchiveName(-1, "neg.big");
    table.SetArchiveName(99, "past.big");
    table.SetArchiveName(5,
                         "sixteen-bytes.bi"
                         "g-and-more");
    // The vector needs a name of its own, because the span below points into it.
    const std::vector<unsigned char> fat = table.Bytes();
    const std::span<const unsigned char> slots(fat.data() + FatLayout::kSlotsOffset,
                                               FatLayout::kSlotCount * FatLayout::kSlotSize);
    EXPECT_EQ(std::memcmp(slots.data(), "zelvor", 7), 0);
    EXPECT_EQ(std::memcmp(slots.data() + 98 * 16, "zelvor", 7), 0);
    EXPECT_EQ(std::memcmp(slots.data() + 5 * 16, "sixteen-bytes.b\0", 16), 0);
    EXPECT_EQ(std::memcmp(slots.data() + 6 * 16, "zelvor", 7), 0);
}

TEST(FatTableTest, DuplicatesAreRefusedPerBucket) {
    FatTable table;
    EXPECT_TRUE(table.AddRecord(Record(0x33D3B953u, 51, 0)));   // aB.txt
    EXPECT_TRUE(IsRefused(table, Record(0x33D3B953u, 51, 1)));  // b!.txt: same hash, same bucket
    EXPECT_TRUE(table.AddRecord(Record(0x33D3B953u, 52, 2)));   // same hash, other bucket
    EXPECT_TRUE(table.AddRecord(Record(0x12345678u, 51, 3)));   // same bucket, other hash
    EXPECT_TRUE(IsRefused(table, Record(0x33D3B953u, 52, 4)));
    ASSERT_EQ(table.recordList().size(), 3u);
    EXPECT_EQ(table.recordList()[0].entryIndex, 0u);
    EXPECT_EQ(table.recordList()[1].entryIndex, 2u);
    EXPECT_EQ(table.recordList()[2].entryIndex, 3u);
}

TEST(FatTableTest, RefusedRecordsAreNotCountedInTheFile) {
    ScopedTempDir dir;
    FatTable table;
    EXPECT_TRUE(table.AddRecord(Record(1, 1)));
    EXPECT_TRUE(IsRefused(table, Record(1, 1, 9)));
    EXPECT_TRUE(table.AddRecord(Record(2, 1)));
    table.Write("fifa.fat");
    Bytes fat = ReadFile("fifa.fat");
    EXPECT_EQ(fat.size(), SizeWith(2));
    EXPECT_EQ(ReadLittleEndian32(fat, kRecordCountOffset), 2u);
}

TEST(FatTableTest, WriteReplacesAnOlderFileAndLeavesNoTemporaryFile) {
    ScopedTempDir dir;
    // At 5000 bytes the older file is longer than the 1612 written, so a leftover tail would show
    // in the size.
    dir.Put("fifa.fat", Bytes(5000, 0x55));
    FatTable table;
    table.Write("fifa.fat");
    EXPECT_EQ(ReadFile("fifa.fat").size(), SizeWith(0));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(FatTableTest, TargetThatCannotBeOpenedKeepsItsContent) {
    ScopedTempDir dir;
    std::filesystem::create_directory("fifa.fat");
    std::filesystem::create_directory("sub");
    FatTable table;
    for (const char* path : {"fifa.fat", "missing-folder/fifa.fat"}) {
        try {
            table.Write(path);
            // Reached only when Write does not throw; without it such a run would pass unnoticed.
            ADD_FAILURE() << "no failure for " << path;
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), CannotOpenForWritingText(path));
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory("fifa.fat"));
}

TEST(FatTableTest, ManyRecordsKeepTheFirstOfEachKeyInOrderOfAdding) {
    // Far more records than a bucket list held before it had to grow, with every
    // key offered a second time later on.
    ScopedTempDir dir;
    FatTable table;
    constexpr std::uint32_t kCount = 60000;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        // The odd factor makes the multiplication one-to-one modulo 2^32, so the 60000 hashes all
        // differ and none of these records is refused.
        EXPECT_TRUE(table.AddRecord(Record(i * 2654435761u, i % 3, i)));
    }
    for (std::uint32_t i = 0; i < kCount; i += 7) {
        // kCount + i lies above the indexes stored so far, so a record that replaced the kept one
        // would show in RecordWithKeysOf.
        const FatRecord again = Record(i * 2654435761u, i % 3, kCount + i);
        EXPECT_TRUE(IsRefused(table, again));
        ASSERT_NE(table.RecordWithKeysOf(again), nullptr);
        EXPECT_EQ(table.RecordWithKeysOf(again)->entryIndex, i);
    }
    // The same hash under another bucket is another key.
    EXPECT_TRUE(table.AddRecord(Record(5 * 2654435761u, 7, kCount)));
    ASSERT_EQ(table.recordList().size(), kCount + 1);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(table.recordList()[i].entryIndex, i);
    }

    table.Write("fifa.fat");
    const Bytes fat = ReadFile("fifa.fat");
    ASSERT_EQ(fat.size(), SizeWith(kCount + 1));
    EXPECT_EQ(ReadLittleEndian32(fat, kRecordCountOffset), kCount + 1);
    // The last record was added with entry index kCount at place kCount, so index equals place for
    // it too and one loop covers it; its hash is that of record 5.
    for (std::uint32_t i = 0; i <= kCount; ++i) {
        const std::size_t at = RecordAt(i);
        ASSERT_EQ(ReadLittleEndian32(fat, at + 8), i);
        ASSERT_EQ(ReadLittleEndian32(fat, at), i < kCount ? i * 2654435761u : 5 * 2654435761u);
    }
    EXPECT_EQ(ReadLittleEndian32(fat, RecordAt(kCount + 1)), 0xFFFFFFFFu);
}

TEST(FatTableTest, DuplicateTestAgreesWithAScanOfEveryEarlierRecord) {
    // Few distinct hashes over few buckets, so that keys repeat often; the zero
    // hash among them.
    std::mt19937 random(2024);
    // 1501 hashes over 6 buckets make 9006 possible keys for 6000 draws, which leaves room for
    // both repeats and new keys.
    std::uniform_int_distribution<std::uint32_t> hash(0, 1500);
    std::uniform_int_distribution<std::uint32_t> bucket(0, 5);
    FatTable table;
    std::vector<FatRecord> kept;
    for (std::uint32_t i = 0; i < 6000; ++i) {
        const FatRecord record = Record(hash(random) * 0x01000193u, bucket(random), i);
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const FatRecord& earlier) {
            return earlier.bucket == record.bucket && earlier.nameHash == record.nameHash;
        });
        // IsRefused adds the record when its key is new, and kept takes it in the same case; the
        // two must stay in step for later rounds to compare rightly.
        ASSERT_EQ(IsRefused(table, record), seen) << i;
        if (!seen) kept.push_back(record);
        // The record that refused it is the earlier one with its keys.
        const FatRecord* keeper = table.RecordWithKeysOf(record);
        ASSERT_NE(keeper, nullptr) << i;
        const auto earlier = std::find_if(kept.begin(), kept.end(), [&](const FatRecord& k) {
            return k.bucket == record.bucket && k.nameHash == record.nameHash;
        });
        ASSERT_EQ(keeper->entryIndex, earlier->entryIndex) << i;
    }
    // 1501 is just beyond the drawn numbers, and the odd factor keeps its product apart from
    // theirs, so this key was never added and the answer is nullptr.
    EXPECT_EQ(table.RecordWithKeysOf(Record(1501 * 0x01000193u, 0)), nullptr);
    ASSERT_EQ(table.recordList().size(), kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        ASSERT_EQ(table.recordList()[k].entryIndex, kept[k].entryIndex);
    }
}

// Called before the key exists and again after, Prefetch must neither add the key, which would
// make the first AddRecord fail, nor lose it, which would let the second one in.
TEST(FatTableTest, PrefetchChangesNothing) {
    FatTable table;
    table.Prefetch(3, 42);
    EXPECT_TRUE(table.AddRecord(Record(42, 3)));
    table.Prefetch(3, 42);
    table.Prefetch(300, 1);  // any bucket number is safe
    EXPECT_TRUE(IsRefused(table, Record(42, 3)));
    EXPECT_EQ(table.recordList().size(), 1u);
}

}  // namespace

}  // namespace zelvor
