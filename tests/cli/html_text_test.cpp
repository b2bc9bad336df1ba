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
        // Not UTF-8: the Windows-1252 characters, as the game reads them.
        Case{"\xe9t\xe9<\x80>", "\xc3\xa9t\xc3\xa9&lt;\xe2\x82\xac&gt;"},
        Case{"\xe2\x82", "\xc3\xa2\xe2\x80\x9a"},  // cut short: â‚
        Case{"a\x81", "a<span class=\"esc\">\\x81</span>"},
        Case{"\xe2\x80\xaegnp.txt", "<span class=\"esc\">\\u202e</span>gnp.txt"}));

TEST(HtmlTextOfSlotTest, ShowsTheCharactersOfTheCodePage) {
    EXPECT_EQ(HtmlTextOfSlot("stad\xe9<\x80>.big"), "stad\xc3\xa9&lt;\xe2\x82\xac&gt;.big");
    EXPECT_EQ(HtmlTextOfSlot("\x81\x1b"),
              "<span class=\"esc\">\\x81</span><span class=\"esc\">\\x1b</span>");
    // UTF-8 bytes in a slot are Windows-1252 characters there too.
    EXPECT_EQ(HtmlTextOfSlot("st\xc3\xa9"), "st\xc3\x83\xc2\xa9");
}

// In an attribute's value (a title) nothing can end the quotes or start
// markup: control characters are the text of their escapes.
TEST(HtmlAttributeTest, ShowsEveryNameAsTextWithoutMarkup) {
    EXPECT_EQ(HtmlAttribute("\"><i>&'\x1b[2J\xe2\x80\xae.big"),
              "&quot;&gt;&lt;i&gt;&amp;&#39;\\x1b[2J\\u202e.big");
}

}  // namespace

}  // namespace zelvor
