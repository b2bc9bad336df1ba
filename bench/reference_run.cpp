/*
 * Builds "fifa.fat" from the "*.big" archives of the current folder with few, large reads and a
 * table put together in memory. For each archive the directory is read first, then the probe bytes
 * at the start of the entries' data give the compressed flag and the unpacked size, and only then
 * are the keys computed and the records appended. Entry names are views into the directory's
 * bytes, so they hold only until the next archive is read into the same object. A second, separate
 * routine reads the archives from end to end for comparison.
 */
#include "bench/reference_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "formats/fat_keys.h"
#include "run/directory_search.h"

namespace zelvor {

namespace {

constexpr std::int64_t kHeaderSize = 16;
constexpr std::size_t kProbeSize = 5;
// One read covers the probes of consecutive entries whose data starts lie at
// most a page apart, up to this many bytes.
constexpr std::int64_t kProbeWindow = 64 * 1024;
constexpr std::int64_t kProbeGap = 4096;
constexpr std::size_t kRecordSize = 20;
constexpr std::size_t kSlotsSize = 99 * 16;
// 12 bytes of tag and numbers, 99 name slots of 16 bytes, and 12 bytes that are filled in once the
// record count is known: 12 + 1584 + 12 = 1608.
constexpr std::size_t kRecordsStart = 12 + kSlotsSize + 12;

std::uint32_t BigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

void PutLittleEndian32(unsigned char* p, std::uint32_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

std::size_t ReadAt(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, static_cast<unsigned char*>(buffer) + done, count - done,
                                  static_cast<off_t>(offset) + static_cast<off_t>(done));
        // End of file and an error both end the loop, so a caller learns of either only by a short
        // count.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool Probed(const ReferenceDirectoryEntry& entry) {
    // Both fields are signed here, so values from 2^31 up are negative and are left out together
    // with 0. An entry left out keeps compressed and unpackedSize at 0.
    return entry.size > 0 && entry.offset > 0;
}

void TakeProbe(ReferenceDirectoryEntry& entry, const unsigned char* head, std::size_t available) {
    // After the bytes 10 FB come three bytes of unpacked size, the highest first: 10 FB 01 02 03
    // gives 0x010203 = 66051. With fewer than five bytes at hand the entry counts as uncompressed.
    if (available >= 2 && head[0] == 0x10 && head[1] == 0xFB && available >= kProbeSize) {
        entry.compressed = 1;
        entry.unpackedSize = std::uint32_t{head[2]} << 16 | std::uint32_t{head[3]} << 8 | head[4];
    } else {
        entry.unpackedSize = static_cast<std::uint32_t>(entry.size);
    }
}

// One pass over the probe reads: each read and its probes taken, or (when
// `adviseOnly`) each named to the kernel and not read.
void ProbePass(int fd, std::vector<ReferenceDirectoryEntry>& entries,
               std::vector<unsigned char>& window, bool adviseOnly) {
    std::size_t i = 0;
    while (i < entries.size()) {
        if (!Probed(entries[i])) {
            ++i;
            continue;
        }
        const std::int64_t start = entries[i].offset;
        std::int64_t end = start + static_cast<std::int64_t>(kProbeSize);
        std::size_t last = i + 1;
        while (last < entries.size() && Probed(entries[last])) {
            const std::int64_t offset = entries[last].offset;
            const std::int64_t probeEnd = offset + static_cast<std::int64_t>(kProbeSize);
            // The window test also keeps the read within the buffer that ProbeEntries made. Data
            // starting at 1000 and 5000 goes into one read of 4005 bytes, as the gap from 1005 to
            // 5000 is 3995; entries 16 KiB apart get a read each.
            if (offset < start || probeEnd - start > kProbeWindow || offset - end > kProbeGap)
                break;
            // A later entry may start before the end reached so far, and the end must not move
            // back then.
            end = std::max(end, probeEnd);
            ++last;
        }
        if (adviseOnly) {
            ::posix_fadvise(fd, static_cast<off_t>(start), static_cast<off_t>(end - start),
                            POSIX_FADV_WILLNEED);
            i = last;
            continue;
        }
        const std::size_t got =
            ReadAt(fd, window.data(), static_cast<std::size_t>(end - start), start);
        for (; i < last; ++i) {
            const auto at = static_cast<std::size_t>(entries[i].offset - start);
            // After a short read, an entry whose probe lies beyond what was got is handed 0 bytes.
            TakeProbe(entries[i], window.data() + at, got > at ? got - at : 0);
        }
    }
}

void ProbeEntries(int fd, std::vector<ReferenceDirectoryEntry>& entries, ProbeFetch fetch) {
    std::vector<unsigned char> window(kProbeWindow);
    // Pass 0 only advises and pass 1 reads. Both group the entries by the same code, so the ranges
    // named to the kernel are exactly those read afterwards.
    for (int pass = fetch == ProbeFetch::AllNamedFirst ? 0 : 1; pass < 2; ++pass) {
        ProbePass(fd, entries, window, pass == 0);
    }
}

// The name hashes of one bucket, built for speed rather than memory: open
// addressing with linear probing in a power of two slots, at most half full,
// so that a search seldom reads more than its first slot. Hash 0 is kept aside.
class HashSet {
  public:
    bool Insert(std::uint32_t hash) {
        // exchange returns the old flag, so the first 0 gives true and a later one false.
        if (hash == 0) return !std::exchange(hasZero_, true);
        // Free slots must remain, or the search below would not end for a new hash. With 16 slots,
        // the ninth hash makes the table grow to 32.
        if ((size_ + 1) * 2 > slots_.size()) Grow();
        std::size_t slot = Home(hash);
        while (slots_[slot] != 0) {
            if (slots_[slot] == hash) return false;
            slot = (slot + 1) & (slots_.size() - 1);
        }
        slots_[slot] = hash;
        ++size_;
        return true;
    }
    void Prefetch(std::uint32_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[Home(hash)]);
    }

  private:
    std::size_t Home(std::uint32_t hash) const {
        // The hashes of one bucket share their low bits: the high bits of a
        // product pick the slot.
        return static_cast<std::size_t>((hash * 0x9E3779B1u) >> (32 - shift_));
    }
    void Grow() {
        // shift_ is raised before it is used, so the first table has 16 slots. After the swap, old
        // holds the former slots, and their hashes are inserted anew because a home slot depends
        // on shift_; Insert counts them again from 0.
        std::vector<std::uint32_t> old(std::size_t{1} << ++shift_, 0);
        old.swap(slots_);
        size_ = 0;
        for (std::uint32_t hash : old) {
            if (hash != 0) Insert(hash);
        }
    }

    std::vector<std::uint32_t> slots_;
    unsigned shift_ = 3;  // slots_ has 1 << shift_ slots once it has any
    std::size_t size_ = 0;
    bool hasZero_ = false;
};

struct Keys {
    std::uint32_t hash;
    std::uint32_t bucket;
};

constexpr std::size_t kKeysAhead = 8;

}  // namespace

bool ReadReferenceDirectory(const char* path, ReferenceDirectory& directory, ProbeFetch fetch) {
    // Clearing makes the resize below create fresh entries. Otherwise a compressed flag of the
    // previous archive would stay set, since TakeProbe never resets it.
    directory.entries.clear();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char header[kHeaderSize];
    if (ReadAt(fd, header, sizeof header, 0) != sizeof header ||
        std::memcmp(header, "BIGF", 4) != 0) {
        ::close(fd);
        return false;
    }
    const auto count = static_cast<std::int32_t>(BigEndian32(header + 8));
    const std::int64_t directoryEnd = BigEndian32(header + 12);

    // The whole directory in one read: the header size tells where it ends.
    directory.bytes.resize(static_cast<std::size_t>(std::max(directoryEnd, kHeaderSize)));
    const std::size_t got = ReadAt(fd, directory.bytes.data() + kHeaderSize,
                                   directory.bytes.size() - kHeaderSize, kHeaderSize);
    directory.bytes.resize(kHeaderSize + got);

    directory.entries.resize(static_cast<std::size_t>(std::max(count, 0)));
    const unsigned char* p = directory.bytes.data() + kHeaderSize;
    const unsigned char* const end = directory.bytes.data() + directory.bytes.size();
    for (ReferenceDirectoryEntry& entry : directory.entries) {
        // The shortest entry has 9 bytes: offset, size and the null of an empty name. When the
        // directory ends early, the entries left over keep their default fields and are not
        // probed.
        if (end - p < 9) break;
        entry.offset = static_cast<std::int32_t>(BigEndian32(p));
        entry.size = static_cast<std::int32_t>(BigEndian32(p + 4));
        const auto* name = p + 8;
        const auto* nul = static_cast<const unsigned char*>(std::memchr(name, 0, end - name));
        if (nul == nullptr) break;
        entry.name = std::string_view(reinterpret_cast<const char*>(name), nul - name);
        p = nul + 1;
    }
    ProbeEntries(fd, directory.entries, fetch);
    ::close(fd);
    return true;
}

std::size_t RunReferenceRegeneration(DuplicateTest duplicateTest, ProbeFetch fetch) {
    std::vector<unsigned char> fat(kRecordsStart);
    std::memcpy(fat.data(), "BFAT", 4);
    PutLittleEndian32(fat.data() + 4, 142434);
    PutLittleEndian32(fat.data() + 8, 99);
    for (std::size_t slot = 0; slot < 99; ++slot) std::memcpy(&fat[12 + 16 * slot], "zelvor", 7);

    DirectorySearch search;
    bool more = search.Start("*.big");
    std::uint8_t archiveIndex = 0;
    ReferenceDirectory directory;
    std::vector<Keys> keys;
    // Kept across all archives, so of two entries with the same hash and bucket in different
    // archives the one met first stays.
    std::array<HashSet, 256> seen;  // by bucket
    while (more && archiveIndex < 99) {
        // Next comes before the name is read, and its result decides only about the next round, so
        // the last archive is still handled when it returns false.
        more = search.Next();
        const std::string& name = search.CurrentName();
        // A slot of 16 bytes holds 15 characters and the null. An archive skipped here uses up no
        // index.
        if (name.size() > 15 || !ReadReferenceDirectory(name.c_str(), directory, fetch)) continue;
        std::memcpy(&fat[12 + 16 * std::size_t{archiveIndex}], name.c_str(), name.size() + 1);

        keys.resize(directory.entries.size());
        for (std::size_t j = 0; j < keys.size(); ++j) {
            keys[j].hash = NameHash(directory.entries[j].name);
            // The type code is dereferenced without a test: every entry name must have one.
            keys[j].bucket = BucketOf(keys[j].hash, *TypeCodeOf(directory.entries[j].name));
        }
        std::size_t at = fat.size();
        // Room is made for every entry; at moves on only past records that are kept, and the
        // resize after the loop cuts off the rest.
        fat.resize(at + kRecordSize * keys.size());
        for (std::size_t j = 0; j < keys.size(); ++j) {
            if (duplicateTest == DuplicateTest::On) {
                if (j + kKeysAhead < keys.size()) {
                    // Only a hint: if the set grows before the key's turn, the fetched slot is the
                    // wrong one but the result is the same.
                    seen[keys[j + kKeysAhead].bucket].Prefetch(keys[j + kKeysAhead].hash);
                }
                if (!seen[keys[j].bucket].Insert(keys[j].hash)) continue;  // a duplicate
            }
            const ReferenceDirectoryEntry& entry = directory.entries[j];
            unsigned char* record = &fat[at];
            PutLittleEndian32(record, keys[j].hash);
            PutLittleEndian32(record + 4, keys[j].bucket);
            // The entry's place in its archive's directory, so a dropped duplicate leaves a gap in
            // these numbers.
            PutLittleEndian32(record + 8, static_cast<std::uint32_t>(j));
            PutLittleEndian32(record + 12, entry.unpackedSize);
            record[16] = archiveIndex;
            record[17] = entry.compressed;
            record[18] = record[19] = 0;
            at += kRecordSize;
        }
        fat.resize(at);
        ++archiveIndex;
    }

    const std::size_t records = (fat.size() - kRecordsStart) / kRecordSize;
    PutLittleEndian32(&fat[12 + kSlotsSize], 0xFFFFFFFFu);
    PutLittleEndian32(&fat[12 + kSlotsSize + 4], kRecordSize);
    PutLittleEndian32(&fat[12 + kSlotsSize + 8], static_cast<std::uint32_t>(records));
    fat.resize(fat.size() + 4);
    PutLittleEndian32(&fat[fat.size() - 4], 0xFFFFFFFFu);

    // One write, then the same durable replacement as the run's.
    const char* temporary = "fifa.fat.reference";
    const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    std::size_t done = 0;
    while (done < fat.size()) {
        const ssize_t n = ::write(fd, fat.data() + done, fat.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    std::rename(temporary, "fifa.fat");
    return records;
}

std::int64_t ReadArchivesWhole() {
    constexpr std::size_t kPiece = 1 << 20;
    std::vector<unsigned char> buffer(kPiece);
    std::int64_t total = 0;
    DirectorySearch search;
    for (bool more = search.Start("*.big"); more;) {
        more = search.Next();
        const int fd = ::open(search.CurrentName().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += n;
        ::close(fd);
    }
    return total;
}

}  // namespace zelvor
