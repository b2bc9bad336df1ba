// Letter case of ASCII letters only, for the words and extensions that the
// program compares without regard to case. Names of archives fold more
// letters than these (run/windows_1252.h).
#pragma once

#include <string>
#include <string_view>

namespace zelvor {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = AsciiLower(c);
    return lowered;
}

inline std::string AsciiUppered(std::string_view text) {
    std::string uppered(text);
    for (char& c : uppered) c = AsciiUpper(c);
    return uppered;
}

}  // namespace zelvor
