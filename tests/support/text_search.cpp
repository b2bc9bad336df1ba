/*
 * Plain substring search on std::string::find: one function tells whether a part occurs, the other
 * counts its places.
 */
#include "tests/support/text_search.h"

namespace zelvor {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Moving on by one character finds overlaps: "aa" in "aaa" counts 2.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace zelvor
