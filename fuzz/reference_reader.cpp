/*
 * Parses a big archive held in memory: the header, then the directory, then a probe of the first
 * data bytes of the entries. Numbers are big-endian. An early return leaves valid false, except
 * the one for a count of zero or less, so a refused result may still hold some entries.
 */
#include "fuzz/reference_reader.h"

#include <cstring>

namespace zelvor {

namespace {

constexpr std::size_t kHeader = 16;
constexpr std::size_t kSmallestEntry = 9;  // two numbers and an empty name's NUL
constexpr std::size_t kNameField = 100;

std::uint32_t BigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

}  // namespace

ReferenceArchive ReadReference(const std::vector<unsigned char>& bytes) {
    ReferenceArchive archive;
    const std::size_t fileSize = bytes.size();
    if (fileSize < kHeader || std::memcmp(bytes.data(), "BIGF", 4) != 0) return archive;
    archive.entryCount = static_cast<std::int32_t>(BigEndian32(bytes.data() + 8));
    archive.headerSize = BigEndian32(bytes.data() + 12);
    if (archive.entryCount <= 0) {
        archive.valid = true;
        return archive;
    }
    const auto count = static_cast<std::size_t>(archive.entryCount);
    // Refuses impossible counts before the loop: a 34-byte file has room for (34 - 16) / 9 = 2
    // entries, so a count of 3 fails.
    if (count > (fileSize - kHeader) / kSmallestEntry) return archive;

    std::size_t at = kHeader;
    for (std::size_t i = 0; i < count; ++i) {
        // The subtraction cannot wrap, because at only moves past a NUL found inside the file.
        if (fileSize - at < 8) return archive;
        ReferenceArchiveEntry entry;
        entry.offset = static_cast<std::int32_t>(BigEndian32(bytes.data() + at));
        entry.size = static_cast<std::int32_t>(BigEndian32(bytes.data() + at + 4));
        at += 8;
        // The NUL must lie within these bytes, which limits a name to 99.
        const std::size_t field = std::min(kNameField, fileSize - at);
        const void* nul = std::memchr(bytes.data() + at, 0, field);
        if (nul == nullptr) return archive;
        const std::size_t length = static_cast<const unsigned char*>(nul) - (bytes.data() + at);
        entry.name.assign(reinterpret_cast<const char*>(bytes.data() + at), length);
        at += length + 1;
        archive.entries.push_back(std::move(entry));
    }

    for (ReferenceArchiveEntry& entry : archive.entries) {
        if (entry.size <= 0 || entry.offset <= 0) continue;  // not probed
        const auto offset = static_cast<std::size_t>(entry.offset);
        entry.unpackedSize = static_cast<std::uint32_t>(entry.size);
        // Data starting past the end or in the last byte is no error: the entry stays uncompressed
        // and keeps its stored size.
        if (offset >= fileSize || fileSize - offset < 2) continue;
        if (bytes[offset] != 0x10 || bytes[offset + 1] != 0xFB) continue;
        // The file's end bounds the probe, not entry.size, so a short entry may take its size
        // bytes from whatever follows it.
        if (fileSize - offset < 5) return archive;  // signature without the size
        entry.compressed = 1;
        entry.unpackedSize = std::uint32_t{bytes[offset + 2]} << 16 |
                             std::uint32_t{bytes[offset + 3]} << 8 | bytes[offset + 4];
    }
    archive.valid = true;
    return archive;
}

}  // namespace zelvor
