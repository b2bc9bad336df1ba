// The name patterns of `list --name`: the glob patterns of the shell, as
// fnmatch(3) reads them without flags in the C locale, matched byte for byte
// against a name as its archive holds it. `*` matches any bytes, / included;
// `?` any one byte; `[...]` one byte of a set (`a-z` a range, `[:digit:]` a
// character class of ASCII, `!` or `^` first: any byte not in it, `]` first:
// itself); `\` makes the byte after it stand for itself. A `[` without its
// `]` stands for itself. A pattern is read once; a match then takes time in
// proportion to the lengths of pattern and name multiplied, at most.
#pragma once

#include <bitset>
#include <optional>
#include <string_view>
#include <vector>

namespace zelvor {

class NamePattern {
  public:
    // The classes that a set may name, as a usage message lists them.
    static constexpr const char* kClassNames =
        "alnum, alpha, blank, cntrl, digit, graph, lower, print, punct, space, upper, xdigit";

    // Nothing when a set names a class that is none of kClassNames.
    static std::optional<NamePattern> Compile(std::string_view pattern);

    bool Matches(std::string_view name) const;

  private:
    struct Element {
        enum class Kind { Byte, AnyByte, Set, Star } kind = Kind::Byte;
        std::bitset<256> bytes;  // a Byte's one, a Set's all
    };
    std::vector<Element> elements_;
};

// NamePattern::Compile(pattern) matches `name`; false for a pattern that
// names an unknown class.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace zelvor
