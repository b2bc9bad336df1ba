#include "tests/support/big_builder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

void AppendBigEndian32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void AppendLittleEndian32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift <= 24; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

std::uint32_t ReadLittleEndian32(const Bytes& bytes, std::size_t offset) {
    return std::uint32_t{bytes.at(offset)} | std::uint32_t{bytes.at(offset + 1)} << 8 |
           std::uint32_t{bytes.at(offset + 2)} << 16 | std::uint32_t{bytes.at(offset + 3)} << 24;
}

Bytes Truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes CompressedData(std::uint32_t unpackedSize, std::size_t totalSize) {
    Bytes data = {0x10, 0xFB, static_cast<unsigned char>(unpackedSize >> 16),
                  static_cast<unsigned char>(unpackedSize >> 8),
                  static_cast<unsigned char>(unpackedSize)};
    data.resize(std::max(totalSize, data.size()), 0xAA);
    return data;
}

BigBuilder& BigBuilder::Add(std::string name, Bytes data) {
    entries_.push_back({std::move(name), std::move(data)});
    return *this;
}

BigBuilder& BigBuilder::AddRaw(std::string name, std::int32_t offset, std::int32_t size) {
    entries_.push_back({std::move(name), {}, true, offset, size});
    return *this;
}

BigBuilder& BigBuilder::Magic(std::string_view magic) {
    magic_ = std::string(magic);
    return *this;
}

BigBuilder& BigBuilder::HeaderSize(std::uint32_t value) {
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
    for (const Entry& e : entries_) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write test file " + path);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read test file " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
