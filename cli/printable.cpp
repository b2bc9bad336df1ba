/*
 * Rewrites text so that control characters, undecodable bytes and hidden format characters show as
 * escapes, while other characters stay UTF-8. The public functions differ in the decoder that
 * splits the text; PrintableOf then picks the form of each piece.
 */
#include "cli/printable.h"

#include <vector>

#include "formats/hex_digits.h"
#include "run/system_names.h"
#include "run/utf8.h"

namespace zelvor {

bool IsControlCharacter(char32_t c) {
    // Line feed and tab count too, as do DEL (0x7F) and the C1 controls up to 0x9F.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsHiddenFormatCharacter(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

void AppendByteEscapes(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        out += "\\x";
        // Without the cast, a byte from 0x80 up would be negative where char is signed.
        AppendHexByte(out, static_cast<unsigned char>(c), HexCase::Lower);
    }
}

void AppendCharacterEscape(std::string& out, char32_t c) {
    out += c > 0xFFFF ? "\\U" : "\\u";
    const int digits = c > 0xFFFF ? 8 : 4;
    for (int k = digits - 1; k >= 0; --k)
        out += HexDigit(static_cast<unsigned>(c >> (4 * k)), HexCase::Lower);
}

namespace {

// `text` by the rule of printable.h, its characters as `characters` gives them.
std::string PrintableOf(std::string_view text, const std::vector<NameCharacter>& characters) {
    std::string out;
    out.reserve(text.size());
    for (const NameCharacter& c : characters) {
        // The offsets count bytes, so `characters` must have been decoded from this same `text`.
        const std::string_view bytes = text.substr(c.at, c.length);
        // Escaped byte by byte: a line feed becomes \x0a, and U+0085 held in UTF-8 becomes
        // \xc2\x85.
        if (!c.character || IsControlCharacter(*c.character)) {
            AppendByteEscapes(out, bytes);  // a control, or no character at all
        } else if (IsHiddenFormatCharacter(*c.character)) {
            AppendCharacterEscape(out, *c.character);
        } else {
            AppendUtf8(out, *c.character);
        }
    }
    return out;
}

}  // namespace

std::string Printable(std::string_view name) {
    return PrintableOf(name, CharactersOf(name));
}

std::string PrintableSlot(std::string_view slotName) {
    return PrintableOf(slotName, SlotCharactersOf(slotName));
}

std::string PrintableUtf8(std::string_view text) {
    return PrintableOf(text, TextCharactersOf(text));
}

std::string PrintableText(std::string_view text) {
    return DecodeUtf8(text) ? PrintableUtf8(text) : Printable(text);
}

}  // namespace zelvor
