// Names and texts on an HTML page. A name read from an archive or a folder may
// hold any byte: markup, quotes, control characters, bytes that are not UTF-8.
// On the page each is text and nothing else.
#pragma once

#include <string>
#include <string_view>

namespace zelvor {

// Appends `bytes` to `page` as the content of an element: & < > " ' as
// character references; each control character (C0, DEL, C1) as the escapes
// of its bytes (\x1b) in a <span class="esc">; each byte that is no part of a
// valid UTF-8 sequence as U+FFFD; every other character as it is. Never for
// an attribute's value: the escapes are markup.
void AppendHtmlText(std::string& page, std::string_view bytes);
std::string HtmlText(std::string_view bytes);

// The same for the value of an attribute in double quotes (a title): each
// control character as the text of its escapes, without markup.
std::string HtmlAttribute(std::string_view bytes);

// The same for bytes held in Windows-1252 (an archive's slot in the fat): each
// byte is the character the code page gives it, a control shown as its byte.
std::string HtmlTextOfWindows1252(std::string_view bytes);

}  // namespace zelvor
