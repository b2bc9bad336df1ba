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
    {"[[:digit:]]*", "7up.fsh", true},  // the classes of the C locale
    {"[[:digit:]]*", "up7.fsh", false},
    {"[![:alpha:]]*", "1.fsh", true},
    {"[![:alpha:]]*", "a.fsh", false},
    {"[[:upper:][:digit:]_]", "_", true},
    {"[[:xdigit:]]", "g", false},
    {"[[:space:]]", "\t", true},
    {"[[:punct:]]", "!", true},
    {"[[:alnum:]]", "\xe9", false},  // ASCII only
    {"[[:alpha:]", "[a", true},      // the outer [ has no ]: itself, then a set
    {"[[[[a", "[[[[a", true},
    {"a[b*[c", "a[bx[c", true},
    {"*[x", "ab[x", true},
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

// A set that names no class of the shell makes no pattern at all.
TEST(NamePatternTest, RefusesAnUnknownClass) {
    EXPECT_FALSE(NamePattern::Compile("[[:digits:]]*"));
    EXPECT_FALSE(NamePattern::Compile("a[![:Alpha:]]"));
    EXPECT_TRUE(NamePattern::Compile("[[:digits:]"));  // no ]: no set
}

// Read once, a pattern matches name after name.
TEST(NamePatternTest, MatchesManyNamesOnceRead) {
    const std::optional<NamePattern> pattern = NamePattern::Compile("data/*/[[:digit:]]*.fsh");
    ASSERT_TRUE(pattern);
    EXPECT_TRUE(pattern->Matches("data/kits/2.fsh"));
    EXPECT_FALSE(pattern->Matches("data/kits/x2.fsh"));
    EXPECT_TRUE(pattern->Matches("data/a/b/9z.fsh"));
}

}  // namespace

}  // namespace zelvor
