// The columns a name takes on a terminal, and where a line is cut to fit.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "cli/display_width.h"
#include "tests/cli/cli_expectations.h"

namespace zelvor {

namespace {

struct WidthCase {
    const char* name;
    std::string text;
    // Columns expected, not bytes or characters: "caf\xC3\xA9" is 5 bytes but 4 columns.
    std::size_t width;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failed case, not
// the raw bytes of the struct.
void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(DisplayWidthTest, CountsColumnsNotBytes) {
    EXPECT_EQ(DisplayWidth(GetParam().text), GetParam().width);
}

// Ideographs count two columns each, so two of them and ".big" make 8; combining marks and the
// zero width space count none. Bytes that form no whole UTF-8 sequence count one each: "stad" and
// two stray bytes make 6. Literals are split before "b" because a hex escape would take it as a
// further digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayWidthTest,
    ::testing::Values(
        WidthCase{"Empty", "", 0}, WidthCase{"Ascii", "many.big", 8},
        WidthCase{"Latin1Letter", "caf\xC3\xA9", 4}, WidthCase{"CombiningAcute", "cafe\xCC\x81", 4},
        WidthCase{"Ideographs", "\xE6\x97\xA5\xE6\x9C\xAC.big", 8},
        WidthCase{"Hangul", "\xED\x95\x9C", 2}, WidthCase{"FullwidthA", "\xEF\xBC\xA1", 2},
        WidthCase{"Emoji", "\xF0\x9F\x98\x80", 2},
        WidthCase{"ZeroWidthSpace",
                  "a\xE2\x80\x8B"
                  "b",
                  2},
        WidthCase{"StrayBytes", "stad\xE9\xFF", 6}, WidthCase{"CutSequence", "\xE6\x97", 2},
        WidthCase{"EscapeOfAByte", "\\x1b[2J", 7}),
    ByName());

struct FitCase {
    const char* name;
    std::string text;
    std::size_t columns;
    // A prefix of `text`, which may be narrower than `columns`.
    std::string kept;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitToColumnsTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToColumnsTest, KeepsWholeCharactersThatFit) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitToColumns(c.text, c.columns), c.kept);
    // At most, not equal: "a" kept of 2 columns leaves one unused when the wide character does not
    // fit.
    EXPECT_LE(DisplayWidth(FitToColumns(c.text, c.columns)), c.columns);
}

// In "cafe\xCC\x81s" the letters fill all 4 columns, yet the mark of no width is still kept and
// only "s" goes. The escape \x1b is four characters kept or dropped as one: after "a" it needs 5
// columns, so 3 leave just "a".
INSTANTIATE_TEST_SUITE_P(
    Texts, FitToColumnsTest,
    ::testing::Values(
        FitCase{"FitsWhole", "many.big", 8, "many.big"}, FitCase{"AsciiCut", "many.big", 4, "many"},
        FitCase{"NoRoom", "many.big", 0, ""},
        // A wide character that would take the last column and one more is left out.
        FitCase{"WideLeftOut",
                "a\xE6\x97\xA5"
                "b",
                2, "a"},
        FitCase{"WideKept",
                "a\xE6\x97\xA5"
                "b",
                3, "a\xE6\x97\xA5"},
        FitCase{"CombiningMarkStaysWithItsLetter", "cafe\xCC\x81s", 4, "cafe\xCC\x81"},
        FitCase{"SequenceNotCut", "caf\xC3\xA9", 3, "caf"},
        FitCase{"EscapeNotCut", "a\\x1b", 3, "a"}, FitCase{"EscapeKept", "a\\x1b", 5, "a\\x1b"}),
    ByName());

}  // namespace

}  // namespace zelvor
