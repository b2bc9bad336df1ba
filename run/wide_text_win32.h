// UTF-16, the text of the wide Windows API, beside UTF-8 and the ANSI code
// page (system_names.h). Windows only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvor {

// `text` (UTF-8) in UTF-16; nothing when it is not valid UTF-8.
std::optional<std::wstring> WideOfUtf8(std::string_view text);

// `text` (UTF-8) in UTF-16, each invalid byte as U+FFFD.
std::wstring WideOfUtf8Replacing(std::string_view text);

// `wide` in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8OfWide(std::wstring_view wide);

// `wide` in code page `codePage` when it converts there exactly: without best
// fit, and back to the same characters; else nothing. Code page 65001 (UTF-8)
// takes other flags than the others; an unpaired surrogate fails there.
std::optional<std::string> CodePageOfWide(unsigned codePage, std::wstring_view wide);

// CodePageOfWide in the ANSI code page.
std::optional<std::string> AnsiOfWide(std::wstring_view wide);

// `wide` in the ANSI code page with "?" for each character (a surrogate pair
// counts as one) that the code page cannot hold; in `unheld` the first of
// them, or 0.
std::string AnsiShownOfWide(std::wstring_view wide, char32_t& unheld);

}  // namespace zelvor
