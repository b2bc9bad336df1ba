// Names and texts on an HTML page. A name read from an archive or a folder may
// hold any byte: markup, quotes, control characters, bytes that are not UTF-8.
// On the page each is text and nothing else.
#pragma once

#include <string>
#include <string_view>

namespace zelvor {

// Appends `bytes` (a name, or a text that holds names, read as Printable
// reads names: cli/printable.h) to `page` as the content of an element: & < >
// " ' as character references; each control character (C0, DEL, C1) and each
// byte that is no character as the escapes of its bytes (\x1b), each hidden
// format character as the escape of its code point (\u202e), in a <span
// class="esc">; every other character as it is. Never for an attribute's
// value: the escapes are markup.
void AppendHtmlText(std::string& page, std::string_view bytes);
std::string HtmlText(std::string_view bytes);

// The same for the value of an attribute in double quotes (a title): each
// escape as text, without markup.
std::string HtmlAttribute(std::string_view bytes);

// The same for the name in a slot of a fat, in the slots' code page.
std::string HtmlTextOfSlot(std::string_view slotName);

// The same for text that is UTF-8 wherever it can be (TextCharactersOf in
// run/system_names.h): an argument, a folder's path, a refused match.
std::string HtmlTextOfUtf8(std::string_view text);

}  // namespace zelvor
