// The conversions between UTF-16, UTF-8 and the ANSI code page. Code page
// 65001 (UTF-8 as the ANSI code page) takes neither the best-fit flag nor the
// default-character test of WideCharToMultiByte; an exact conversion is then
// one without invalid characters.
#include <windows.h>

#include "run/system_names.h"
#include "run/utf8.h"
#include "run/wide_text_win32.h"

namespace zelvor {

std::optional<std::string> CodePageOfWide(unsigned codePage, std::wstring_view wide) {
    if (wide.empty()) return std::string();
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int wideLength = static_cast<int>(wide.size());
    const int size =
        WideCharToMultiByte(codePage, flags, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::nullopt;
    std::string ansi(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), wideLength, ansi.data(), size, nullptr,
                            usedDefaultOut) != size ||
        usedDefault) {
        return std::nullopt;
    }
    // Back to the same characters: no character became another one.
    std::wstring back(wide.size(), L'\0');
    const int backLength = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, ansi.data(), size,
                                               back.data(), wideLength);
    if (backLength != wideLength || back != wide) return std::nullopt;
    return ansi;
}

std::optional<std::wstring> WideOfUtf8(std::string_view text) {
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), size);
    return wide;
}

std::wstring WideOfUtf8Replacing(std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string Utf8OfWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

std::optional<std::string> AnsiOfWide(std::wstring_view wide) {
    return CodePageOfWide(GetACP(), wide);
}

std::string AnsiShownOfWide(std::wstring_view wide, char32_t& unheld) {
    unheld = 0;
    const UINT codePage = GetACP();
    if (std::optional<std::string> whole = CodePageOfWide(codePage, wide)) return *whole;
    // Character by character: those the code page holds as they are, the
    // others as "?"; the first of these is the one told.
    std::string shown;
    for (std::size_t i = 0; i < wide.size();) {
        const bool pair =
            i + 1 < wide.size() && IS_HIGH_SURROGATE(wide[i]) && IS_LOW_SURROGATE(wide[i + 1]);
        const std::size_t length = pair ? 2 : 1;
        if (std::optional<std::string> piece = CodePageOfWide(codePage, wide.substr(i, length))) {
            shown += *piece;
        } else {
            shown += '?';
            if (unheld == 0) {
                unheld = pair ? 0x10000 + ((wide[i] - 0xD800u) << 10) + (wide[i + 1] - 0xDC00u)
                              : static_cast<char32_t>(wide[i]);
            }
        }
        i += length;
    }
    if (unheld == 0) unheld = 0xFFFD;  // held piece by piece, not as a whole
    return shown;
}

std::optional<std::string> SystemNameOf(std::string_view text) {
    const std::optional<std::wstring> wide = WideOfUtf8(text);
    if (!wide) return std::nullopt;
    return AnsiOfWide(*wide);
}

std::string SystemNameShown(std::string_view text, char32_t& unheld) {
    // Invalid bytes as U+FFFD, which no code page but 65001 holds.
    std::string shown = AnsiShownOfWide(WideOfUtf8Replacing(text), unheld);
    if (unheld == 0 && !WideOfUtf8(text)) unheld = 0xFFFD;
    return shown;
}

namespace {

// The length of the character of `name` that starts at `at` in the ANSI code
// page, with the character in `c`; 0 when the bytes there are none.
std::size_t NameCharacterAt(std::string_view name, std::size_t at, char32_t& c) {
    if (at >= name.size()) return 0;
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) return Utf8SequenceAt(name, at, c);
    const auto lead = static_cast<unsigned char>(name[at]);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    const std::size_t length = IsDBCSLeadByteEx(codePage, lead) ? 2 : 1;
    if (at + length > name.size()) return 0;
    wchar_t wide[2];
    const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, name.data() + at,
                                          static_cast<int>(length), wide, 2);
    if (count == 1 && !IS_HIGH_SURROGATE(wide[0]) && !IS_LOW_SURROGATE(wide[0])) {
        c = wide[0];
        return length;
    }
    if (count == 2 && IS_SURROGATE_PAIR(wide[0], wide[1])) {
        c = 0x10000 + ((wide[0] - 0xD800u) << 10) + (wide[1] - 0xDC00u);
        return length;
    }
    return 0;
}

}  // namespace

std::vector<NameCharacter> CharactersOf(std::string_view name) {
    return CharactersReadBy(name, NameCharacterAt);
}

std::string TextOfName(std::string_view name) {
    return Utf8OfName(name);
}

std::vector<NameCharacter> SlotCharactersOf(std::string_view slotName) {
    return CharactersOf(slotName);
}

std::optional<std::string> SlotSpellingOf(std::string_view text, char32_t& unheld) {
    unheld = 0;
    if (std::optional<std::string> held = SystemNameOf(text)) return held;
    SystemNameShown(text, unheld);
    return std::nullopt;
}

}  // namespace zelvor
