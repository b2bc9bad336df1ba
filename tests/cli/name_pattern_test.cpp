// The patterns of `list --name`, against a table of cases and, where the C
// library has it, against fnmatch(3) without flags.
#include <gtest/gtest.h>

#include <string>

#include "cli/name_pattern.h"

#ifndef _WIN32
#include <fnmatch.h>
#endif

namespace zelvor {

namespace {

struct PatternCase {
    const char* pattern;
    std::string name;
    bool matches;
};

const PatternCase kCases[] = {
    {"*.fsh", "data/kits/kit2.fsh", true},  // * takes / too
    {"*.fsh", "data/kits/kit2.fsh.bak", false},
    {"data/*/kit?.fsh", "data/kits/kit2.fsh", true},
    {"data/*/kit?.fsh", "data/kits/kit22.fsh", false},
    {"*kit*", "kit", true},
    {"*", "", true},
    {"", "", true},
    {"", "a", false},
    {"?", "", false},
    {"**a*b*", "xxaxxbxx", true},
    {"*a*b", "xxaxxbxxa", false},
    {"*ab*ab*ab", "abababab", true},
    {"kit[0-9].fsh", "kit7.fsh", true},
    {"kit[0-9].fsh", "kitx.fsh", false},
    {"kit[!0-9].fsh", "kitx.fsh", true},
    {"kit[^0-9].fsh", "kit3.fsh", false},
    {"[]a]", "]", true},
    {"[!]a]", "]", false},
    {"[a-]", "-", true},
    {"[abc", "[abc", true},  // no ]: the [ stands for itself
    {"[abc", "a", false},
    {"\\*", "*", true},
    {"\\*", "a", false},
    {"a\\?c", "abc", false},
    {"[\\]]", "]", true},
    {"KIT.FSH", "kit.fsh", false},  // byte for byte, as the game's keys
    {"st?d\xe9*", "stad\xe9_kits1.big", true},
    {"stad?_*", "stad\xe9_kits1.big", true},
    {"[\xe0-\xff]*", "\xe9t\xe9", true},
};

TEST(NamePatternTest, MatchesAsTheShellDoes) {
    for (const PatternCase& c : kCases) {
        EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
#ifndef _WIN32
        EXPECT_EQ(fnmatch(c.pattern, c.name.c_str(), 0) == 0, c.matches)
            << "fnmatch: " << c.pattern << " " << c.name;
#endif
    }
}

}  // namespace

}  // namespace zelvor
