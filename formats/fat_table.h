// The fat being built: 99 archive-name slots, one record per archived file and
// the duplicate test; Write lays it out as the fat file.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>

#include "formats/fat_keys.h"
#include "formats/name_hash_set.h"

// One 20-byte record of the fat, in file order.
struct FatRecord {
    std::uint32_t nameHash = 0;
    std::uint32_t bucket = 0;  // 0 to 255
    std::uint32_t entryIndex = 0;
    std::uint32_t unpackedSize = 0;
    std::uint8_t archiveIndex = 0;  // slot of the entry's archive, 0 to 98
    std::uint8_t compressed = 0;
    std::uint16_t reserved = 0;
};

class FatTable {
  public:
    static constexpr int kSlotCount = 99;
    static constexpr int kSlotSize = 16;
    static constexpr int kMaxArchiveNameLength = kSlotSize - 1;

    FatTable();

    // Copies `name` and its NUL to the start of `slot`; the rest of the slot stays.
    // Names longer than 15 bytes are cut, slots outside 0..98 are ignored.
    void SetArchiveName(int slot, std::string_view name);

    // Appends `record` unless its nameHash already stands under its bucket; then
    // throws FormatError with an empty text and changes nothing. The test costs
    // the same however many records the table holds.
    void AddRecord(FatRecord record);
    // Starts fetching from memory what AddRecord will read to test a record with
    // these keys, so that the test of a later record costs no wait. A hint only:
    // nothing changes.
    void Prefetch(std::uint32_t bucket, std::uint32_t nameHash) const {
        buckets[bucket & 0xFFu].Prefetch(nameHash);
    }

    // Writes the fat file to `path`, replacing any existing file only once the
    // whole new file is on disk. Throws FormatError "Cannot open for writing: %s"
    // or, when writing fails later, a text that names the path.
    void Write(const char* path) const;

    const std::array<unsigned char, kSlotCount * kSlotSize>& archiveNameSlots() const {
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
};
