// The UTF-8 reader and writer: known sequences, and the bytes that start none.
#include <gtest/gtest.h>

#include <string>

#include "run/utf8.h"

namespace zelvor {

namespace {

struct SequenceCase {
    const char* bytes;
    std::size_t length;  // 0: no sequence starts there
    char32_t character;
};

TEST(Utf8Test, SequencesAndTheirCharacters) {
    const SequenceCase cases[] = {
        {"a", 1, U'a'},
        {"\xC2\x80", 2, 0x80},
        {"\xC3\xA9", 2, 0xE9},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xEF\xBF\xBD", 3, 0xFFFD},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\x80", 0, 0},              // a continuation byte alone
        {"\xC1\xBF", 0, 0},          // overlong
        {"\xE0\x9F\xBF", 0, 0},      // overlong
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
        {"\xE2\x82", 0, 0},          // cut short
        {"\xE9t", 0, 0},             // Windows-1252, not UTF-8
    };
    for (const SequenceCase& c : cases) {
        char32_t character = 0;
        EXPECT_EQ(Utf8SequenceAt(c.bytes, 0, character), c.length)
            << testing::PrintToString(std::string(c.bytes));
        if (c.length != 0) {
            EXPECT_EQ(character, c.character);
            std::string written;
            AppendUtf8(written, c.character);
            EXPECT_EQ(written, std::string(c.bytes, c.length));
        }
    }
}

TEST(Utf8Test, SequenceInsideAText) {
    char32_t character = 0;
    EXPECT_EQ(Utf8SequenceAt("stad\xC3\xA9", 4, character), 2u);
    EXPECT_EQ(character, 0xE9u);
    EXPECT_EQ(Utf8SequenceAt("stad\xC3\xA9", 6, character), 0u);  // past the end
}

}  // namespace

}  // namespace zelvor
