// Names made safe to print: a name in UTF-8 as its characters, any other as
// its Windows-1252 characters; control characters escaped byte by byte,
// hidden format characters by code point.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "cli/printable.h"
#include "tests/cli/cli_expectations.h"

namespace zelvor {

namespace {

// Runs a table of raw names through `Printable` and compares the result byte for byte. The cases
// go from plain text and control characters to Windows-1252 bytes, valid and broken UTF-8, and
// characters that would be invisible or reorder the text.
struct PrintableCase {
    const char* name;
    std::string raw;
    std::string shown;
};

// Keeps the raw bytes of a case, control characters among them, out of gtest's own output.
void PrintTo(const PrintableCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintableTest : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTest, EscapesControlAndHiddenCharacters) {
    EXPECT_EQ(Printable(GetParam().raw), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PrintableTest,
    ::testing::Values(
        PrintableCase{"PlainAscii", "data/loc/eng.loc %s%n\\x", "data/loc/eng.loc %s%n\\x"},
        PrintableCase{"Escape", "x\x1b[2J\x1b[H", R"(x\x1b[2J\x1b[H)"},
        PrintableCase{"LineFeedCarriageReturnTab", "a\nb\rc\td", R"(a\x0ab\x0dc\x09d)"},
        PrintableCase{"Nul", std::string("a\0b", 3), R"(a\x00b)"},
        PrintableCase{"FirstAndLastC0", "\x01\x1f", R"(\x01\x1f)"},
        PrintableCase{"Delete", "a\x7f", R"(a\x7f)"},
        PrintableCase{"Windows1252HighBytes",
                      "\x80x\x9b"
                      "2J\x9f",
                      "\xe2\x82\xacx\xe2\x80\xba"
                      "2J\xc5\xb8"},  // €x›2JŸ
        PrintableCase{"Windows1252Undefined", "a\x81\x8d\x8f\x90\x9d", R"(a\x81\x8d\x8f\x90\x9d)"},
        PrintableCase{"Utf8C1",
                      "\xc2\x80\xc2\x9b"
                      "2J\xc2\x9f",
                      R"(\xc2\x80\xc2\x9b2J\xc2\x9f)"},
        PrintableCase{"Utf8Kept", "\xc2\xa0\xc3\xa9\xc4\x80\xd1\x80\xe3\x81\x82\xf0\x9f\x98\x80",
                      "\xc2\xa0\xc3\xa9\xc4\x80\xd1\x80\xe3\x81\x82\xf0\x9f\x98\x80"},
        PrintableCase{"Windows1252Letters", "\xe9t\xe9\xff\xa0",
                      "\xc3\xa9t\xc3\xa9\xc3\xbf\xc2\xa0"},
        PrintableCase{"OverlongAsWindows1252", "\xe0\x82\x85", "\xc3\xa0\xe2\x80\x9a\xe2\x80\xa6"},
        PrintableCase{"SurrogateAsWindows1252", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        PrintableCase{"CutSequence", "\xe3\x81",
                      "\xc3\xa3"
                      R"(\x81)"},
        PrintableCase{"LeadBeforeControl", "\xc2\x1b",
                      "\xc3\x82"
                      R"(\x1b)"},
        PrintableCase{"RightToLeftOverride", "\xe2\x80\xaegnp.txt", R"(\u202egnp.txt)"},
        PrintableCase{"BidiControls",
                      "\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
                      R"(\u202a\u2066\u2069\u200e\u200f\u061c)"},
        PrintableCase{"ZeroWidthAndSoftHyphen",
                      "a\xe2\x80\x8b"
                      "b\xc2\xad"
                      "c\xef\xbb\xbf",
                      R"(a\u200bb\u00adc\ufeff)"},
        PrintableCase{"SoftHyphenInWindows1252",
                      "a\xad"
                      "b\xff",
                      "a\\u00ad"
                      "b\xc3\xbf"},
        PrintableCase{"Empty", "", ""}),
    ByName());

}  // namespace

}  // namespace zelvor
