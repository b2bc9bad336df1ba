// Names read from archives and folders, made safe to print: a name may hold any
// byte, and control characters would move the cursor, clear the screen or forge
// a line of their own on a terminal.
#pragma once

#include <string>
#include <string_view>

// `name` with every control character shown as the escapes of its bytes
// (`\x1b`): C0 (0x00-0x1F), DEL (0x7F) and C1 (U+0080-U+009F), whether
// UTF-8-encoded (0xC2 0x80-0x9F) or as a raw byte 0x80-0x9F outside a valid
// UTF-8 sequence. Every other byte, valid UTF-8 or not, is kept as it is.
std::string Printable(std::string_view name);
