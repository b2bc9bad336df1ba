/*
 * Pins down the values derived from an entry's name: the type code, found by its extension, the
 * name hash, and the bucket, made from the other two. Type codes ignore case while the hash does
 * not, and a name without a supported extension gets a message instead of a code.
 */
#include "formats/fat_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/expected_texts.h"

namespace zelvor {

namespace {

struct TypeCase {
    std::string name;
    std::uint32_t typeCode;
};

TEST(TypeCodeTest, EveryRowAndCaseFolding) {
    const TypeCase cases[] = {
        {"x.fsh", 0},        {"x.FSH", 0},   {"x.Fsh", 0},   {"x.jdi", 32},  {"x.ini", 32},
        {"x.tvb", 64},       {"x.irr", 64},  {"x.loc", 96},  {"x.cs", 96},   {"x.shd", 128},
        {"x.txt", 128},      {"x.dat", 128}, {"x.hud", 128}, {"x.ttf", 192}, {"x.bin", 192},
        {"x.skn", 192},      {"x.o", 224},   {"x.big", 224}, {"x.EBO", 224}, {"a.b.txt", 128},
        {"dir.v2/x.o", 224}, {"..fsh", 0},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(TypeCodeOf(c.name), c.typeCode) << c.name;
    }
}

struct UnsupportedCase {
    std::string name;
    std::string extension;  // as the message shows it
};

// The extension is shown uncut and with its case kept; percent signs are plain text, and a
// backslash does not end it. 0xC6 is 'F' with the high bit set and must not pass for it.
TEST(TypeCodeTest, UnsupportedExtensionsNameTheEntryAndTheExtension) {
    const UnsupportedCase cases[] = {
        {"readme", ""},
        {"file.", ""},
        {".txt", ""},
        {"x.fshx", "fshx"},
        {"x.fs", "fs"},
        {"X.FSHX", "FSHX"},
        {"maps.new\\readme", "new\\readme"},
        {"", ""},
        {"x.%s%n", "%s%n"},
        {"x.\xC6SH", "\xC6SH"},
        {"x." + std::string(300, 'e'), std::string(300, 'e')},
    };
    for (const UnsupportedCase& c : cases) {
        EXPECT_EQ(TypeCodeOf(c.name), std::nullopt) << c.name;
        EXPECT_EQ(UnsupportedTypeMessage(c.name), UnsupportedText(c.name, c.extension));
    }
}

TEST(ExtensionTest, LastDotFromPositionOne) {
    EXPECT_EQ(ExtensionOf("a.b.txt"), "txt");
    EXPECT_EQ(ExtensionOf(".txt"), "");
    EXPECT_EQ(ExtensionOf("x."), "");
    EXPECT_EQ(ExtensionOf("..x"), "x");
    EXPECT_EQ(ExtensionOf(""), "");
}

// The hash starts at 4700322 and becomes (hash + byte) * 33 modulo 2^32 for each byte. So "aB" and
// "b!" collide: 97 * 33 + 66 and 98 * 33 + 33 are both 3267, and equal bytes after them keep the
// hashes equal.
TEST(NameHashTest, KnownValues) {
    EXPECT_EQ(NameHash(""), 0x0047B8A2u);
    EXPECT_EQ(NameHash("abc"), 0x545C6BC8u);
    EXPECT_EQ(NameHash("a.fsh"), 0xD97D1F52u);
    EXPECT_EQ(NameHash("A.FSH"), 0x8EC5F2D2u);
    EXPECT_EQ(NameHash("aB.txt"), 0x33D3B953u);
    EXPECT_EQ(NameHash("b!.txt"), 0x33D3B953u);
}

TEST(NameHashTest, HighBytesCountAsNegative) {
    // 0xE9 adds -23 before the multiplication: (4700322 - 23) * 33 = 155109867;
    // 0x80 adds -128: (4700322 - 128) * 33 = 155106402.
    EXPECT_EQ(NameHash("\xE9"), 0x093EC9EBu);
    EXPECT_EQ(NameHash("\x80"), 0x093EBC62u);
}

// The bucket is the low byte of hash * 33 + type code: 0x52 * 33 = 2706, and 2706 - 10 * 256 =
// 146.
TEST(BucketTest, KnownValues) {
    EXPECT_EQ(BucketOf(0xD97D1F52u, 0), 146u);
    EXPECT_EQ(BucketOf(0x8EC5F2D2u, 0), 18u);
    EXPECT_EQ(BucketOf(0x33D3B953u, 128), 51u);
    // 0xFFFFFFFF * 33 is -33 modulo 2^32; -33 + 224 = 191.
    EXPECT_EQ(BucketOf(0xFFFFFFFFu, 224), 191u);
}

}  // namespace

}  // namespace zelvor
