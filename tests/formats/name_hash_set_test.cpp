/*
 * Checks a set of 32-bit values on inputs that are hard for a hash table: zero, values alike in
 * their low bits, many repeats and growth to 50000 values. Insert tells whether a value was new,
 * so a second Insert shows that the value is still held. One test takes the answers of std::set as
 * the truth.
 */
#include "formats/name_hash_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace zelvor {

namespace {

TEST(NameHashSetTest, StartsEmpty) {
    NameHashSet set;
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.Contains(0));
    EXPECT_FALSE(set.Contains(1));
    EXPECT_FALSE(set.Contains(0xFFFFFFFFu));
    set.Prefetch(7);  // a hint, harmless on an empty set
}

TEST(NameHashSetTest, AddsAValueOnceAndRefusesItAfterwards) {
    NameHashSet set;
    EXPECT_TRUE(set.Insert(0x33D3B953u));
    EXPECT_TRUE(set.Contains(0x33D3B953u));
    EXPECT_FALSE(set.Insert(0x33D3B953u));
    EXPECT_EQ(set.size(), 1u);
    EXPECT_FALSE(set.Contains(0x33D3B954u));
}

TEST(NameHashSetTest, ZeroIsAValueLikeAnyOther) {
    NameHashSet set;
    EXPECT_TRUE(set.Insert(5));
    // Asked while 5 is held and before zero is inserted: a slot that is merely free must not pass
    // for a stored zero.
    EXPECT_FALSE(set.Contains(0));
    EXPECT_TRUE(set.Insert(0));
    EXPECT_TRUE(set.Contains(0));
    EXPECT_FALSE(set.Insert(0));
    EXPECT_EQ(set.size(), 2u);
}

TEST(NameHashSetTest, KeepsEveryValueWhileItGrows) {
    // Values of one bucket share their low bits; these share their low 16.
    NameHashSet set;
    std::vector<std::uint32_t> values;
    // The largest i, 49999, is below 65536, so the shift loses no bits and the values all differ.
    for (std::uint32_t i = 0; i < 50000; ++i) values.push_back(i << 16 | 0x1234u);
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(set.Insert(values[i])) << i;
        ASSERT_EQ(set.size(), i + 1);
    }
    for (std::uint32_t value : values) {
        ASSERT_TRUE(set.Contains(value));
        ASSERT_FALSE(set.Insert(value));
    }
    EXPECT_FALSE(set.Contains(0x1235u));
    EXPECT_EQ(set.size(), values.size());
}

TEST(NameHashSetTest, AgreesWithAnOrderedSet) {
    // Many repeats among few values, and the extremes.
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::uint32_t> pick(0, 30000);
    NameHashSet set;
    std::set<std::uint32_t> model;
    for (int i = 0; i < 60000; ++i) {
        std::uint32_t value = pick(random);
        if (i % 7 == 0) value = 0xFFFFFFFFu - value;
        // Comes after the flip so that zero wins where both apply, as for i = 7000.
        if (i % 1000 == 0) value = 0;
        const bool added = model.insert(value).second;
        ASSERT_EQ(set.Insert(value), added) << value;
    }
    EXPECT_EQ(set.size(), model.size());
    // Runs past 30000, the largest value picked, so 30001 to 39999 are checked as absent.
    for (std::uint32_t value = 0; value < 40000; ++value) {
        ASSERT_EQ(set.Contains(value), model.count(value) == 1) << value;
    }
}

TEST(NameHashSetTest, ReserveKeepsTheValues) {
    NameHashSet set;
    set.Reserve(20);
    // A hundred values exceed the 20 reserved, so the set must also take more than its
    // reservation.
    for (std::uint32_t i = 1; i <= 100; ++i) ASSERT_TRUE(set.Insert(i * 0x10000u));
    set.Reserve(10);  // fewer slots than it has: nothing happens
    set.Reserve(5000);
    EXPECT_EQ(set.size(), 100u);
    for (std::uint32_t i = 1; i <= 100; ++i) {
        ASSERT_TRUE(set.Contains(i * 0x10000u));
        ASSERT_FALSE(set.Insert(i * 0x10000u));
    }
    EXPECT_FALSE(set.Contains(0x10001u));
}

}  // namespace

}  // namespace zelvor
