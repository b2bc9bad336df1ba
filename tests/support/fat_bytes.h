// The fat reader (formats/fat_file.h) over bytes in memory: the bytes of a fat
// are read as the file `what`, with its texts.
#pragma once

#include <span>
#include <string_view>

#include "formats/fat_file.h"

namespace zelvor {

// ReadFat of the bytes of a fat. Throws FormatError "<what> is not a fat file:
// <why>".
FatFile ParseFat(std::span<const unsigned char> bytes, std::string_view what);

}  // namespace zelvor
