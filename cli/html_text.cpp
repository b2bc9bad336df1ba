#include "cli/html_text.h"

#include <optional>

#include "run/windows_1252.h"

namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void AppendUtf8(std::string& page, char32_t c) {
    if (c < 0x80) {
        page += static_cast<char>(c);
    } else if (c < 0x800) {
        page += static_cast<char>(0xC0 | (c >> 6));
        page += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        page += static_cast<char>(0xE0 | (c >> 12));
        page += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        page += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        page += static_cast<char>(0xF0 | (c >> 18));
        page += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        page += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        page += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Appends the character `c`, whose bytes in the name were `bytes`.
void AppendCharacter(std::string& page, char32_t c, std::string_view bytes) {
    if (IsControl(c)) {
        constexpr char kHex[] = "0123456789abcdef";
        page += "<span class=\"esc\">";
        for (const char byte : bytes) {
            const auto b = static_cast<unsigned char>(byte);
            page += "\\x";
            page += kHex[b >> 4];
            page += kHex[b & 0x0F];
        }
        page += "</span>";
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

// The length of the UTF-8 sequence that a lead byte announces; 0 for a byte
// that starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

void AppendHtmlText(std::string& page, std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(bytes[at]));
        std::optional<std::u32string> decoded;
        if (length > 0 && length <= bytes.size() - at) {
            decoded = DecodeUtf8(bytes.substr(at, length));
        }
        if (!decoded) {
            AppendUtf8(page, U'\uFFFD');
            ++at;
            continue;
        }
        AppendCharacter(page, decoded->front(), bytes.substr(at, length));
        at += length;
    }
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
