// The valid sequences of UTF-8: what counts as one character in a name that
// may hold any byte.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 sequence of two or more bytes that starts at
// `at` (no overlong forms, no surrogates, nothing above U+10FFFF); 0 when none
// starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// The code point of the valid sequence of `length` bytes (as Utf8SequenceLength
// gives it) at `at`.
char32_t Utf8CodePoint(std::string_view text, std::size_t at, std::size_t length);
