// JsonLine lays out an object byte for byte as WriteJsonLine writes the Json
// with the same fields, whatever bytes its texts hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/json_output.h"

namespace zelvor {

namespace {

std::string Written(const Json& object) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    WriteJsonLine(stream, object);
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(JsonLineTest, LaysOutWhatWriteJsonLineWrites) {
    const std::string texts[] = {
        "",
        "data/a.fsh",
        "quote \" and backslash \\",
        std::string("nul \0 and tab \t, line feed \n, bell \a, delete \x7F", 45),
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",  // UTF-8, beyond the BMP too
        "stad\xE9.big",                               // Latin-1: not UTF-8
        "cut short \xE2\x82",
        "\xC2\x81 C1 control",
    };
    for (const std::string& text : texts) {
        Json object;
        object["type"] = "record";
        object["index"] = 4294967295u;
        PutText(object, "name", text);
        object["compressed"] = false;
        PutText(object, "other", text);

        JsonLine line;
        line.Text("type", "record").Number("index", 4294967295u).Text("name", text);
        line.Bool("compressed", false).Text("other", text);
        EXPECT_EQ(line.End(), Written(object)) << text;
    }
}

TEST(JsonLineTest, TextFieldsCopiedWholeAreThoseTheJsonLibraryWrites) {
    // Names that need no escape are copied whole; the general way gives the
    // same bytes for them, and every other name goes the general way.
    const std::string names[] = {
        "",
        "data/sceneassets/kits/a07_01234.fsh",
        "Space and ~tilde {braces} [brackets] 'apostrophe' `grave`",
        std::string(99, 'x'),
        "quote\"",
        "back\\slash",
        "tab\there",
        std::string("nul\0", 4),
        "delete\x7F",
        "caf\xC3\xA9.fsh",
        "stad\xE9.big",
        "\xEF\xBF\xBD",
    };
    for (const std::string& name : names) {
        std::string copied("{"), general("{");
        AppendTextField(copied, "entry_name", name);
        AppendEscapedTextField(general, "entry_name", name);
        EXPECT_EQ(copied, general) << name;
        Json object;
        PutText(object, "entry_name", name);
        EXPECT_EQ(copied + "}\n", Written(object)) << name;
    }
}

TEST(JsonLineTest, StartsANewObjectAfterEachEnd) {
    JsonLine line;
    EXPECT_EQ(line.Number("a", 1).End(), "{\"a\":1}\n");
    EXPECT_EQ(line.Bool("b", true).End(), "{\"b\":true}\n");
    EXPECT_EQ(line.End(), "{}\n");
}

}  // namespace

}  // namespace zelvor
