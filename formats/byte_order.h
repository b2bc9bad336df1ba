// Byte order lives here and nowhere else: the big archive's directory is
// big-endian, the fat is little-endian, whatever the host is.
#pragma once

#include <cstdint>

namespace zelvor {

// Widening each byte before its shift keeps a first byte of 0x80 or more out of the sign bit of an
// int. The bytes 00 00 01 02 give 258.
inline std::uint32_t LoadBigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Reads three bytes, so the result is at most 0xFFFFFF.
inline std::uint32_t LoadBigEndian24(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]};
}

inline std::uint32_t LoadLittleEndian32(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
           std::uint32_t{p[0]};
}

inline std::uint16_t LoadLittleEndian16(const unsigned char* p) {
    // The bytes promote to int and give at most 0xFFFF, so the cast loses nothing.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline void StoreLittleEndian32(unsigned char* p, std::uint32_t v) {
    // Each cast keeps the low eight bits: 0x01020304 is stored as 04 03 02 01.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline void StoreLittleEndian16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace zelvor
