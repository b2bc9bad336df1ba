#include "formats/big_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_order.h"
#include "formats/file_system.h"
#include "formats/format_error.h"
#include "formats/hex_digits.h"

namespace zelvor {

namespace {

constexpr std::int64_t kHeaderSize = 16;
// The smallest entry: two 4-byte numbers and the NUL of an empty name.
constexpr std::int64_t kSmallestEntrySize = 9;
constexpr std::size_t kNumbersSize = 8;
constexpr std::size_t kNameFieldSize = sizeof(BigEntry::name);
// The signature and the unpacked size at the start of an entry's data.
constexpr std::size_t kProbeSize = 5;
// The directory is read in pieces of this size, and one read of probe bytes
// spans at most this much of the file.
constexpr std::size_t kBufferSize = 64 * 1024;
// Entries are read and probed in batches of this many (about 120 KB of them).
constexpr std::size_t kEntriesPerBatch = BigDirectory::kEntriesPerBatch;
// Entries whose data starts lie at most this far apart share one read of their
// probe bytes; across a wider gap, reading the bytes between would cost more
// than a read of its own.
constexpr std::int64_t kProbeGap = 4096;

[[noreturn]] void FailNotValid(const char* path, FormatDetail detail) {
    throw FormatError(std::string("Not a valid big file: ") + path, std::move(detail));
}

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

// Bytes as text that any terminal shows: printable ASCII as it is, every
// other byte (and the backslash) as \xHH.
std::string Shown(std::span<const unsigned char> bytes) {
    std::string text;
    for (const unsigned char byte : bytes) {
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            text += "\\x";
            AppendHexByte(text, byte, HexCase::Upper);
        }
    }
    return text;
}

// "entry 2 of 3"
std::string EntryOf(std::size_t index, std::size_t count) {
    return "entry " + std::to_string(index) + " of " + std::to_string(count);
}

// A header that is not one: too short, or without the signature.
FormatDetail BadHeader(std::span<const unsigned char> header) {
    FormatDetail detail;
    detail.offset = 0;
    if (header.size() >= 4 && std::memcmp(header.data(), "BIGF", 4) != 0) {
        detail.expected = "BIGF";
        detail.found = Shown(header.first(4));
        detail.why = "starts with " + detail.found + ", not BIGF";
        return detail;
    }
    const std::string size = Number(static_cast<std::int64_t>(header.size()));
    detail.expected = "a header of " + Number(kHeaderSize) + " bytes";
    detail.found = size + " bytes";
    detail.offset = static_cast<std::int64_t>(header.size());
    detail.why =
        header.empty()
            ? "empty: 0 bytes, where a header of " + Number(kHeaderSize) + " bytes starts"
            : "ends at byte " + size + ", inside the header of " + Number(kHeaderSize) + " bytes";
    return detail;
}

// The directory, read front to back through a buffer: the parser looks at the
// next bytes in place and then steps over the ones it used.
class DirectoryReader {
  public:
    DirectoryReader(InputFile& file, std::span<unsigned char> buffer)
        : file_(file), buffer_(buffer) {}

    // The next bytes of the directory: at least `count` of them unless the file
    // ends first (`count` must not exceed the buffer).
    std::span<const unsigned char> Peek(std::size_t count) {
        if (end_ - begin_ < count) Refill();
        return {buffer_.data() + begin_, end_ - begin_};
    }
    // Steps over `count` of the bytes that Peek gave.
    void Skip(std::size_t count) { begin_ += count; }
    // Goes back to the first entry.
    void Restart() {
        begin_ = end_ = 0;
        next_ = kHeaderSize;
    }
    // Where in the file the next bytes that Peek gives start.
    std::int64_t position() const { return next_ - static_cast<std::int64_t>(end_ - begin_); }

  private:
    void Refill() {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        const std::size_t got = file_.ReadAt(next_, buffer_.data() + end_, buffer_.size() - end_);
        end_ += got;
        next_ += static_cast<std::int64_t>(got);
    }

    InputFile& file_;
    std::span<unsigned char> buffer_;
    std::size_t begin_ = 0;  // the buffered bytes not yet stepped over
    std::size_t end_ = 0;
    std::int64_t next_ = kHeaderSize;  // where the next read starts in the file
};

// Reads the two numbers and the name of entry `index` of `count`. Fails
// (`detail` says why and where) when the file ends inside the entry or the
// name has no NUL within its 100-byte field.
bool ReadEntry(DirectoryReader& directory, BigEntry& entry, std::size_t index, std::size_t count,
               FormatDetail& detail) {
    const std::int64_t start = directory.position();
    const std::span<const unsigned char> bytes = directory.Peek(kNumbersSize + kNameFieldSize);
    if (bytes.size() < kNumbersSize) {
        detail.offset = start + static_cast<std::int64_t>(bytes.size());
        detail.entry = static_cast<std::int64_t>(index);
        detail.expected = "its offset and size, 8 bytes at byte " + Number(start);
        detail.found = Number(static_cast<std::int64_t>(bytes.size())) + " bytes";
        detail.why = "ends inside " + EntryOf(index, count) + " at byte " + Number(detail.offset);
        return false;
    }
    entry.offset = static_cast<std::int32_t>(LoadBigEndian32(bytes.data()));
    entry.size = static_cast<std::int32_t>(LoadBigEndian32(bytes.data() + 4));
    const unsigned char* name = bytes.data() + kNumbersSize;
    const std::size_t field = std::min(bytes.size() - kNumbersSize, kNameFieldSize);
    const auto* nul = static_cast<const unsigned char*>(std::memchr(name, 0, field));
    if (nul == nullptr) {
        const std::int64_t nameStart = start + static_cast<std::int64_t>(kNumbersSize);
        detail.entry = static_cast<std::int64_t>(index);
        detail.expected = "a name ended by a NUL within " + Number(kNameFieldSize) + " bytes";
        detail.found = Number(static_cast<std::int64_t>(field)) + " bytes without a NUL";
        if (field < kNameFieldSize) {
            detail.offset = nameStart + static_cast<std::int64_t>(field);
            detail.why = "ends inside the name of " + EntryOf(index, count) + " at byte " +
                         Number(detail.offset);
        } else {
            detail.offset = nameStart;
            detail.why = "the name of " + EntryOf(index, count) + " at byte " + Number(nameStart) +
                         " has no NUL within " + Number(kNameFieldSize) + " bytes";
        }
        return false;
    }
    const auto length = static_cast<std::size_t>(nul - name);
    std::memcpy(entry.name, name, length + 1);
    directory.Skip(kNumbersSize + length + 1);
    return true;
}

// Whether the entry's data is looked at: not when its size or offset is zero
// or negative.
bool IsProbed(const BigEntry& entry) {
    return entry.size > 0 && entry.offset > 0;
}

// Takes the first bytes of an entry's data, `available` of them (at most five)
// in `head`. Data that begins with 0x10 0xFB is RefPack-compressed and the next
// three bytes give its unpacked size. False when the signature is there but the
// size bytes are cut off.
bool TakeProbe(BigEntry& entry, const unsigned char* head, std::size_t available) {
    if (available < 2 || head[0] != 0x10 || head[1] != 0xFB) {
        entry.compressed = 0;
        entry.unpackedSize = static_cast<std::uint32_t>(entry.size);
        return true;
    }
    if (available < kProbeSize) return false;
    entry.compressed = 1;
    entry.unpackedSize = LoadBigEndian24(head + 2);
    return true;
}

// One read of probe bytes: the range of the file that holds the probes of the
// entries [first, last) of a batch.
struct ProbeRead {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The reads that serve the probes of `entries`. One read serves a run of entries
// whose data starts follow each other closely, as they do when an archive lays
// out its data in directory order; an entry far from the one before it costs a
// read of its own. Entries that are not probed are filled in here.
void PlanProbeReads(std::span<BigEntry> entries, std::size_t bufferSize,
                    std::vector<ProbeRead>& reads, std::vector<FileRange>& ranges) {
    reads.clear();
    ranges.clear();
    std::size_t first = 0;
    while (first < entries.size()) {
        if (!IsProbed(entries[first])) {
            entries[first].compressed = 0;
            entries[first].unpackedSize = 0;
            ++first;
            continue;
        }
        // The run [first, last) and the bytes [start, end) that hold its probes.
        const std::int64_t start = entries[first].offset;
        std::int64_t end = start + static_cast<std::int64_t>(kProbeSize);
        std::size_t last = first + 1;
        for (; last < entries.size(); ++last) {
            BigEntry& next = entries[last];
            if (!IsProbed(next)) {
                next.compressed = 0;
                next.unpackedSize = 0;
                continue;
            }
            const std::int64_t nextEnd = std::int64_t{next.offset} + std::int64_t{kProbeSize};
            if (next.offset < start || nextEnd - start > static_cast<std::int64_t>(bufferSize) ||
                next.offset - end > kProbeGap) {
                break;
            }
            end = std::max(end, nextEnd);
        }
        reads.push_back({first, last});
        ranges.push_back({start, static_cast<std::size_t>(end - start)});
        first = last;
    }
}

// Where a probe failed: the entry of the batch, and how many of its probe bytes
// the file holds.
struct ProbeFailure {
    std::size_t entry = 0;
    std::size_t available = 0;
};

// Fills in the probes of a planned read from the `got` bytes that arrived of
// it. False as TakeProbe, with `failure` set.
bool TakeProbes(std::span<BigEntry> entries, const ProbeRead& read, const FileRange& range,
                const unsigned char* bytes, std::size_t got, ProbeFailure& failure) {
    for (std::size_t i = read.first; i < read.last; ++i) {
        BigEntry& entry = entries[i];
        if (!IsProbed(entry)) continue;
        const auto at = static_cast<std::size_t>(entry.offset - range.offset);
        const std::size_t available = got > at ? std::min(got - at, kProbeSize) : 0;
        if (!TakeProbe(entry, bytes + at, available)) {
            failure = {i, available};
            return false;
        }
    }
    return true;
}

// Looks at the first bytes of every entry's data. The reads whose bytes the
// system has at hand are served at once, until the first that it has not:
// that one and all after it are named to the system before the first of them
// is waited for, so that the device fetches them together rather than one
// after the other (asking the cache for each of them would start their
// fetches one at a time, at the pace the device completes them). The outcome
// is that of reading them one by one in directory order: a read served at
// once has all its bytes, so only the others can fail, and they are read in
// that order. False as TakeProbe, with `failure` set.
bool ProbeEntries(InputFile& file, std::span<BigEntry> entries, std::span<unsigned char> buffer,
                  std::vector<ProbeRead>& reads, std::vector<FileRange>& ranges,
                  ProbeFailure& failure) {
    PlanProbeReads(entries, buffer.size(), reads, ranges);
    std::size_t waiting = 0;  // the reads not served at once, moved to the front
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (waiting == 0 && file.ReadIfCached(ranges[i].offset, buffer.data(), ranges[i].count)) {
            TakeProbes(entries, reads[i], ranges[i], buffer.data(), ranges[i].count, failure);
        } else {
            reads[waiting] = reads[i];
            ranges[waiting] = ranges[i];
            ++waiting;
        }
    }
    if (waiting == 0) return true;
    file.Prefetch(std::span<const FileRange>(ranges.data(), waiting));
    for (std::size_t i = 0; i < waiting; ++i) {
        const std::size_t got = file.ReadAt(ranges[i].offset, buffer.data(), ranges[i].count);
        if (!TakeProbes(entries, reads[i], ranges[i], buffer.data(), got, failure)) return false;
    }
    return true;
}

// The data of entry `index` of `count` starts with the signature of compressed
// data, but the file ends before the unpacked size that follows it.
FormatDetail CutProbe(const BigEntry& entry, std::size_t index, std::size_t count,
                      std::size_t available) {
    FormatDetail detail;
    detail.entry = static_cast<std::int64_t>(index);
    detail.offset = std::int64_t{entry.offset} + static_cast<std::int64_t>(available);
    detail.expected =
        "the signature 10 FB and a 3-byte unpacked size at byte " + Number(entry.offset);
    detail.found = Number(static_cast<std::int64_t>(available)) + " bytes";
    detail.why = "ends at byte " + Number(detail.offset) + ", inside the compression header of " +
                 EntryOf(index, count) + "'s data";
    return detail;
}

// How far the directory is walked to tell where a file ends that is too short
// for the entries its header counts.
constexpr std::int64_t kMostWalked = 16 * 1024 * 1024;

// The detail of a header that counts more entries than the file can hold:
// where the file ends inside the directory, found by walking it entry by
// entry without keeping them, or, where that is too far, the count itself.
FormatDetail CountTooLarge(InputFile& file, std::size_t count) {
    FormatDetail detail;
    if (file.size() <= kMostWalked) {
        const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
        DirectoryReader directory(file, std::span<unsigned char>(buffer.get(), kBufferSize));
        BigEntry entry;
        for (std::size_t i = 0; i < count; ++i) {
            if (!ReadEntry(directory, entry, i, count, detail)) return detail;
        }
    }
    const std::int64_t most = (file.size() - kHeaderSize) / kSmallestEntrySize;
    detail = {};
    detail.offset = 8;
    detail.expected = "at most " + Number(most) + " entries";
    detail.found = Number(static_cast<std::int64_t>(count)) + " entries";
    detail.why = "its header counts " + detail.found + ", more than the " + Number(file.size()) +
                 " bytes of the file can hold";
    return detail;
}

}  // namespace

// The entries of one batch: their numbers, and their names back to back. Each
// entry's `name` holds where its name starts in `names` (bits 8 and up),
// whether it is compressed (bit 7) and the name's length (bits 0 to 6).
struct BigEntryList::Chunk {
    struct Numbers {
        std::int32_t offset;
        std::int32_t size;
        std::uint32_t unpackedSize;
        std::uint32_t name;
    };
    static constexpr std::uint32_t kCompressedBit = 0x80;
    static constexpr std::uint32_t kLengthMask = 0x7F;
    static constexpr int kStartShift = 8;
    static_assert(kNameFieldSize - 1 <= kLengthMask);
    static_assert(kEntriesPerBatch * (kNameFieldSize - 1) <
                  (std::uint32_t{1} << (32 - kStartShift)));

    std::unique_ptr<Numbers[]> numbers;
    std::string names;
};

BigEntryList::BigEntryList() = default;
BigEntryList::~BigEntryList() = default;
BigEntryList::BigEntryList(BigEntryList&&) noexcept = default;
BigEntryList& BigEntryList::operator=(BigEntryList&&) noexcept = default;

void BigEntryList::Append(std::span<const BigEntry> entries) {
    for (std::size_t done = 0; done < entries.size();) {
        if (size_ % kEntriesPerBatch == 0) {
            auto chunk = std::make_unique<Chunk>();
            chunk->numbers = std::make_unique_for_overwrite<Chunk::Numbers[]>(kEntriesPerBatch);
            chunks_.push_back(std::move(chunk));
        }
        Chunk& chunk = *chunks_.back();
        const std::size_t room = kEntriesPerBatch - size_ % kEntriesPerBatch;
        const std::span<const BigEntry> part =
            entries.subspan(done, std::min(room, entries.size() - done));
        std::size_t nameBytes = chunk.names.size();
        for (const BigEntry& entry : part) nameBytes += ::strnlen(entry.name, kNameFieldSize - 1);
        chunk.names.reserve(nameBytes);
        for (const BigEntry& entry : part) {
            const std::size_t length = ::strnlen(entry.name, kNameFieldSize - 1);
            const auto start = static_cast<std::uint32_t>(chunk.names.size());
            chunk.names.append(entry.name, length);
            chunk.numbers[size_ % kEntriesPerBatch] = {
                entry.offset, entry.size, entry.unpackedSize,
                start << Chunk::kStartShift | (entry.compressed != 0 ? Chunk::kCompressedBit : 0) |
                    static_cast<std::uint32_t>(length)};
            ++size_;
        }
        done += part.size();
    }
}

std::string_view BigEntryList::NameOf(std::size_t j) const {
    const Chunk& chunk = *chunks_[j / kEntriesPerBatch];
    const std::uint32_t name = chunk.numbers[j % kEntriesPerBatch].name;
    return std::string_view(chunk.names)
        .substr(name >> Chunk::kStartShift, name & Chunk::kLengthMask);
}

BigEntry BigEntryList::operator[](std::size_t j) const {
    const Chunk::Numbers& numbers = chunks_[j / kEntriesPerBatch]->numbers[j % kEntriesPerBatch];
    BigEntry entry;
    entry.offset = numbers.offset;
    entry.size = numbers.size;
    const std::string_view name = NameOf(j);
    std::memcpy(entry.name, name.data(), name.size());
    entry.compressed = (numbers.name & Chunk::kCompressedBit) != 0 ? 1 : 0;
    entry.unpackedSize = numbers.unpackedSize;
    return entry;
}

// What a directory being read holds: the open file, the batch and the buffers.
struct BigDirectory::Reading {
    Reading(std::unique_ptr<InputFile> opened, std::size_t batchSize)
        : file(std::move(opened)),
          batch(batchSize),
          buffers(std::make_unique_for_overwrite<unsigned char[]>(2 * kBufferSize)),
          directory(*file, std::span<unsigned char>(buffers.get(), kBufferSize)) {
        reads.reserve(batchSize);
        ranges.reserve(batchSize);
    }

    std::unique_ptr<InputFile> file;
    std::string path;
    std::vector<BigEntry> batch;
    std::unique_ptr<unsigned char[]> buffers;  // the directory's, then the probes'
    DirectoryReader directory;
    std::vector<ProbeRead> reads;
    std::vector<FileRange> ranges;
    std::size_t count = 0;  // entries to read
    std::size_t next = 0;   // the first entry not read yet
    bool probed = true;
};

BigDirectory::BigDirectory(const char* path, FileSystem& files, Probes probes) {
    std::unique_ptr<InputFile> opened = files.OpenInput(path);
    if (!opened) throw FormatError(std::string("Cannot open file: ") + path, SystemFailure(errno));
    InputFile& file = *opened;
    file.ReadInPieces();

    // The header: magic, archive size (little-endian, kept as stored), entry
    // count and header size (both big-endian).
    unsigned char header[kHeaderSize];
    std::size_t got = file.ReadAt(0, header, sizeof header);
    if (got < sizeof header || std::memcmp(header, "BIGF", 4) != 0) {
        FailNotValid(path, BadHeader(std::span<const unsigned char>(header, got)));
    }
    std::memcpy(magic, header, 4);
    archiveSize = LoadLittleEndian32(header + 4);
    entryCount = static_cast<std::int32_t>(LoadBigEndian32(header + 8));
    headerSize = LoadBigEndian32(header + 12);
    if (entryCount <= 0) return;

    // Refuse a count the file cannot hold before reading the directory. The
    // entries are kept as they are read: what is held grows with the directory
    // that is really there, not with the count.
    if (entryCount > (file.size() - kHeaderSize) / kSmallestEntrySize) {
        FailNotValid(path, CountTooLarge(file, static_cast<std::size_t>(entryCount)));
    }
    const auto count = static_cast<std::size_t>(entryCount);
    reading_ = std::make_unique<Reading>(std::move(opened), std::min(kEntriesPerBatch, count));
    reading_->path = path;
    reading_->count = count;
    reading_->probed = probes == Probes::Read;
}

BigDirectory::~BigDirectory() = default;

void BigDirectory::Rewind(Probes probes) {
    first_ = 0;
    if (!reading_) return;
    Reading& r = *reading_;
    r.directory.Restart();
    r.next = 0;
    r.probed = probes == Probes::Read;
}

std::span<const BigEntry> BigDirectory::Next() {
    if (!reading_ || reading_->next == reading_->count) return {};
    // The directory starts right after the header, whatever the header size says,
    // and its entries follow one another without gaps. They are read and probed
    // a batch at a time, so that a batch is still in the cache when its probes
    // are filled in.
    Reading& r = *reading_;
    const std::size_t first = r.next;
    const std::span<BigEntry> batch(r.batch.data(), std::min(kEntriesPerBatch, r.count - first));
    FormatDetail detail;  // filled in only when an entry is refused
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!ReadEntry(r.directory, batch[i], first + i, r.count, detail)) {
            FailNotValid(r.path.c_str(), std::move(detail));
        }
    }
    if (r.probed) {
        const std::span<unsigned char> probeBuffer(r.buffers.get() + kBufferSize, kBufferSize);
        ProbeFailure failure;
        if (!ProbeEntries(*r.file, batch, probeBuffer, r.reads, r.ranges, failure)) {
            FailNotValid(r.path.c_str(), CutProbe(batch[failure.entry], first + failure.entry,
                                                  r.count, failure.available));
        }
    } else {
        for (BigEntry& entry : batch) {
            entry.compressed = 0;
            entry.unpackedSize = 0;
        }
    }
    first_ = first;
    r.next = first + batch.size();
    return batch;
}

BigArchive::BigArchive(const char* path, FileSystem& files) {
    BigDirectory directory(path, files);
    static_cast<BigHeader&>(*this) = directory;
    BigEntryList read;
    for (auto batch = directory.Next(); !batch.empty(); batch = directory.Next()) {
        read.Append(batch);
    }
    entries = std::move(read);
}

}  // namespace zelvor
