#include "cli/printable.h"

#include <cstddef>

#include "cli/utf8.h"

namespace {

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
