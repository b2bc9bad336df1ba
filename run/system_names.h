// Names as the system keeps them for the narrow file functions, and text in
// UTF-8: on Windows a name is held in the ANSI code page (1252, 1251, 932,
// 65001 or another), on POSIX it is the bytes the file system gives, of no
// declared encoding. One source file a platform (system_names_posix.cpp,
// system_names_win32.cpp), picked by CMake.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvor {

// `text` (UTF-8) as the name that the narrow file functions take: on Windows
// in the ANSI code page, converted exactly (without best fit, and back to the
// same characters); nothing when that code page cannot hold it or `text` is
// not valid UTF-8. On POSIX `text` as it is.
std::optional<std::string> SystemNameOf(std::string_view text);

// `text` (UTF-8) with "?" for each character that the ANSI code page cannot
// hold (invalid bytes are such characters), for a message about a name that
// SystemNameOf refuses; in `unheld` the first such character (U+FFFD for
// invalid bytes), or 0. On POSIX `text` as it is.
std::string SystemNameShown(std::string_view text, char32_t& unheld);

// One character of a name, or one byte that is no character.
struct NameCharacter {
    std::size_t at = 0;      // where its bytes start in the name
    std::size_t length = 1;  // how many bytes it has
    // The character, when the bytes are one in the name's encoding.
    std::optional<char32_t> character;
};

// The length of the character of `name` that starts at `at`, with the
// character in `c`: on Windows as the ANSI code page decodes it (one or two
// bytes; in 65001 a UTF-8 sequence), on POSIX as UTF-8, the usual encoding of
// names there. 0 (and `c` untouched) when the bytes there are no character.
std::size_t NameCharacterAt(std::string_view name, std::size_t at, char32_t& c);

// The characters of `name`, one after the other, by NameCharacterAt.
std::vector<NameCharacter> CharactersOf(std::string_view name);

// The characters of `text` read as UTF-8 on every system.
std::vector<NameCharacter> Utf8CharactersOf(std::string_view text);

// Whether the characters of names are known (on Windows: their code page),
// so that a byte that is none can be told as such; on POSIX a name may hold
// another encoding, which a terminal of that encoding shows as it is.
bool NamesHaveAnEncoding();

// `name` in UTF-8: on Windows decoded from the ANSI code page, each byte that
// is no character as U+FFFD; on POSIX `name` as it is.
std::string Utf8OfName(std::string_view name);

}  // namespace zelvor
