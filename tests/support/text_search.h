// Parts of a text, found and counted.
#pragma once

#include <cstddef>
#include <string>

namespace zelvor {

bool Contains(const std::string& text, const std::string& part);

// How many times `part` stands in `text`, overlapping ones too.
std::size_t Occurrences(const std::string& text, const std::string& part);

}  // namespace zelvor
