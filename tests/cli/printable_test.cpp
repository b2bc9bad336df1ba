// Names made safe to print: control characters escaped byte by byte, every
// other byte (valid UTF-8 or not) kept.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "cli/printable.h"
#include "tests/cli/cli_expectations.h"

namespace zelvor {

namespace {

struct PrintableCase {
    const char* name;
    std::string raw;
    std::string shown;
};

void PrintTo(const PrintableCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintableTest : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTest, EscapesControlCharactersOnly) {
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
        PrintableCase{"RawC1",
                      "\x80x\x9b"
                      "2J\x9f",
                      R"(\x80x\x9b2J\x9f)"},
        PrintableCase{"Utf8C1",
                      "\xc2\x80\xc2\x9b"
                      "2J\xc2\x9f",
                      R"(\xc2\x80\xc2\x9b2J\xc2\x9f)"},
        PrintableCase{"Utf8Kept", "\xc2\xa0\xc3\xa9\xc4\x80\xd1\x80\xe3\x81\x82\xf0\x9f\x98\x80",
                      "\xc2\xa0\xc3\xa9\xc4\x80\xd1\x80\xe3\x81\x82\xf0\x9f\x98\x80"},
        PrintableCase{"OtherEncodingKept", "\xe9t\xe9\xff\xa0", "\xe9t\xe9\xff\xa0"},
        PrintableCase{"OverlongC1", "\xe0\x82\x85",
                      "\xe0"
                      R"(\x82\x85)"},
        PrintableCase{"Surrogate", "\xed\xa0\x80",
                      "\xed\xa0"
                      R"(\x80)"},
        PrintableCase{"CutSequence", "\xe3\x81",
                      "\xe3"
                      R"(\x81)"},
        PrintableCase{"LeadBeforeControl", "\xc2\x1b",
                      "\xc2"
                      R"(\x1b)"},
        PrintableCase{"Empty", "", ""}),
    ByName());

}  // namespace

}  // namespace zelvor
