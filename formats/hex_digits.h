// Hexadecimal digits, in the two cases the program writes them: upper case in
// the numbers of messages ("0x0000ABCD"), lower case in escapes of bytes
// ("\x1b") and in the hex fields of the JSON output.
#pragma once

#include <cstdint>
#include <string>

namespace zelvor {

enum class HexCase { Upper, Lower };

// The digit of `value` (0 to 15).
constexpr char HexDigit(unsigned value, HexCase letters) {
    constexpr char kUpper[] = "0123456789ABCDEF";
    constexpr char kLower[] = "0123456789abcdef";
    return (letters == HexCase::Upper ? kUpper : kLower)[value & 0xFu];
}

// Appends the two digits of `byte`, the high one first.
inline void AppendHexByte(std::string& out, unsigned char byte, HexCase letters) {
    out += HexDigit(byte >> 4, letters);
    out += HexDigit(byte & 0xFu, letters);
}

// `value` as "0x" and eight digits written at `at`; returns the end.
inline char* PutHex32(char* at, std::uint32_t value, HexCase letters) {
    *at++ = '0';
    *at++ = 'x';
    for (int shift = 28; shift >= 0; shift -= 4) *at++ = HexDigit(value >> shift, letters);
    return at;
}

}  // namespace zelvor
