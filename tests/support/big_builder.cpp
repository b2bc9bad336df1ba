/*
 * Builds archive images in memory for tests, both well-formed ones and ones whose header or
 * directory contradicts their content. The builder's setters only collect entries and overrides
 * and return the builder for chaining; Build then lays everything out in one pass as header,
 * directory, footer and data. A header field without an override is computed from the collected
 * entries. NumberedEntries bypasses the builder and fills one buffer directly, for directories of
 * a chosen length.
 */
#include "tests/support/big_builder.h"

#include <algorithm>

namespace zelvor {

// The unpacked size goes in as three bytes, highest first: 0x012345 becomes 01 23 45, and bits
// above 24 are lost. A totalSize under 5 still gives the 5 leading bytes.
Bytes CompressedData(std::uint32_t unpackedSize, std::size_t totalSize) {
    Bytes data = {0x10, 0xFB, static_cast<unsigned char>(unpackedSize >> 16),
                  static_cast<unsigned char>(unpackedSize >> 8),
                  static_cast<unsigned char>(unpackedSize)};
    data.resize(std::max(totalSize, data.size()), 0xAA);
    return data;
}

Bytes NumberedEntries(std::uint32_t count) {
    constexpr std::size_t kEntrySize = 8 + 10 + 1;
    // The zero fill already supplies each entry's offset, size and name terminator, so the loop
    // writes names only.
    Bytes bytes(16 + std::size_t{count} * kEntrySize, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t value, bool big) {
        for (int k = 0; k < 4; ++k) {
            bytes[at + static_cast<std::size_t>(big ? 3 - k : k)] =
                static_cast<unsigned char>(value >> (8 * k));
        }
    };
    std::copy_n("BIGF", 4, bytes.begin());
    put32(4, static_cast<std::uint32_t>(bytes.size()), false);
    put32(8, count, true);
    put32(12, static_cast<std::uint32_t>(bytes.size()), true);
    for (std::uint32_t k = 0; k < count; ++k) {
        unsigned char* name = bytes.data() + 16 + std::size_t{k} * kEntrySize + 8;
        // Fills eight digits from the right, so entry 12 is named 00000012.o.
        for (std::uint32_t rest = k, d = 8; d-- > 0; rest /= 10) {
            name[d] = static_cast<unsigned char>('0' + rest % 10);
        }
        name[8] = '.';
        name[9] = 'o';
    }
    return bytes;
}

BigBuilder& BigBuilder::Add(std::string name, Bytes data) {
    entries_.push_back({std::move(name), std::move(data)});
    return *this;
}

// The offset and size are written as given and bring no data, so they may point anywhere.
BigBuilder& BigBuilder::AddRaw(std::string name, std::int32_t offset, std::int32_t size) {
    entries_.push_back({std::move(name), {}, true, offset, size});
    return *this;
}

BigBuilder& BigBuilder::Magic(std::string_view magic) {
    magic_ = std::string(magic);
    return *this;
}

BigBuilder& BigBuilder::HeaderSize(std::uint32_t value) {
    // A separate flag lets 0 be set as a value too.
    hasHeaderSize_ = true;
    headerSize_ = value;
    return *this;
}

BigBuilder& BigBuilder::ArchiveSize(std::uint32_t value) {
    hasArchiveSize_ = true;
    archiveSize_ = value;
    return *this;
}

BigBuilder& BigBuilder::EntryCount(std::int32_t value) {
    hasEntryCount_ = true;
    entryCount_ = value;
    return *this;
}

BigBuilder& BigBuilder::Footer(Bytes bytes) {
    footer_ = std::move(bytes);
    return *this;
}

Bytes BigBuilder::Build() const {
    std::size_t directorySize = 0;
    for (const Entry& e : entries_) directorySize += 8 + e.name.size() + 1;
    // The 16 counts a four-byte magic. One entry x.fsh with 3 data bytes and no footer gives 16 +
    // 14 = 30 here, and a file of 33.
    const std::size_t dataStart = 16 + directorySize + footer_.size();
    std::size_t fileSize = dataStart;
    for (const Entry& e : entries_) fileSize += e.data.size();

    Bytes out(magic_.begin(), magic_.end());
    AppendLittleEndian32(out,
                         hasArchiveSize_ ? archiveSize_ : static_cast<std::uint32_t>(fileSize));
    AppendBigEndian32(
        out, static_cast<std::uint32_t>(
                 hasEntryCount_ ? entryCount_ : static_cast<std::int32_t>(entries_.size())));
    AppendBigEndian32(out, hasHeaderSize_ ? headerSize_ : static_cast<std::uint32_t>(dataStart));
    std::size_t offset = dataStart;
    for (const Entry& e : entries_) {
        if (e.raw) {
            AppendBigEndian32(out, static_cast<std::uint32_t>(e.offset));
            AppendBigEndian32(out, static_cast<std::uint32_t>(e.size));
        } else {
            AppendBigEndian32(out, static_cast<std::uint32_t>(offset));
            AppendBigEndian32(out, static_cast<std::uint32_t>(e.data.size()));
            offset += e.data.size();
        }
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.push_back(0);
    }
    out.insert(out.end(), footer_.begin(), footer_.end());
    // Data must follow in entry order, because the offsets above were added up in that order.
    for (const Entry& e : entries_) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

}  // namespace zelvor
