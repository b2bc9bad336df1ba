#include "formats/big_archive.h"

#include <bit>
#include <cstring>
#include <string>

#include "formats/byte_order.h"
#include "formats/format_error.h"
#include "formats/input_file.h"

namespace {

constexpr std::int64_t kHeaderSize = 16;
// The smallest entry: two 4-byte numbers and the NUL of an empty name.
constexpr std::int64_t kSmallestEntrySize = 9;
constexpr std::size_t kNameFieldSize = sizeof(BigEntry::name);

[[noreturn]] void FailNotValid(const char* path) {
    throw FormatError(std::string("Not a valid big file: ") + path);
}

// Reads the two numbers and the name of one entry from the directory stream.
// False when the file ends inside the entry or the name has no NUL within its
// 100-byte field.
bool ReadEntry(InputFile& file, BigEntry& entry) {
    unsigned char numbers[8];
    if (file.Read(numbers, sizeof numbers) != sizeof numbers) return false;
    entry.offset = static_cast<std::int32_t>(LoadBigEndian32(numbers));
    entry.size = static_cast<std::int32_t>(LoadBigEndian32(numbers + 4));
    for (std::size_t n = 0; n < kNameFieldSize; ++n) {
        int c = file.ReadByte();
        if (c == EOF) return false;
        entry.name[n] = static_cast<char>(c);
        if (c == 0) return true;
    }
    return false;
}

// Looks at the first bytes of an entry's data. Data that begins with 0x10 0xFB
// is RefPack-compressed and the next three bytes give its unpacked size.
// False when the signature is there but the size bytes are cut off.
bool ProbeEntry(InputFile& file, BigEntry& entry) {
    entry.compressed = 0;
    entry.unpackedSize = 0;
    if (entry.size <= 0 || entry.offset <= 0) return true;  // not probed

    unsigned char head[5];
    std::size_t got = 0;
    if (entry.offset < file.size() && file.Seek(entry.offset)) got = file.Read(head, 2);
    if (got < 2 || head[0] != 0x10 || head[1] != 0xFB) {
        entry.unpackedSize = static_cast<std::uint32_t>(entry.size);
        return true;
    }
    if (file.Read(head + 2, 3) != 3) return false;
    entry.compressed = 1;
    entry.unpackedSize = LoadBigEndian24(head + 2);
    return true;
}

}  // namespace

void BigArchive::SwapBytes32(std::uint32_t& value) const {
    value = ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) |
            ((value & 0x00FF0000u) >> 8) | ((value & 0xFF000000u) >> 24);
}

void BigArchive::SwapBytes32(std::int32_t& value) const {
    auto bits = static_cast<std::uint32_t>(value);
    SwapBytes32(bits);
    value = static_cast<std::int32_t>(bits);
}

BigArchive::BigArchive(const char* path) {
    InputFile file(path);
    if (!file.isOpen()) throw FormatError(std::string("Cannot open file: ") + path);

    // The header: magic, archive size (little-endian, kept as stored), entry
    // count and header size (both big-endian).
    unsigned char header[kHeaderSize];
    std::size_t got = file.Read(header, sizeof header);
    if (got < sizeof header || std::memcmp(header, "BIGF", 4) != 0) FailNotValid(path);
    std::memcpy(magic, header, 4);
    std::memcpy(&archiveSize, header + 4, 4);
    std::memcpy(&entryCount, header + 8, 4);
    std::memcpy(&headerSize, header + 12, 4);
    if constexpr (std::endian::native == std::endian::little) {
        SwapBytes32(entryCount);
        SwapBytes32(headerSize);
    }
    if (entryCount <= 0) return;

    // Refuse a count the file cannot hold before allocating for it.
    if (entryCount > (file.size() - kHeaderSize) / kSmallestEntrySize) FailNotValid(path);
    entries = std::make_unique<BigEntry[]>(static_cast<std::size_t>(entryCount));

    // The directory starts right after the header, whatever the header size says,
    // and its entries follow one another without gaps.
    for (std::int32_t i = 0; i < entryCount; ++i) {
        if (!ReadEntry(file, entries[i])) FailNotValid(path);
    }
    for (std::int32_t i = 0; i < entryCount; ++i) {
        if (!ProbeEntry(file, entries[i])) FailNotValid(path);
    }
}
