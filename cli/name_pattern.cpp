#include "cli/name_pattern.h"

#include <cstddef>

namespace zelvor {

namespace {

// Whether the set that starts at `at` (just after its `[`) holds `byte`;
// `end` is put after its `]`. Returns false with `end` at `at` when the set
// has no `]`: the `[` then stands for itself.
bool SetHolds(std::string_view pattern, std::size_t at, unsigned char byte, std::size_t& end) {
    std::size_t i = at;
    bool negated = false;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        negated = true;
        ++i;
    }
    bool holds = false;
    bool first = true;
    while (i < pattern.size() && (first || pattern[i] != ']')) {
        first = false;
        unsigned char low = static_cast<unsigned char>(pattern[i]);
        if (low == '\\' && i + 1 < pattern.size()) low = static_cast<unsigned char>(pattern[++i]);
        ++i;
        unsigned char high = low;
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
            high = static_cast<unsigned char>(pattern[i + 1]);
            i += 2;
            if (high == '\\' && i < pattern.size()) high = static_cast<unsigned char>(pattern[i++]);
        }
        if (low <= byte && byte <= high) holds = true;
    }
    if (i >= pattern.size()) {
        end = at;
        return false;
    }
    end = i + 1;
    return holds != negated;
}

// Whether the byte `name[n]` matches the element of the pattern at `p`; puts
// the pattern's next element in `next`.
bool ElementMatches(std::string_view pattern, std::size_t p, unsigned char byte,
                    std::size_t& next) {
    const char c = pattern[p];
    if (c == '?') {
        next = p + 1;
        return true;
    }
    if (c == '[') {
        std::size_t end;
        const bool holds = SetHolds(pattern, p + 1, byte, end);
        if (end != p + 1) {
            next = end;
            return holds;
        }
        next = p + 1;  // a `[` that stands for itself
        return byte == '[';
    }
    if (c == '\\' && p + 1 < pattern.size()) {
        next = p + 2;
        return static_cast<unsigned char>(pattern[p + 1]) == byte;
    }
    next = p + 1;
    return static_cast<unsigned char>(c) == byte;
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // On a mismatch, the last `*` takes one byte more and the match goes on
    // after it: no more than one `*` is ever retried, so the time is at most
    // the product of the two lengths.
    std::size_t p = 0, n = 0;
    std::size_t starNext = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starNext = ++p;
            starName = n;
            continue;
        }
        std::size_t next;
        if (p < pattern.size() &&
            ElementMatches(pattern, p, static_cast<unsigned char>(name[n]), next)) {
            p = next;
            ++n;
            continue;
        }
        if (starNext == std::string_view::npos) return false;
        p = starNext;
        n = ++starName;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace zelvor
