// Names as text on an HTML page, byte by byte.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "cli/html_text.h"

namespace zelvor {

namespace {

struct Case {
    std::string bytes;
    std::string shown;
};

void PrintTo(const Case& shown, std::ostream* out) {
    *out << testing::PrintToString(shown.bytes);
}

class HtmlTextTest : public testing::TestWithParam<Case> {};

TEST_P(HtmlTextTest, ShowsEveryNameAsText) {
    EXPECT_EQ(HtmlText(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HtmlTextTest,
    testing::Values(
        Case{"data/a.fsh", "data/a.fsh"},
        Case{"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        Case{"\"onmouseover=alert(1) x='", "&quot;onmouseover=alert(1) x=&#39;"},
        Case{"a&amp;b", "a&amp;amp;b"}, Case{"st\xc3\xa9", "st\xc3\xa9"},  // é, valid UTF-8
        Case{"\xf0\x9f\x8e\xae", "\xf0\x9f\x8e\xae"},                      // four bytes
        Case{"\x1b[2J\x7f", "<span class=\"esc\">\\x1b</span>[2J<span class=\"esc\">\\x7f</span>"},
        Case{std::string("a\0b", 3), "a<span class=\"esc\">\\x00</span>b"},
        Case{"\xc2\x85", "<span class=\"esc\">\\xc2\\x85</span>"},  // U+0085, a C1 control
        Case{"\xe9t\xe9", "\xef\xbf\xbdt\xef\xbf\xbd"},             // Windows-1252 é, not UTF-8
        Case{"\xe2\x82", "\xef\xbf\xbd\xef\xbf\xbd"},               // cut short
        Case{"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},               // overlong '/'
        Case{"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}));  // a surrogate

TEST(HtmlTextOfWindows1252Test, ShowsTheCharactersOfTheCodePage) {
    EXPECT_EQ(HtmlTextOfWindows1252("stad\xe9<\x80>.big"), "stad\xc3\xa9&lt;\xe2\x82\xac&gt;.big");
    EXPECT_EQ(HtmlTextOfWindows1252("\x81\x1b"),
              "<span class=\"esc\">\\x81</span><span class=\"esc\">\\x1b</span>");
}

// In an attribute's value (a title) nothing can end the quotes or start
// markup: control characters are the text of their escapes.
TEST(HtmlAttributeTest, ShowsEveryNameAsTextWithoutMarkup) {
    EXPECT_EQ(HtmlAttribute("\"><i>&'\x1b[2J\xff.big"),
              "&quot;&gt;&lt;i&gt;&amp;&#39;\\x1b[2J\xef\xbf\xbd.big");
}

}  // namespace

}  // namespace zelvor
