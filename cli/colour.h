// Colour on the console: the Warning and Error captions, as --color says.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zelvor {

// --color=WHEN.
enum class ColourWhen { Auto, Always, Never };

// Whether what is written on `stream` gets colour: always, never, or (auto)
// when it is a terminal that shows colour and NO_COLOR is unset or empty.
bool ColourOn(ColourWhen when, std::FILE* stream);

// `caption` as it is written: with colour on, "Warning" in yellow and "Error"
// in red, each followed by the reset; every other caption as it is.
std::string Caption(std::string_view caption, bool colour);

// The start of a line that tells an error of zelvor-cli itself (for example
// "zelvor-cli: check"), in the colour of the Error caption when colour is on.
std::string ErrorCaption(std::string_view text, bool colour);

}  // namespace zelvor
