// The layout is drawn in fat_table.h.
#include "formats/fat_table.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/byte_order.h"
#include "formats/file_system.h"
#include "formats/format_error.h"

namespace zelvor {

namespace {

constexpr std::size_t kRecordsPerChunk = 4096;
constexpr std::size_t kFirstBucketSlots = 16;
constexpr std::size_t kFirstIndexSlots = 1024;
constexpr std::size_t kIndexLoadNumerator = 4;
constexpr std::size_t kIndexLoadDenominator = 5;

// The buffer in which LayOut lays out the records, a chunk at a time.
std::vector<unsigned char> ChunkFor(const std::deque<FatRecord>& records) {
    return std::vector<unsigned char>(std::min(records.size(), kRecordsPerChunk) *
                                      FatLayout::kRecordSize);
}

// Hands the file's bytes to `put` (which takes a pointer and a count and
// returns false on failure) in order; stops at the first failure. `chunk` is
// ChunkFor(records), allocated before, so that nothing is allocated once the
// first bytes are out.
template <class Put>
bool LayOut(const std::array<unsigned char, FatLayout::kSlotCount * FatLayout::kSlotSize>& slots,
            const std::deque<FatRecord>& records, std::vector<unsigned char>& chunk, Put put) {
    using L = FatLayout;
    unsigned char head[L::kSlotsOffset];
    std::memcpy(head, L::kMagic, sizeof L::kMagic);
    StoreLittleEndian32(head + L::kFormatConstantOffset, L::kFormatConstant);
    StoreLittleEndian32(head + L::kSlotCountOffset, L::kSlotCount);
    if (!put(head, sizeof head) || !put(slots.data(), slots.size())) return false;

    unsigned char recordHead[L::kRecordsOffset - L::kRecordMarkerOffset];
    StoreLittleEndian32(recordHead, L::kMarker);
    StoreLittleEndian32(recordHead + 4, static_cast<std::uint32_t>(L::kRecordSize));
    StoreLittleEndian32(recordHead + 8, static_cast<std::uint32_t>(records.size()));
    if (!put(recordHead, sizeof recordHead)) return false;

    auto next = records.begin();
    for (std::size_t left = records.size(); left > 0;) {
        const std::size_t count = std::min(kRecordsPerChunk, left);
        for (std::size_t k = 0; k < count; ++k, ++next) {
            StoreFatRecord(chunk.data() + k * L::kRecordSize, *next);
        }
        if (!put(chunk.data(), count * L::kRecordSize)) return false;
        left -= count;
    }

    unsigned char end[4];
    StoreLittleEndian32(end, L::kMarker);
    return put(end, sizeof end);
}

}  // namespace

void StoreFatRecord(unsigned char* p, const FatRecord& record) {
    StoreLittleEndian32(p, record.nameHash);
    StoreLittleEndian32(p + 4, record.bucket);
    StoreLittleEndian32(p + 8, record.entryIndex);
    StoreLittleEndian32(p + 12, record.unpackedSize);
    p[16] = record.archiveIndex;
    p[17] = record.compressed;
    StoreLittleEndian16(p + 18, record.reserved);
}

FatRecord LoadFatRecord(const unsigned char* p) {
    FatRecord record;
    record.nameHash = LoadLittleEndian32(p);
    record.bucket = LoadLittleEndian32(p + 4);
    record.entryIndex = LoadLittleEndian32(p + 8);
    record.unpackedSize = LoadLittleEndian32(p + 12);
    record.archiveIndex = p[16];
    record.compressed = p[17];
    record.reserved = LoadLittleEndian16(p + 18);
    return record;
}

FatTable::FatTable() {
    archiveNames.fill(0);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        std::memcpy(archiveNames.data() + slot * kSlotSize, FatLayout::kFiller,
                    sizeof FatLayout::kFiller);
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

bool FatTable::AddRecord(FatRecord record) {
    // The index has room for one more before anything changes.
    if (!byKeys.empty() &&
        (records.size() + 1) * kIndexLoadDenominator > byKeys.size() * kIndexLoadNumerator) {
        IndexRecords(byKeys.size() * 2);
    }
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
        return false;
    }
    if (!byKeys.empty()) IndexRecord(records.size() - 1);
    return true;
}

const FatRecord* FatTable::RecordWithKeysOf(const FatRecord& record) const {
    // Made two thirds full: it grows when four fifths are.
    if (byKeys.empty()) IndexRecords(std::max(kFirstIndexSlots, records.size() * 3 / 2));
    for (std::size_t at = KeysHome(record);; at = at + 1 == byKeys.size() ? 0 : at + 1) {
        if (byKeys[at] == 0) return nullptr;
        const FatRecord& held = records[byKeys[at] - 1];
        if (held.nameHash == record.nameHash && (held.bucket & 0xFFu) == (record.bucket & 0xFFu)) {
            return &held;
        }
    }
}

std::size_t FatTable::KeysHome(const FatRecord& record) const {
    // The keys mixed by a multiplication; the high bits of the product pick the
    // slot among any number of them.
    const std::uint64_t keys = std::uint64_t{record.bucket & 0xFFu} << 32 | record.nameHash;
    const auto mixed = static_cast<std::uint32_t>((keys * 0x9E3779B97F4A7C15ull) >> 32);
    return static_cast<std::size_t>((std::uint64_t{mixed} * byKeys.size()) >> 32);
}

void FatTable::IndexRecords(std::size_t slots) const {
    // Allocated first: running out of memory leaves the index as it was.
    std::vector<std::uint32_t> index(slots, 0);
    byKeys.swap(index);
    for (std::size_t k = 0; k < records.size(); ++k) IndexRecord(k);
}

void FatTable::IndexRecord(std::size_t position) const {
    std::size_t at = KeysHome(records[position]);
    while (byKeys[at] != 0) at = at + 1 == byKeys.size() ? 0 : at + 1;
    byKeys[at] = static_cast<std::uint32_t>(position + 1);
}

void FatTable::Write(const char* path, FileSystem& files) const {
    // Allocated before anything is opened: running out of memory then leaves
    // every file as it was, also where the fat would be overwritten in place.
    std::vector<unsigned char> chunk = ChunkFor(records);
    const std::unique_ptr<OutputFile> opened = files.ReplaceFile(path);
    OutputFile& file = *opened;
    auto fail = [&] {
        FormatDetail detail;
        detail.why = file.error();
        detail.systemError = file.errorNumber();
        throw FormatError(WriteFailureText(path, file), std::move(detail));
    };
    if (!file.isOpen()) {
        // A refusal with a reason (a link that is not followed) says why.
        if (!file.error().empty()) fail();
        throw FormatError(std::string("Cannot open for writing: ") + path,
                          SystemFailure(file.errorNumber()));
    }

    const bool written =
        LayOut(archiveNames, records, chunk,
               [&](const void* data, std::size_t count) { return file.Write(data, count); });
    if (!written || !file.Commit()) fail();
}

std::vector<unsigned char> FatTable::Bytes() const {
    std::vector<unsigned char> bytes;
    bytes.reserve(FatLayout::kEmptySize + records.size() * FatLayout::kRecordSize);
    std::vector<unsigned char> chunk = ChunkFor(records);
    LayOut(archiveNames, records, chunk, [&](const void* data, std::size_t count) {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return true;
    });
    return bytes;
}

}  // namespace zelvor
