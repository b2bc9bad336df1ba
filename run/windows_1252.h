// The bytes that a Windows program whose ANSI code page is Windows-1252 (the
// code page of English and Western European Windows) uses for a name, so that
// a folder named on a POSIX system gives the same fat as on Windows.
#pragma once

#include <optional>

namespace zelvor {

// The Windows-1252 byte of `c` as Windows converts it without best fit
// (0x81, 0x8D, 0x8F, 0x90 and 0x9D stand for U+0081 and so on), or nothing
// when the code page lacks the character.
std::optional<unsigned char> Windows1252ByteOf(char32_t c);

// The character of the Windows-1252 byte `byte` (0x81 stands for U+0081 and
// so on, as Windows converts them).
char32_t Windows1252CharacterOf(char byte);

// `c` in upper case, as Windows compares names without regard to case, for
// the letters of Windows-1252; every other character as it is (a name that
// holds one is refused, so only the order of its warning can differ from
// Windows's).
char32_t UpperCaseOf(char32_t c);

}  // namespace zelvor
