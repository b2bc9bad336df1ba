// A character named by its code point, as messages name one that a name may
// not hold: "U+0101", "U+1F600".
#pragma once

#include <string>

#include "formats/hex_digits.h"

namespace zelvor {

inline std::string CodePointText(char32_t c) {
    std::string text = "U+";
    int digits = 4;
    while (digits < 8 && (static_cast<std::uint32_t>(c) >> (4 * digits)) != 0) ++digits;
    for (int k = digits - 1; k >= 0; --k)
        text += HexDigit(static_cast<unsigned>(c >> (4 * k)), HexCase::Upper);
    return text;
}

}  // namespace zelvor
