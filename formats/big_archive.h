// Reader of a big archive: the 16-byte header, the directory that follows it
// and the first bytes of every entry's data (enough to tell whether the data is
// RefPack-compressed and how large it is once unpacked). The file is opened,
// read and closed within the constructor; nothing is written or unpacked.
#pragma once

#include <cstdint>
#include <memory>

#include "formats/file_system.h"

// One directory entry as read.
struct BigEntry {
    std::int32_t offset = 0;         // absolute file offset of the entry's data
    std::int32_t size = 0;           // size of the data as stored
    char name[100] = {};             // the name and its NUL, so at most 99 name bytes
    std::uint8_t compressed = 0;     // 1 when the data begins with 0x10 0xFB
    std::uint32_t unpackedSize = 0;  // see the compression probe in big_archive.cpp
};

class BigArchive {
  public:
    // Reads the archive at `path`. Throws FormatError with "Cannot open file: %s",
    // "Not a valid big file: %s" (also where the file ends too early) or "Cannot
    // read file: %s (REASON)" when a read of the header, the directory or the
    // probe bytes fails; std::bad_alloc when the directory does not fit in memory.
    // The file is opened through `files`.
    explicit BigArchive(const char* path, FileSystem& files = FileSystem::Default());
    BigArchive(const BigArchive&) = delete;
    BigArchive& operator=(const BigArchive&) = delete;

    // Reverses the four bytes of `value` in place.
    void SwapBytes32(std::uint32_t& value) const;
    void SwapBytes32(std::int32_t& value) const;

    // The first four fields mirror the 16 header bytes in file order.
    char magic[4] = {};
    std::uint32_t archiveSize = 0;  // as stored (little-endian), not used
    std::int32_t entryCount = 0;
    std::uint32_t headerSize = 0;         // not used: the directory always starts at 16
    std::unique_ptr<BigEntry[]> entries;  // entryCount records when entryCount > 0
};
