#include "cli/printable.h"

#include <cstddef>

namespace {

bool InRange(unsigned byte, unsigned low, unsigned high) {
    return byte >= low && byte <= high;
}

// The length of the valid UTF-8 sequence of two or more bytes that starts at
// `at`; 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byteAt = [&](std::size_t i) -> unsigned {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0U;
    };
    const unsigned lead = byteAt(0);
    // The range of the second byte, and how many bytes the sequence has.
    unsigned low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (!InRange(byteAt(1), low, high)) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!InRange(byteAt(i), 0x80, 0xBF)) return 0;
    }
    return length;
}

void AppendEscaped(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

}  // namespace

std::string Printable(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    std::size_t at = 0;
    while (at < name.size()) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscaped(out, byte);
            ++at;
            continue;
        }
        if (byte < 0x80) {
            out += name[at++];
            continue;
        }
        const std::size_t length = Utf8SequenceLength(name, at);
        if (length == 0) {
            // A byte outside any valid sequence: a raw C1 control or other bytes of
            // another encoding.
            if (byte <= 0x9F) {
                AppendEscaped(out, byte);
            } else {
                out += name[at];
            }
            ++at;
        } else if (byte == 0xC2 && static_cast<unsigned char>(name[at + 1]) <= 0x9F) {
            AppendEscaped(out, byte);  // U+0080-U+009F
            AppendEscaped(out, static_cast<unsigned char>(name[at + 1]));
            at += 2;
        } else {
            out.append(name.substr(at, length));
            at += length;
        }
    }
    return out;
}
