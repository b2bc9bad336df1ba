#include "cli/name_pattern.h"

#include <array>
#include <cstddef>
#include <string>

namespace zelvor {

namespace {

using ByteSet = std::bitset<256>;

// The bytes of the class `name` (the C locale's: ASCII only); nothing for a
// name that is no class.
std::optional<ByteSet> ClassBytes(std::string_view name) {
    struct Class {
        std::string_view name;
        bool (*holds)(unsigned char);
    };
    static constexpr std::array<Class, 12> kClasses = {{
        {"alnum",
         [](unsigned char b) {
             return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
         }},
        {"alpha", [](unsigned char b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }},
        {"blank", [](unsigned char b) { return b == ' ' || b == '\t'; }},
        {"cntrl", [](unsigned char b) { return b < 0x20 || b == 0x7F; }},
        {"digit", [](unsigned char b) { return b >= '0' && b <= '9'; }},
        {"graph", [](unsigned char b) { return b > 0x20 && b < 0x7F; }},
        {"lower", [](unsigned char b) { return b >= 'a' && b <= 'z'; }},
        {"print", [](unsigned char b) { return b >= 0x20 && b < 0x7F; }},
        {"punct",
         [](unsigned char b) {
             return b > 0x20 && b < 0x7F && !(b >= '0' && b <= '9') &&
                    !((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
         }},
        {"space", [](unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }},
        {"upper", [](unsigned char b) { return b >= 'A' && b <= 'Z'; }},
        {"xdigit",
         [](unsigned char b) {
             return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'f');
         }},
    }};
    for (const Class& c : kClasses) {
        if (c.name != name) continue;
        ByteSet bytes;
        for (unsigned b = 0; b < 0x80; ++b) bytes[b] = c.holds(static_cast<unsigned char>(b));
        return bytes;
    }
    return std::nullopt;
}

// How the set that starts at `at` (just after its `[`) was read.
struct SetRead {
    bool closed = false;    // it has its `]`; `end` is just after it
    bool badClass = false;  // it names a class that is none
    bool sawClass = false;  // it holds a `[:` ... `:]`
    std::size_t end = 0;
    ByteSet bytes;
};

SetRead ReadSet(std::string_view pattern, std::size_t at) {
    SetRead read;
    std::size_t i = at;
    bool negated = false;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        negated = true;
        ++i;
    }
    bool first = true;
    while (i < pattern.size() && (first || pattern[i] != ']')) {
        first = false;
        if (pattern[i] == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
            const std::size_t close = pattern.find(":]", i + 2);
            if (close != std::string_view::npos) {
                read.sawClass = true;
                const std::optional<ByteSet> bytes =
                    ClassBytes(pattern.substr(i + 2, close - i - 2));
                if (bytes) {
                    read.bytes |= *bytes;
                } else {
                    read.badClass = true;
                }
                i = close + 2;
                continue;
            }
        }
        auto low = static_cast<unsigned char>(pattern[i]);
        if (low == '\\' && i + 1 < pattern.size()) low = static_cast<unsigned char>(pattern[++i]);
        ++i;
        unsigned char high = low;
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
            high = static_cast<unsigned char>(pattern[i + 1]);
            i += 2;
            if (high == '\\' && i < pattern.size()) high = static_cast<unsigned char>(pattern[i++]);
        }
        for (unsigned b = low; b <= high; ++b) read.bytes.set(b);
    }
    if (i >= pattern.size()) return read;
    read.closed = true;
    read.end = i + 1;
    if (negated) read.bytes.flip();
    return read;
}

}  // namespace

std::optional<NamePattern> NamePattern::Compile(std::string_view pattern) {
    NamePattern compiled;
    // Where a set was read to the end without its `]`: every later `[` up to
    // there is in the same case (unless a class made the reading differ), so
    // the pattern is read once, whatever its number of `[`.
    std::size_t unclosedFrom = std::string_view::npos;
    for (std::size_t p = 0; p < pattern.size();) {
        Element element;
        const char c = pattern[p];
        if (c == '*') {
            element.kind = Element::Kind::Star;
            ++p;
            // Several stars in a row match what one does.
            if (!compiled.elements_.empty() &&
                compiled.elements_.back().kind == Element::Kind::Star)
                continue;
        } else if (c == '?') {
            element.kind = Element::Kind::AnyByte;
            ++p;
        } else if (c == '[' && (unclosedFrom == std::string_view::npos || p < unclosedFrom)) {
            const SetRead set = ReadSet(pattern, p + 1);
            if (set.badClass && set.closed) return std::nullopt;
            if (set.closed) {
                element.kind = Element::Kind::Set;
                element.bytes = set.bytes;
                p = set.end;
            } else {
                if (!set.sawClass) unclosedFrom = p;
                element.bytes.set('[');  // a `[` that stands for itself
                ++p;
            }
        } else if (c == '\\' && p + 1 < pattern.size()) {
            element.bytes.set(static_cast<unsigned char>(pattern[p + 1]));
            p += 2;
        } else {
            element.bytes.set(static_cast<unsigned char>(c));
            ++p;
        }
        compiled.elements_.push_back(element);
    }
    return compiled;
}

bool NamePattern::Matches(std::string_view name) const {
    // On a mismatch, the last `*` takes one byte more and the match goes on
    // after it: no more than one `*` is ever retried, so the time is at most
    // the product of the two lengths.
    const std::size_t none = elements_.size() + 1;
    std::size_t e = 0, n = 0;
    std::size_t starNext = none, starName = 0;
    while (n < name.size()) {
        if (e < elements_.size() && elements_[e].kind == Element::Kind::Star) {
            starNext = ++e;
            starName = n;
            continue;
        }
        if (e < elements_.size() && (elements_[e].kind == Element::Kind::AnyByte ||
                                     elements_[e].bytes[static_cast<unsigned char>(name[n])])) {
            ++e;
            ++n;
            continue;
        }
        if (starNext == none) return false;
        e = starNext;
        n = ++starName;
    }
    while (e < elements_.size() && elements_[e].kind == Element::Kind::Star) ++e;
    return e == elements_.size();
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    const std::optional<NamePattern> compiled = NamePattern::Compile(pattern);
    return compiled && compiled->Matches(name);
}

}  // namespace zelvor
