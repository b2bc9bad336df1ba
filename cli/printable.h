// Names read from archives and folders, made safe to print: a name may hold any
// byte, and control characters would move the cursor, clear the screen or forge
// a line of their own on a terminal, while invisible format characters (the
// bidirectional controls above all) can make one name read as another or turn
// a whole line around. What comes out is UTF-8, so that one output path shows
// it everywhere.
#pragma once

#include <string>
#include <string_view>

namespace zelvor {

// C0 (U+0000-U+001F), DEL (U+007F) and C1 (U+0080-U+009F).
bool IsControlCharacter(char32_t c);

// The characters that show nothing of their own yet change how the text
// around them reads: the bidirectional controls (U+061C, U+200E, U+200F,
// U+202A-U+202E, U+2066-U+2069), the zero-width characters and joiners, the
// soft hyphen, invisible operators, the byte order mark and the like.
bool IsHiddenFormatCharacter(char32_t c);

// Appends the escapes of `bytes` ("\x1b" each).
void AppendByteEscapes(std::string& out, std::string_view bytes);

// Appends the escape of the character `c` ("\u202e", at least four digits).
void AppendCharacterEscape(std::string& out, char32_t c);

// `name` (an entry's name, a file of the folder: read as CharactersOf in
// run/system_names.h reads it) as the characters it holds, in UTF-8, with
// every control character shown as the escapes of its bytes in the name
// (`\x1b`), every hidden format character as the escape of its code point
// (`\u202e`) and every byte that is no character as its escape.
std::string Printable(std::string_view name);

// The same for the name in a slot of a fat, in the slots' code page.
std::string PrintableSlot(std::string_view slotName);

// The same for an argument of the command line, which is UTF-8 wherever it
// can be (TextCharactersOf in run/system_names.h).
std::string PrintableUtf8(std::string_view text);

// A message that may hold names of either kind: as PrintableUtf8 when it is
// valid UTF-8, else as Printable.
std::string PrintableText(std::string_view text);

}  // namespace zelvor
