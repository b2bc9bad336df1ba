// Builds big archives byte by byte for tests: a well-formed archive from names
// and data, or any damaged variant by editing the bytes afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bytes.h"

namespace zelvor {

// An archive of `count` entries that each get a record: "00000000.o",
// "00000001.o", ... (19 bytes each in the directory), without data.
Bytes NumberedEntries(std::uint32_t count);

// Data that begins with the RefPack signature and the given unpacked size.
Bytes CompressedData(std::uint32_t unpackedSize, std::size_t totalSize = 16);

class BigBuilder {
  public:
    // An entry whose data is `data`, laid out after the directory.
    BigBuilder& Add(std::string name, Bytes data = ToBytes("plain data"));
    // An entry with the given raw offset and size fields; nothing is laid out for it.
    BigBuilder& AddRaw(std::string name, std::int32_t offset, std::int32_t size);

    BigBuilder& Magic(std::string_view magic);     // default "BIGF"
    BigBuilder& HeaderSize(std::uint32_t value);   // default: header and directory
    BigBuilder& ArchiveSize(std::uint32_t value);  // default: the file size
    BigBuilder& EntryCount(std::int32_t value);    // default: the number of entries
    BigBuilder& Footer(Bytes bytes);               // bytes between directory and data

    Bytes Build() const;

  private:
    struct Entry {
        std::string name;
        Bytes data;
        bool raw = false;
        std::int32_t offset = 0;
        std::int32_t size = 0;
    };
    std::vector<Entry> entries_;
    std::string magic_ = "BIGF";
    bool hasHeaderSize_ = false, hasArchiveSize_ = false, hasEntryCount_ = false;
    std::uint32_t headerSize_ = 0, archiveSize_ = 0;
    std::int32_t entryCount_ = 0;
    Bytes footer_;
};

}  // namespace zelvor
