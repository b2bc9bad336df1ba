// Names read from archives and folders, made safe to print: a name may hold any
// byte, and control characters would move the cursor, clear the screen or forge
// a line of their own on a terminal. What comes out is UTF-8 wherever the
// characters are known, so that one output path shows it everywhere.
#pragma once

#include <string>
#include <string_view>

namespace zelvor {

// `name` (as the system keeps names: in the ANSI code page on Windows, bytes
// on POSIX) as the characters it holds, in UTF-8, with every control
// character shown as the escapes of its bytes in the name (`\x1b`): C0
// (U+0000-U+001F), DEL (U+007F) and C1 (U+0080-U+009F). A byte that is no
// character is escaped when it is 0x80-0x9F or when the names have a known
// encoding (Windows); on POSIX any other such byte is kept as it is, for a
// terminal of another encoding.
std::string Printable(std::string_view name);

// The same for `text` in UTF-8 on every system, such as an argument of the
// command line.
std::string PrintableUtf8(std::string_view text);

}  // namespace zelvor
