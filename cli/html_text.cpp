#include "cli/html_text.h"

#include "run/utf8.h"
#include "run/windows_1252.h"

namespace zelvor {

namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Appends the character `c`, whose bytes in the name were `bytes`; a control
// character's escapes marked up unless `inAttribute`.
void AppendCharacter(std::string& page, char32_t c, std::string_view bytes,
                     bool inAttribute = false) {
    if (IsControl(c)) {
        constexpr char kHex[] = "0123456789abcdef";
        if (!inAttribute) page += "<span class=\"esc\">";
        for (const char byte : bytes) {
            const auto b = static_cast<unsigned char>(byte);
            page += "\\x";
            page += kHex[b >> 4];
            page += kHex[b & 0x0F];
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
            AppendUtf8(page, c);
    }
}

}  // namespace

namespace {

void AppendText(std::string& page, std::string_view bytes, bool inAttribute) {
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceAt(bytes, at, c);
        if (length == 0) {
            AppendUtf8(page, U'\uFFFD');
            ++at;
            continue;
        }
        AppendCharacter(page, c, bytes.substr(at, length), inAttribute);
        at += length;
    }
}

}  // namespace

void AppendHtmlText(std::string& page, std::string_view bytes) {
    AppendText(page, bytes, false);
}

std::string HtmlAttribute(std::string_view bytes) {
    std::string value;
    value.reserve(bytes.size());
    AppendText(value, bytes, true);
    return value;
}

std::string HtmlText(std::string_view bytes) {
    std::string page;
    page.reserve(bytes.size());
    AppendHtmlText(page, bytes);
    return page;
}

std::string HtmlTextOfWindows1252(std::string_view bytes) {
    std::string page;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        AppendCharacter(page, Windows1252CharacterOf(bytes[at]), bytes.substr(at, 1));
    }
    return page;
}

}  // namespace zelvor
