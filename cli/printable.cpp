#include "cli/printable.h"

#include <vector>

#include "formats/hex_digits.h"
#include "run/system_names.h"
#include "run/utf8.h"

namespace zelvor {

namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        out += "\\x";
        AppendHexByte(out, static_cast<unsigned char>(c), HexCase::Lower);
    }
}

// `text` by the rule of printable.h, its characters as `characters` gives them.
std::string PrintableOf(std::string_view text, const std::vector<NameCharacter>& characters,
                        bool escapeEveryStrayByte) {
    std::string out;
    out.reserve(text.size());
    for (const NameCharacter& c : characters) {
        const std::string_view bytes = text.substr(c.at, c.length);
        if (c.character) {
            if (IsControl(*c.character)) {
                AppendEscaped(out, bytes);
            } else {
                AppendUtf8(out, *c.character);
            }
        } else if (escapeEveryStrayByte || static_cast<unsigned char>(bytes[0]) <= 0x9F) {
            AppendEscaped(out, bytes);  // a raw C1 control, or no character at all
        } else {
            out.append(bytes);
        }
    }
    return out;
}

}  // namespace

std::string Printable(std::string_view name) {
    return PrintableOf(name, CharactersOf(name), NamesHaveAnEncoding());
}

std::string PrintableUtf8(std::string_view text) {
    return PrintableOf(text, Utf8CharactersOf(text), NamesHaveAnEncoding());
}

}  // namespace zelvor
