#include "run/windows_1252.h"

#include <array>

namespace zelvor {

namespace {

// The characters of the bytes 0x80 to 0x9F; the rest of the code page is
// ASCII and Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

}  // namespace

std::optional<unsigned char> Windows1252ByteOf(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (std::size_t k = 0; k < kHighControls.size(); ++k) {
        if (kHighControls[k] == c) return static_cast<unsigned char>(0x80 + k);
    }
    return std::nullopt;
}

char32_t Windows1252CharacterOf(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80u] : char32_t{b};
}

char32_t UpperCaseOf(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    // à to þ, but not ÷; ß and µ have no capital here (Windows keeps them).
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    switch (c) {
        case 0xFF:  // ÿ
            return 0x178;
        case 0x161:  // š
        case 0x153:  // œ
        case 0x17E:  // ž
        case 0x192:  // ƒ
            return c - 1;
        default:
            return c;
    }
}

}  // namespace zelvor
