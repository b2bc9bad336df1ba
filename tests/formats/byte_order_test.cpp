#include "formats/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace zelvor {

namespace {

// Four bytes as they lie in a file, and the numbers they hold read either way.
struct ByteOrderCase {
    std::array<unsigned char, 4> bytes;
    std::uint32_t bigEndian32;
    std::uint32_t littleEndian32;
    std::uint32_t bigEndian24;     // of the first three bytes
    std::uint16_t littleEndian16;  // of the first two bytes
};

constexpr ByteOrderCase kCases[] = {
    {{0x00, 0x00, 0x00, 0x00}, 0x00000000u, 0x00000000u, 0x000000u, 0x0000u},
    {{0x11, 0x22, 0x33, 0x44}, 0x11223344u, 0x44332211u, 0x112233u, 0x2211u},
    {{0x01, 0x00, 0x00, 0x00}, 0x01000000u, 0x00000001u, 0x010000u, 0x0001u},
    // High bits in every byte: no byte may spill into its neighbour's place.
    {{0xFF, 0xFE, 0x80, 0x7F}, 0xFFFE807Fu, 0x7F80FEFFu, 0xFFFE80u, 0xFEFFu},
    {{0x80, 0x00, 0x00, 0x01}, 0x80000001u, 0x01000080u, 0x800000u, 0x0080u},
    {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFu},
};

TEST(ByteOrderTest, LoadsKnownValues) {
    for (const ByteOrderCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bigEndian32);
        EXPECT_EQ(LoadBigEndian32(c.bytes.data()), c.bigEndian32);
        EXPECT_EQ(LoadLittleEndian32(c.bytes.data()), c.littleEndian32);
        EXPECT_EQ(LoadBigEndian24(c.bytes.data()), c.bigEndian24);
        EXPECT_EQ(LoadLittleEndian16(c.bytes.data()), c.littleEndian16);
    }
}

TEST(ByteOrderTest, StoresKnownValues) {
    for (const ByteOrderCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bigEndian32);
        std::array<unsigned char, 4> stored{0xAA, 0xAA, 0xAA, 0xAA};
        StoreLittleEndian32(stored.data(), c.littleEndian32);
        EXPECT_EQ(stored, c.bytes);
        stored.fill(0xAA);
        StoreLittleEndian16(stored.data(), c.littleEndian16);
        EXPECT_EQ(stored, (std::array<unsigned char, 4>{c.bytes[0], c.bytes[1], 0xAA, 0xAA}));
    }
}

}  // namespace

}  // namespace zelvor
