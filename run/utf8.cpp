/*
 * Converts between UTF-8 bytes and code points. Utf8SequenceAt holds the validity rules;
 * DecodeUtf8 steps through a text by the lengths it returns and gives up at the first 0, so one
 * bad byte voids the whole text. AppendUtf8 goes the other way and checks nothing, so its caller
 * must pass a valid character.
 */
#include "run/utf8.h"

namespace zelvor {

namespace {

bool InRange(unsigned byte, unsigned low, unsigned high) {
    return byte >= low && byte <= high;
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& c) {
    const auto byteAt = [&](std::size_t i) -> unsigned {
        // Past the end reads as 0, which no continuation range admits, so a sequence cut short by
        // the end of the text is refused without a size check of its own.
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0U;
    };
    const unsigned lead = byteAt(0);
    if (at >= text.size()) return 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    // The range of the second byte, and how many bytes the sequence has.
    unsigned low = 0x80, high = 0xBF;
    std::size_t length = 0;
    char32_t value = 0;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2, value = lead & 0x1Fu;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3, value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4, value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (!InRange(byteAt(1), low, high)) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!InRange(byteAt(i), 0x80, 0xBF)) return 0;
    }
    // For E2 82 AC the value starts as 2, becomes 0x82 with the second byte and 0x20AC with the
    // third.
    for (std::size_t i = 1; i < length; ++i) value = value << 6 | (byteAt(i) & 0x3Fu);
    c = value;
    return length;
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string characters;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceAt(text, at, c);
        if (length == 0) return std::nullopt;
        characters.push_back(c);
        at += length;
    }
    return characters;
}

void AppendUtf8(std::string& out, char32_t c) {
    const auto put = [&](unsigned value) { out += static_cast<char>(value); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | c >> 6), put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | c >> 12), put(0x80 | (c >> 6 & 0x3F)), put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | c >> 18), put(0x80 | (c >> 12 & 0x3F)), put(0x80 | (c >> 6 & 0x3F)),
            put(0x80 | (c & 0x3F));
    }
}

}  // namespace zelvor
