// The fat being built: 99 archive-name slots, one record per archived file and
// the duplicate test; Write lays it out as the fat file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "formats/fat_keys.h"
#include "formats/file_system.h"
#include "formats/name_hash_set.h"

namespace zelvor {

// One 20-byte record of the fat, in file order.
struct FatRecord {
    std::uint32_t nameHash = 0;
    std::uint32_t bucket = 0;  // 0 to 255
    std::uint32_t entryIndex = 0;
    std::uint32_t unpackedSize = 0;
    std::uint8_t archiveIndex = 0;  // slot of the entry's archive, 0 to 98
    std::uint8_t compressed = 0;
    std::uint16_t reserved = 0;

    friend bool operator==(const FatRecord&, const FatRecord&) = default;
};

// The fat file, little-endian throughout:
//
//   offset          size      value
//   0               4         "BFAT"
//   4               4         142434, a constant of the format
//   8               4         99, the number of archive-name slots
//   12              1584      the 99 slots of 16 bytes: slot i at 12 + 16 * i
//   1596            4         0xFFFFFFFF
//   1600            4         20, the size of a record
//   1604            4         N, the number of records
//   1608            20 * N    the records in the order they were added
//   1608 + 20 * N   4         0xFFFFFFFF
//
// One record: nameHash u32, bucket u32, entryIndex u32, unpackedSize u32,
// archiveIndex u8, compressed u8, reserved u16. The writer (FatTable::Write)
// and the reader (fat_file.h) both lay it out from these constants.
struct FatLayout {
    static constexpr unsigned char kMagic[4] = {'B', 'F', 'A', 'T'};
    static constexpr std::uint32_t kFormatConstant = 142434;
    static constexpr std::uint32_t kMarker = 0xFFFFFFFFu;
    static constexpr int kSlotCount = 99;
    static constexpr int kSlotSize = 16;
    static constexpr std::size_t kRecordSize = 20;
    // Written with its NUL into every slot that no archive names.
    static constexpr char kFiller[] = "zelvor";

    static constexpr std::size_t kFormatConstantOffset = 4;
    static constexpr std::size_t kSlotCountOffset = 8;
    static constexpr std::size_t kSlotsOffset = 12;
    static constexpr std::size_t kRecordMarkerOffset = kSlotsOffset + kSlotCount * kSlotSize;
    static constexpr std::size_t kRecordSizeOffset = kRecordMarkerOffset + 4;
    static constexpr std::size_t kRecordCountOffset = kRecordSizeOffset + 4;
    static constexpr std::size_t kRecordsOffset = kRecordCountOffset + 4;
    // A fat without records; each record adds kRecordSize.
    static constexpr std::size_t kEmptySize = kRecordsOffset + 4;
};
static_assert(FatLayout::kRecordsOffset == 1608 && FatLayout::kEmptySize == 1612);

// A record to and from its 20 bytes in the file.
void StoreFatRecord(unsigned char* p, const FatRecord& record);
FatRecord LoadFatRecord(const unsigned char* p);

class FatTable {
  public:
    static constexpr int kSlotCount = FatLayout::kSlotCount;
    static constexpr int kSlotSize = FatLayout::kSlotSize;
    static constexpr int kMaxArchiveNameLength = kSlotSize - 1;

    FatTable();

    // Copies `name` and its NUL to the start of `slot`; the rest of the slot stays.
    // Names longer than 15 bytes are cut, slots outside 0..98 are ignored.
    void SetArchiveName(int slot, std::string_view name);

    // Appends `record` and returns true, unless its nameHash already stands
    // under its bucket: then returns false and changes nothing. The test costs
    // the same however many records the table holds.
    [[nodiscard]] bool AddRecord(FatRecord record);
    // The record that keeps the keys of `record` (its nameHash under its
    // bucket), the one that refused it; null when the table holds none. The
    // first call makes an index of the records by their keys (5 to 10 bytes a
    // record), which the table then keeps, so that a run that refuses nothing
    // pays nothing for it.
    const FatRecord* RecordWithKeysOf(const FatRecord& record) const;
    // Starts fetching from memory what AddRecord will read to test a record with
    // these keys, so that the test of a later record costs no wait. A hint only:
    // nothing changes.
    void Prefetch(std::uint32_t bucket, std::uint32_t nameHash) const {
        buckets[bucket & 0xFFu].Prefetch(nameHash);
    }

    // Writes the fat file to `path`, replacing any existing file only once the
    // whole new file is on disk. Throws FormatError "Cannot open for writing: %s"
    // or, when writing fails later, a text that names the path. The file is
    // written through `files`.
    void Write(const char* path, FileSystem& files = FileSystem::Default()) const;
    // The bytes that Write writes.
    std::vector<unsigned char> Bytes() const;

    // The 99 slots as Write lays them out (check compares an old fat's with them).
    const std::array<unsigned char, kSlotCount * kSlotSize>& slotBytes() const {
        return archiveNames;
    }
    const std::deque<FatRecord>& recordList() const { return records; }

  private:
    std::array<unsigned char, kSlotCount * kSlotSize> archiveNames;
    // In the order of adding. A deque grows by blocks and never moves what it
    // holds, so the table needs little more memory than its records.
    std::deque<FatRecord> records;
    // The name hashes of the records, by bucket: the duplicate test.
    std::array<NameHashSet, 256> buckets;
    // RecordWithKeysOf's index, once made: open addressing by keys, at most
    // four fifths full, each slot a record's position in `records` plus 1 (0:
    // empty). A fat counts its records in 32 bits.
    mutable std::vector<std::uint32_t> byKeys;

    std::size_t KeysHome(const FatRecord& record) const;
    void IndexRecords(std::size_t slots) const;
    void IndexRecord(std::size_t position) const;
};

}  // namespace zelvor
