/*
 * Turns text and 32-bit numbers into byte vectors and back, and moves whole files in and out of
 * them. Numbers are split and joined by shifts, so the result does not depend on the machine's
 * byte order. Reading and overwriting go through at(), which throws std::out_of_range when one of
 * the four bytes is missing.
 */
#include "tests/support/bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zelvor {

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

void AppendBigEndian32(Bytes& out, std::uint32_t value) {
    // The highest byte goes first: 0x01020304 becomes 01 02 03 04.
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

void PutLittleEndian32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes.at(offset + k) = static_cast<unsigned char>(value >> 8 * k);
}

Bytes Truncated(Bytes bytes, std::size_t size) {
    // A size beyond the end would lengthen the copy with zero bytes.
    bytes.resize(size);
    return bytes;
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

}  // namespace zelvor
