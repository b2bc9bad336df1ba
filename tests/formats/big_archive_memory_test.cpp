// What the reader holds on the heap, counted by replacing operator new
// (bench/heap_counter.cpp): it grows with the entries that are really read,
// never with the count that the header claims, and stays near what the
// directory holds.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "bench/heap_counter.h"
#include "formats/big_archive.h"
#include "formats/format_error.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = std::size_t{1} << 20;
// Each entry needs at least 9 bytes of directory: two numbers and a NUL.
constexpr std::uintmax_t kSmallestEntry = 9;

// Makes `path` `entries` smallest entries long, the rest a hole of zeros
// (which read as entries without a name); false where no sparse file can be had.
bool GrowSparse(const char* path, std::uintmax_t entries) {
    std::error_code error;
    fs::resize_file(path, 16 + entries * kSmallestEntry + 100, error);  // + named entries
    return !error;
}

TEST(BigArchiveMemoryTest, ClaimedCountIsNotReserved) {
    // Five million entries claimed, ten there, then a name without its NUL.
    ScopedTempDir dir;
    BigBuilder builder;
    for (int i = 0; i < 10; ++i) builder.AddRaw("entry" + std::to_string(i) + ".fsh", 0, 0);
    dir.Put("a.big", builder.EntryCount(5'000'000).Footer(Bytes(200, 'n')).Build());
    if (!GrowSparse("a.big", 5'000'000)) GTEST_SKIP() << "cannot make a sparse file here";

    heap_counter::ResetPeak();
    const std::size_t before = heap_counter::Live();
    try {
        BigArchive archive("a.big");
        ADD_FAILURE() << "a directory that ends in a name without NUL was read";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), NotValidText("a.big"));
    }
    // The buffers and one batch of entries; the claim would take 580 MB as
    // fixed-size records.
    EXPECT_LT(heap_counter::Peak() - before, 1 * kMiB);
}

TEST(BigArchiveMemoryTest, EntriesTakeAboutWhatTheDirectoryHolds) {
    // A million entries of a hole: nine bytes each in the file, with names of
    // no bytes. Held in about 16 bytes each, where a record with the whole
    // name field would take 116.
    constexpr std::size_t kEntries = 1'000'000;
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().AddRaw("first.fsh", 0, 0).EntryCount(kEntries).Build());
    if (!GrowSparse("a.big", kEntries)) GTEST_SKIP() << "cannot make a sparse file here";

    heap_counter::ResetPeak();
    const std::size_t before = heap_counter::Live();
    {
        BigArchive archive("a.big");
        ASSERT_EQ(archive.entries.size(), kEntries);
        EXPECT_STREQ(archive.entries[0].name, "first.fsh");
        EXPECT_EQ(archive.entries.NameOf(kEntries - 1), "");
        EXPECT_LT(heap_counter::Live() - before, kEntries * 17 + 1 * kMiB);
    }
    EXPECT_LT(heap_counter::Peak() - before, kEntries * 17 + 1 * kMiB);
    EXPECT_EQ(heap_counter::Live(), before);
}

}  // namespace

}  // namespace zelvor
