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
// archiveIndex u8, compressed u8, reserved u16.
#include "formats/fat_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/byte_order.h"
#include "formats/format_error.h"
#include "formats/replace_file.h"

namespace {

constexpr unsigned char kMagic[4] = {'B', 'F', 'A', 'T'};
constexpr std::uint32_t kFormatConstant = 142434;
constexpr std::uint32_t kMarker = 0xFFFFFFFFu;
constexpr std::uint32_t kRecordSize = 20;
constexpr char kFiller[] = "zelvor";  // written with its NUL into every unnamed slot
constexpr std::size_t kRecordsPerChunk = 4096;
constexpr std::size_t kFirstBucketSlots = 16;

void StoreRecord(unsigned char* p, const FatRecord& record) {
    StoreLittleEndian32(p, record.nameHash);
    StoreLittleEndian32(p + 4, record.bucket);
    StoreLittleEndian32(p + 8, record.entryIndex);
    StoreLittleEndian32(p + 12, record.unpackedSize);
    p[16] = record.archiveIndex;
    p[17] = record.compressed;
    StoreLittleEndian16(p + 18, record.reserved);
}

}  // namespace

FatTable::FatTable() {
    archiveNames.fill(0);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        std::memcpy(archiveNames.data() + slot * kSlotSize, kFiller, sizeof kFiller);
    }
    // The bucket sets double when they fill up. Started at sizes spread over one
    // doubling, they do not all double at once, so the memory they take together
    // stays near its average instead of jumping.
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        buckets[b].Reserve(kFirstBucketSlots + kFirstBucketSlots * b / buckets.size());
    }
}

void FatTable::SetArchiveName(int slot, std::string_view name) {
    if (slot < 0 || slot >= kSlotCount) return;
    name = name.substr(0, kMaxArchiveNameLength);
    unsigned char* start = archiveNames.data() + slot * kSlotSize;
    std::memcpy(start, name.data(), name.size());
    start[name.size()] = 0;  // the bytes after the NUL keep what they held
}

void FatTable::AddRecord(FatRecord record) {
    // The record goes in first and comes out again unless its hash is new under
    // its bucket, so that the hash set is searched once and running out of
    // memory in either step leaves the table as it was.
    records.push_back(record);
    bool added;
    try {
        added = buckets[record.bucket & 0xFFu].Insert(record.nameHash);
    } catch (...) {
        records.pop_back();
        throw;
    }
    if (!added) {
        records.pop_back();
        throw FormatError("");
    }
}

void FatTable::Write(const char* path) const {
    // Allocated before anything is opened: running out of memory then leaves
    // every file as it was, also where the fat would be overwritten in place.
    std::vector<unsigned char> chunk(std::min(records.size(), kRecordsPerChunk) * kRecordSize);
    ReplacementFile file(path);
    if (!file.isOpen()) throw FormatError(std::string("Cannot open for writing: ") + path);

    auto fail = [&] {
        throw FormatError(std::string("Cannot write file: ") + path + " (" + file.error() + "). " +
                          (file.inPlace() ? "The file is incomplete and must be written again."
                                          : "The previous file was left unchanged."));
    };

    unsigned char head[12];
    std::memcpy(head, kMagic, 4);
    StoreLittleEndian32(head + 4, kFormatConstant);
    StoreLittleEndian32(head + 8, kSlotCount);
    if (!file.Write(head, sizeof head) || !file.Write(archiveNames.data(), archiveNames.size())) {
        fail();
    }

    unsigned char recordHead[12];
    StoreLittleEndian32(recordHead, kMarker);
    StoreLittleEndian32(recordHead + 4, kRecordSize);
    StoreLittleEndian32(recordHead + 8, static_cast<std::uint32_t>(records.size()));
    if (!file.Write(recordHead, sizeof recordHead)) fail();

    auto next = records.begin();
    for (std::size_t left = records.size(); left > 0;) {
        const std::size_t count = std::min(kRecordsPerChunk, left);
        for (std::size_t k = 0; k < count; ++k, ++next) {
            StoreRecord(chunk.data() + k * kRecordSize, *next);
        }
        if (!file.Write(chunk.data(), count * kRecordSize)) fail();
        left -= count;
    }

    unsigned char end[4];
    StoreLittleEndian32(end, kMarker);
    if (!file.Write(end, sizeof end) || !file.Commit()) fail();
}
