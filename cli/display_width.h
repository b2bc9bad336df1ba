// How many columns text takes on a terminal that shows UTF-8: most characters
// take one, East Asian wide and fullwidth characters two, combining marks and
// format characters none; a byte outside valid UTF-8 takes one (the terminal
// shows a replacement character for it).
#pragma once

#include <cstddef>
#include <string_view>

namespace zelvor {

std::size_t DisplayWidth(std::string_view text);

// The longest beginning of `text` (as Printable gives it) that takes at most
// `columns` columns. Neither a character nor the escape of a byte (`\x1b`) is
// cut in two, and the combining marks of the last character kept stay with it.
std::string_view FitToColumns(std::string_view text, std::size_t columns);

}  // namespace zelvor
