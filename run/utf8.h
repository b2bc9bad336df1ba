// UTF-8 as this program reads and writes it: valid sequences only (no
// overlong forms, no surrogates, nothing above U+10FFFF).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvor {

// The length of the valid UTF-8 sequence that starts at `at` in `text`, with
// its character in `c`; 0 (and `c` untouched) when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& c);

// The characters of `text` when it is valid UTF-8, else nothing.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

// Appends `c` (at most U+10FFFF, no surrogate) to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace zelvor
