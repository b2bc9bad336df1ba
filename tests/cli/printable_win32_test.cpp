// Printable on Windows: a name is decoded from the ANSI code page, so the
// letters of code page 1252 at 0x80-0x9F are letters, and only control
// characters (C1 as characters) and bytes that are no character are escaped,
// by the bytes of the name.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "cli/printable.h"

namespace zelvor {

namespace {

struct PrintableCase {
    const char* name;
    std::string raw;    // in code page 1252
    std::string shown;  // UTF-8
};

void PrintTo(const PrintableCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintableCodePageTest : public testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableCodePageTest, ShowsTheLettersOfCodePage1252) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    EXPECT_EQ(Printable(GetParam().raw), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PrintableCodePageTest,
    testing::Values(PrintableCase{"Euro", "sport\x80.big", "sport\xE2\x82\xAC.big"},
                    PrintableCase{"LettersAndQuotes", "\x8A\x8E\x9F\x93\x94",
                                  "\xC5\xA0\xC5\xBD\xC5\xB8\xE2\x80\x9C\xE2\x80\x9D"},
                    PrintableCase{"Latin1", "stad\xE9", "stad\xC3\xA9"},
                    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are the C1 controls of the code page.
                    PrintableCase{"C1", "a\x81\x9D", R"(a\x81\x9d)"},
                    PrintableCase{"C0AndDelete", "x\x1b[2J\x7f", R"(x\x1b[2J\x7f)"},
                    PrintableCase{"Utf8BytesAreLetters", "\xC3\xA9", "\xC3\x83\xC2\xA9"}),
    [](const testing::TestParamInfo<PrintableCase>& param) {
        return std::string(param.param.name);
    });

TEST(PrintableUtf8Test, KeepsUtf8AndEscapesControls) {
    EXPECT_EQ(PrintableUtf8("stad\xC3\xA9 \xD1\x81"), "stad\xC3\xA9 \xD1\x81");
    EXPECT_EQ(PrintableUtf8("a\xC2\x85\n"), R"(a\xc2\x85\x0a)");
    // A byte outside UTF-8 is its Windows-1252 character, as on every system.
    EXPECT_EQ(PrintableUtf8("\xE9"), "\xC3\xA9");
}

}  // namespace

}  // namespace zelvor
