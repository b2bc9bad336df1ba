/*
 * Reads a fat file in chunks and refuses it with a FormatError at the first field that does not
 * hold what the layout demands. The constructor of the reader opens the file, checks the head and
 * fixes the record count; each call of Next then reads, decodes and checks one chunk, and the last
 * chunk brings the end marker with it. ReadFat drives that loop to its end and gathers the
 * records, so a caller that stops calling Next early has not had the end marker checked.
 */
#include "formats/fat_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "formats/byte_order.h"
#include "formats/file_system.h"
#include "formats/format_error.h"
#include "formats/hex_digits.h"

namespace zelvor {

std::string Hex32(std::uint32_t value) {
    char text[10];
    return std::string(text, PutHex32(text, value, HexCase::Upper));
}

namespace {

using L = FatLayout;

// Keeps a view of the path, not a copy, so the path must outlive it. The call never returns, which
// lets the checks below go on without an else or a return after a refusal.
class Refusal {
  public:
    explicit Refusal(std::string_view what) : what_(what) {}
    [[noreturn]] void operator()(const std::string& why) const {
        throw FormatError(std::string(what_) + " is not a fat file: " + why);
    }

  private:
    std::string_view what_;
};

// The head of the file, up to the first record: checked before the records
// are read, so that a wrong record count never decides how much is read.
std::uint32_t CheckHead(std::span<const unsigned char> head, std::uint64_t fileSize,
                        const Refusal& refuse) {
    // This check has to come first: the constructor passes on a partly filled head when the size
    // is below kEmptySize, and the checks after this one read the head at fixed offsets.
    if (fileSize < L::kEmptySize) {
        refuse("it is " + std::to_string(fileSize) + " bytes long, shorter than the " +
               std::to_string(L::kEmptySize) + " bytes of a fat without records");
    }
    if (std::memcmp(head.data(), L::kMagic, sizeof L::kMagic) != 0) {
        refuse("it does not begin with \"BFAT\"");
    }
    const std::uint32_t constant = LoadLittleEndian32(head.data() + L::kFormatConstantOffset);
    if (constant != L::kFormatConstant) {
        refuse("its format constant is " + std::to_string(constant) + ", not " +
               std::to_string(L::kFormatConstant));
    }
    const std::uint32_t slotCount = LoadLittleEndian32(head.data() + L::kSlotCountOffset);
    if (slotCount != static_cast<std::uint32_t>(L::kSlotCount)) {
        refuse("it has " + std::to_string(slotCount) + " archive slots, not " +
               std::to_string(L::kSlotCount));
    }
    for (int slot = 0; slot < L::kSlotCount; ++slot) {
        const unsigned char* start = head.data() + L::kSlotsOffset + slot * L::kSlotSize;
        // A find that stops at the end of the slot found no NUL. Past this loop, every slot holds
        // a terminated name.
        if (std::find(start, start + L::kSlotSize, 0) == start + L::kSlotSize) {
            refuse("archive slot " + std::to_string(slot) + " has no NUL in its " +
                   std::to_string(L::kSlotSize) + " bytes");
        }
    }
    const std::uint32_t marker = LoadLittleEndian32(head.data() + L::kRecordMarkerOffset);
    if (marker != L::kMarker) {
        refuse("the marker before the records is " + Hex32(marker) + ", not " + Hex32(L::kMarker));
    }
    const std::uint32_t recordSize = LoadLittleEndian32(head.data() + L::kRecordSizeOffset);
    if (recordSize != L::kRecordSize) {
        refuse("its records are " + std::to_string(recordSize) + " bytes long, not " +
               std::to_string(L::kRecordSize));
    }
    const std::uint32_t count = LoadLittleEndian32(head.data() + L::kRecordCountOffset);
    // The product is taken in 64 bits, as a large count times the record size could wrap in 32 and
    // match a small file. The sizes must be equal, so extra bytes at the end are refused as well
    // as missing ones.
    const std::uint64_t expected = L::kEmptySize + std::uint64_t{count} * L::kRecordSize;
    if (fileSize != expected) {
        refuse("it says " + std::to_string(count) + " records, which take " +
               std::to_string(expected) + " bytes, but it is " + std::to_string(fileSize) +
               " bytes long");
    }
    return count;
}

// Record `k`, refused unless its fields hold what a writer can put there.
void CheckRecord(const FatRecord& record, std::uint32_t k, const Refusal& refuse) {
    // One test lets a good record through without building any text. For a bad one the tests are
    // repeated singly, and the first that fails gives the message: bucket 255 passes, 256 is
    // refused.
    if (record.bucket > 0xFFu || record.archiveIndex >= L::kSlotCount || record.compressed > 1 ||
        record.reserved != 0) {
        const std::string which = "record " + std::to_string(k);
        if (record.bucket > 0xFFu) {
            refuse(which + " has bucket " + std::to_string(record.bucket) + ", beyond 255");
        }
        if (record.archiveIndex >= L::kSlotCount) {
            refuse(which + " names archive slot " + std::to_string(record.archiveIndex) +
                   ", beyond the " + std::to_string(L::kSlotCount) + " slots");
        }
        if (record.compressed > 1) {
            refuse(which + " has compressed flag " + std::to_string(record.compressed) +
                   ", neither 0 nor 1");
        }
        if (record.reserved != 0) {
            refuse(which + " has " + std::to_string(record.reserved) +
                   " in its reserved field, not 0");
        }
    }
}

// `p` must have four readable bytes; the value is the same marker that stands before the records.
void CheckEndMarker(const unsigned char* p, const Refusal& refuse) {
    const std::uint32_t end = LoadLittleEndian32(p);
    if (end != L::kMarker) {
        refuse("the end marker is " + Hex32(end) + ", not " + Hex32(L::kMarker));
    }
}

}  // namespace

// The view points into `slots` and must not outlive this object. `slot` is not checked against the
// slot count.
std::string_view FatFile::SlotName(int slot) const {
    const char* start = reinterpret_cast<const char*>(slots.data()) + slot * L::kSlotSize;
    return {start, ::strnlen(start, L::kSlotSize)};
}

// Compares the whole slot, the filler and then zeros up to its end, so a slot with the filler's
// bytes but something else after them counts as used.
bool FatFile::SlotUnused(int slot) const {
    unsigned char filler[L::kSlotSize] = {};
    std::memcpy(filler, L::kFiller, sizeof L::kFiller);
    return std::memcmp(slots.data() + slot * L::kSlotSize, filler, sizeof filler) == 0;
}

FatFile ReadFat(const char* path, FileSystem& files) {
    FatReader reader(path, files);
    FatFile fat = reader.head();
    // The count has been matched against the file size by now, so a false one cannot cause a huge
    // reservation.
    fat.records.reserve(reader.recordCount());
    for (auto chunk = reader.Next(); !chunk.empty(); chunk = reader.Next()) {
        // The records are copied out because the next call of Next reuses the chunk's storage.
        fat.records.insert(fat.records.end(), chunk.begin(), chunk.end());
    }
    return fat;
}

FatReader::FatReader(const char* path, FileSystem& files)
    : path_(path), file_(files.OpenInput(path)) {
    if (!file_) throw FormatError(std::string("Cannot open file: ") + path, SystemFailure(errno));
    const Refusal refuse(path_);
    // A negative size becomes 0 and is refused as too short; cast as it is, it would turn into a
    // huge unsigned number.
    size_ = static_cast<std::uint64_t>(std::max<std::int64_t>(file_->size(), 0));
    unsigned char head[L::kRecordsOffset];
    const std::size_t got = file_->ReadAt(0, head, sizeof head);
    // The file was long enough by its size, yet gave fewer bytes. A file that is short by its size
    // goes on to CheckHead, whose message states the length.
    if (got < sizeof head && size_ >= L::kEmptySize) refuse("it ended while it was being read");
    count_ =
        CheckHead(std::span<const unsigned char>(head, std::min(got, sizeof head)), size_, refuse);
    std::memcpy(head_.slots.data(), head + L::kSlotsOffset, head_.slots.size());
}

std::span<const FatRecord> FatReader::Next() {
    if (ended_) return {};
    const Refusal refuse(path_);
    const std::uint32_t count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(count_ - read_, kRecordsPerChunk));
    // The end marker is read with the last records.
    const bool last = read_ + count == count_;
    bytes_.resize(count * L::kRecordSize + (last ? 4 : 0));
    // `read_` is widened before the multiplication so that the offset of a late record does not
    // wrap.
    const std::int64_t offset =
        static_cast<std::int64_t>(L::kRecordsOffset + std::uint64_t{read_} * L::kRecordSize);
    if (file_->ReadAt(offset, bytes_.data(), bytes_.size()) != bytes_.size()) {
        refuse("it ended while it was being read");
    }
    chunk_.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        chunk_[k] = LoadFatRecord(bytes_.data() + k * L::kRecordSize);
        // The index in a message counts from the start of the file, not of the chunk.
        CheckRecord(chunk_[k], read_ + k, refuse);
    }
    // Moves on after the whole chunk has passed, so a call after a refused record meets the same
    // chunk again. After a refused end marker, a further call has 0 records left and checks the
    // marker again.
    read_ += count;
    if (last) {
        CheckEndMarker(bytes_.data() + count * L::kRecordSize, refuse);
        ended_ = true;
    }
    // The span covers `chunk_` and holds until the next call that reads. The last records are
    // returned with `ended_` already set, and the call after them gives the empty span.
    return chunk_;
}

}  // namespace zelvor
