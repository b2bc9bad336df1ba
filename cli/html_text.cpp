/*
 * Turns raw bytes into HTML in two steps: a reader splits them into characters, then one shared
 * loop writes each as itself, a reference or an escape. The public functions differ in the reader
 * they pick and in whether escapes get markup. No state is kept between calls.
 */
#include "cli/html_text.h"

#include <vector>

#include "cli/printable.h"
#include "run/system_names.h"
#include "run/utf8.h"

namespace zelvor {

namespace {

// Appends the character `c`, whose bytes in the name were `bytes`; an escape
// marked up unless `inAttribute`.
void AppendCharacter(std::string& page, char32_t c, std::string_view bytes, bool inAttribute) {
    if (IsControlCharacter(c) || IsHiddenFormatCharacter(c)) {
        if (!inAttribute) page += "<span class=\"esc\">";
        if (IsControlCharacter(c)) {
            // Escapes the bytes as the name held them, not the code point: U+0085 stored as C2 85
            // gives two escapes.
            AppendByteEscapes(page, bytes);
        } else {
            AppendCharacterEscape(page, c);
        }
        if (!inAttribute) page += "</span>";
        return;
    }
    switch (c) {
        case U'&':
            page += "&amp;";
            return;
        case U'<':
            page += "&lt;";
            return;
        case U'>':
            page += "&gt;";
            return;
        case U'"':
            page += "&quot;";
            return;
        case U'\'':
            page += "&#39;";
            return;
        default:
            // Encoded anew from the code point, since a slot's bytes are not UTF-8: E9 in
            // Windows-1252 must become C3 A9.
            AppendUtf8(page, c);
    }
}

}  // namespace

namespace {

void AppendCharacters(std::string& page, std::string_view bytes,
                      const std::vector<NameCharacter>& characters, bool inAttribute = false) {
    for (const NameCharacter& c : characters) {
        // The positions index `bytes`, so `characters` must come from that same view; substr
        // throws if one starts past its end.
        const std::string_view piece = bytes.substr(c.at, c.length);
        if (c.character) {
            AppendCharacter(page, *c.character, piece, inAttribute);
        } else {
            if (!inAttribute) page += "<span class=\"esc\">";
            AppendByteEscapes(page, piece);
            if (!inAttribute) page += "</span>";
        }
    }
}

}  // namespace

void AppendHtmlText(std::string& page, std::string_view bytes) {
    AppendCharacters(page, bytes, CharactersOf(bytes));
}

std::string HtmlText(std::string_view bytes) {
    std::string page;
    // Only a lower guess: "&" alone grows to five bytes.
    page.reserve(bytes.size());
    AppendHtmlText(page, bytes);
    return page;
}

std::string HtmlAttribute(std::string_view bytes) {
    std::string value;
    value.reserve(bytes.size());
    // Without true, the quotes of the span's class would end the attribute's value early.
    AppendCharacters(value, bytes, CharactersOf(bytes), true);
    return value;
}

std::string HtmlTextOfSlot(std::string_view slotName) {
    std::string page;
    AppendCharacters(page, slotName, SlotCharactersOf(slotName));
    return page;
}

std::string HtmlTextOfUtf8(std::string_view text) {
    std::string page;
    AppendCharacters(page, text, TextCharactersOf(text));
    return page;
}

}  // namespace zelvor
