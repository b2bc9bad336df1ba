// The fat file as the tests know it, apart from formats/: its layout with
// named offsets, a reading of its bytes and the bytes laid out from slot
// names and records. Little-endian throughout:
//
//   offset          size      value
//   0               4         "BFAT"
//   4               4         142434
//   8               4         99, the number of slots
//   12              99 * 16   the archive-name slots
//   1596            4         0xFFFFFFFF
//   1600            4         20, the size of a record
//   1604            4         N, the number of records
//   1608            20 * N    the records
//   1608 + 20 * N   4         0xFFFFFFFF
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bytes.h"

namespace zelvor {

namespace fat_image {
inline constexpr std::uint32_t kFormatConstant = 142434;
inline constexpr std::uint32_t kMarker = 0xFFFFFFFFu;
inline constexpr std::size_t kSlotCount = 99;
inline constexpr std::size_t kSlotSize = 16;
inline constexpr std::size_t kRecordSize = 20;
// Written into every slot that no archive names.
inline constexpr char kFiller[] = "zelvor";

inline constexpr std::size_t kFormatConstantOffset = 4;
inline constexpr std::size_t kSlotCountOffset = 8;
inline constexpr std::size_t kSlotsOffset = 12;
inline constexpr std::size_t kRecordMarkerOffset = 1596;
inline constexpr std::size_t kRecordSizeOffset = 1600;
inline constexpr std::size_t kRecordCountOffset = 1604;
inline constexpr std::size_t kRecordsOffset = 1608;

// The size of a fat of `records` records (1612 bytes without any).
constexpr std::size_t SizeWith(std::size_t records) {
    return kRecordsOffset + kRecordSize * records + 4;
}
// Where record `k` begins.
constexpr std::size_t RecordAt(std::size_t k) {
    return kRecordsOffset + kRecordSize * k;
}
// Where slot `slot` begins.
constexpr std::size_t SlotAt(std::size_t slot) {
    return kSlotsOffset + kSlotSize * slot;
}
}  // namespace fat_image

// One 20-byte record: four numbers, archive index, compressed flag, two bytes
// that are always 0.
struct FatImageRecord {
    std::uint32_t nameHash = 0;
    std::uint32_t bucket = 0;
    std::uint32_t entryIndex = 0;
    std::uint32_t unpackedSize = 0;
    unsigned archiveIndex = 0;
    unsigned compressed = 0;
    unsigned reserved = 0;
    bool operator==(const FatImageRecord&) const = default;
};

struct FatImage {
    // Magic, the fixed numbers and both markers as they must be, and a size
    // that matches the record count. Nothing else is read when false.
    bool wellFormed = false;
    std::vector<std::string> slots;  // the 99 slot texts up to their NUL
    std::vector<FatImageRecord> records;

    // The slot texts before the first filler: the archives read, in order.
    std::vector<std::string> NamedSlots() const;
};

FatImage ReadFatImage(const Bytes& fat);

// The fat that names `archives` in slots 0, 1, ... (the filler in the others)
// and holds `records`.
Bytes LayOutFat(const std::vector<std::string>& archives,
                const std::vector<FatImageRecord>& records);

}  // namespace zelvor
