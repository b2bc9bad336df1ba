// An independent, in-memory reading of a big archive, used by the fuzz targets
// as the expected result of BigArchive on the same bytes: the header, the
// directory from offset 16, the compression probe, and the refusal of every
// archive that ends early or claims more entries than its size can hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvor {

struct ReferenceArchiveEntry {
    std::int32_t offset = 0;
    std::int32_t size = 0;
    std::string name;  // without its NUL
    std::uint8_t compressed = 0;
    std::uint32_t unpackedSize = 0;
};

struct ReferenceArchive {
    bool valid = false;  // false: "Not a valid big file: %s"
    std::int32_t entryCount = 0;
    std::uint32_t headerSize = 0;
    std::vector<ReferenceArchiveEntry> entries;  // entryCount entries when it is positive
};

ReferenceArchive ReadReference(const std::vector<unsigned char>& bytes);

}  // namespace zelvor
