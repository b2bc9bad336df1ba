// The exact conversion into a code page, for the code pages the ANSI code
// page can be, 65001 (UTF-8, the "Use Unicode UTF-8" option) included, which
// takes other flags than the rest.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "run/wide_text_win32.h"

namespace zelvor {

namespace {

struct ConversionCase {
    unsigned codePage;
    std::wstring wide;
    std::optional<std::string> bytes;  // nothing: refused
};

TEST(CodePageOfWideTest, ConvertsExactlyOrRefuses) {
    const ConversionCase cases[] = {
        {65001, L"fifa.fat", "fifa.fat"},
        {65001, L"stad\u00e9-\u0441-\u8a66\u20ac.big",
         "stad\xC3\xA9-\xD1\x81-\xE8\xA9\xA6\xE2\x82\xAC.big"},
        {65001, L"\U0001F600", "\xF0\x9F\x98\x80"},
        {65001, std::wstring(L"a") + wchar_t(0xD800), std::nullopt},  // unpaired surrogate
        {1252, L"sport\u20ac-\u00e9.big", "sport\x80-\xE9.big"},
        {1252, L"\u0101.big", std::nullopt},  // ā: no best fit to "a"
        {1252, L"\u0441.big", std::nullopt},
        {1251, L"\u0441\u0442\u20ac.big", "\xF1\xF2\x88.big"},
        {1251, L"\u00e9", std::nullopt},
        {932, L"\u8a66\u5408\u0441", "\x8E\x8E\x8D\x87\x84\x83"},
        {932, L"\u20ac", std::nullopt},
        {932, L"", ""},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(CodePageOfWide(c.codePage, c.wide), c.bytes)
            << "code page " << c.codePage << ", " << testing::PrintToString(Utf8OfWide(c.wide));
    }
}

TEST(CodePageOfWideTest, Utf8AndUtf16BothWays) {
    EXPECT_EQ(WideOfUtf8("stad\xC3\xA9"), std::wstring(L"stad\u00e9"));
    EXPECT_FALSE(WideOfUtf8("stad\xE9"));
    EXPECT_EQ(WideOfUtf8Replacing("a\xE9"), std::wstring(L"a\ufffd"));
    EXPECT_EQ(Utf8OfWide(L"\u0441\U0001F600"), "\xD1\x81\xF0\x9F\x98\x80");
}

}  // namespace

}  // namespace zelvor
