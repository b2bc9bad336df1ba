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

// The characters of `text` as `sequenceAt(text, at, c)` reads them: it gives
// the length of the character at `at` and sets `c`, or gives 0 where the byte
// there begins none (that byte then stands alone, without a character).
template <typename SequenceAt>
std::vector<NameCharacter> CharactersReadBy(std::string_view text, SequenceAt sequenceAt) {
    std::vector<NameCharacter> characters;
    for (std::size_t at = 0; at < text.size();) {
        NameCharacter c;
        c.at = at;
        char32_t decoded = 0;
        c.length = sequenceAt(text, at, decoded);
        if (c.length == 0) {
            c.length = 1;
        } else {
            c.character = decoded;
        }
        characters.push_back(c);
        at += c.length;
    }
    return characters;
}

// The one reading of the bytes that the game reads as names (an entry's name,
// a file of the folder, a name typed to look one up) as characters: on
// Windows in the ANSI code page (one or two bytes; in 65001 a UTF-8
// sequence); on POSIX as TextCharactersOf reads it: in UTF-8, the usual
// encoding of names there, and each byte outside a valid UTF-8 sequence as
// the Windows-1252 character that the game on Western Windows reads (0x81 as
// U+0081 and so on).
std::vector<NameCharacter> CharactersOf(std::string_view name);

// The characters of a slot's name, which is in the slots' code page: on
// Windows the ANSI code page, elsewhere Windows-1252.
std::vector<NameCharacter> SlotCharactersOf(std::string_view slotName);

// The characters of `text` read as UTF-8 on every system.
std::vector<NameCharacter> Utf8CharactersOf(std::string_view text);

// Each byte of `bytes` as its Windows-1252 character, on every system.
std::vector<NameCharacter> Windows1252CharactersOf(std::string_view bytes);

// Text that is UTF-8 wherever it can be (an argument of the command line; on
// POSIX also every name, and a message that holds names of either kind): each
// valid UTF-8 sequence as its character, every other byte as its Windows-1252
// character. Every byte is then part of a character.
std::vector<NameCharacter> TextCharactersOf(std::string_view text);

// `name` in UTF-8, by CharactersOf; each byte that is no character as U+FFFD.
std::string Utf8OfName(std::string_view name);

// `name`, or a message that holds such names, as text that is UTF-8 wherever
// it can be (TextCharactersOf): on Windows Utf8OfName; on POSIX as it is,
// where TextCharactersOf reads it as CharactersOf does.
std::string TextOfName(std::string_view name);

// A slot's name in UTF-8, by SlotCharactersOf.
std::string Utf8OfSlotName(std::string_view slotName);

// `text` (UTF-8) in the slots' code page, converted exactly; nothing when it
// cannot hold it. On Windows `unheld` then names the first character that the
// ANSI code page lacks; on POSIX, where any bytes can name a file, it stays 0.
std::optional<std::string> SlotSpellingOf(std::string_view text, char32_t& unheld);

// The bytes under which archives may hold the name typed as `text` (UTF-8),
// each once: first in the slots' code page, the bytes that the game on
// Windows reads (Windows-1252 on POSIX), where it holds the name; then in
// UTF-8, as a name made on a system of UTF-8 names holds it. On Windows a
// name that the ANSI code page cannot hold has no spelling: `unheld` then
// names its first such character (U+FFFD for invalid bytes); else it is 0.
std::vector<std::string> SpellingsOf(std::string_view text, char32_t& unheld);

}  // namespace zelvor
