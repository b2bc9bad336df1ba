#include "formats/big_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "formats/format_error.h"
#include "tests/support/big_builder.h"
#include "tests/support/damaged_archives.h"
#include "tests/support/expected_texts.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

using namespace std::string_view_literals;

namespace {

std::string ErrorText(const char* path, FileSystem& files = FileSystem::Default()) {
    try {
        BigArchive archive(path, files);
    } catch (const FormatError& error) {
        return error.message();
    }
    return "(no error)";
}

struct ProbeCase {
    const char* label;
    Bytes data;
    std::uint8_t compressed;
    std::uint32_t unpackedSize;
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, ReadsSignatureAndUnpackedSize) {
    const ProbeCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh", c.data).Build());
    BigArchive archive("a.big");
    ASSERT_EQ(archive.entryCount, 1);
    EXPECT_EQ(archive.entries[0].compressed, c.compressed);
    EXPECT_EQ(archive.entries[0].unpackedSize, c.unpackedSize);
    EXPECT_EQ(archive.entries[0].size, static_cast<std::int32_t>(c.data.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, ProbeTest,
    ::testing::Values(ProbeCase{"Compressed65536", ToBytes("\x10\xFB\x01\x00\x00rest"sv), 1, 65536},
                      ProbeCase{"CompressedLargest", ToBytes("\x10\xFB\xFF\xFF\xFF"), 1, 0xFFFFFF},
                      ProbeCase{"CompressedZero", ToBytes("\x10\xFB\x00\x00\x00"sv), 1, 0},
                      ProbeCase{"Other11FB", ToBytes("\x11\xFB\x01\x00\x00"sv), 0, 5},
                      ProbeCase{"Other90FB", ToBytes("\x90\xFB\x01\x00\x00\x00"sv), 0, 6},
                      ProbeCase{"ReversedFB10", ToBytes("\xFB\x10\x01\x00"sv), 0, 4},
                      ProbeCase{"PlainText", ToBytes("hello world"), 0, 11},
                      ProbeCase{"OneByte", ToBytes("\x10"), 0, 1}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST(BigArchiveTest, ReadsEntriesInDirectoryOrder) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder()
                         .Add("data/one.fsh", ToBytes("first"))
                         .Add("", ToBytes("empty name"))
                         .Add(std::string(99, 'n'), CompressedData(300))
                         .Add("last.txt", ToBytes("z"))
                         .Build());
    BigArchive archive("a.big");
    EXPECT_EQ(std::memcmp(archive.magic, "BIGF", 4), 0);
    ASSERT_EQ(archive.entryCount, 4);
    EXPECT_STREQ(archive.entries[0].name, "data/one.fsh");
    EXPECT_STREQ(archive.entries[1].name, "");
    EXPECT_EQ(std::string(archive.entries[2].name), std::string(99, 'n'));
    EXPECT_EQ(archive.entries[2].compressed, 1);
    EXPECT_EQ(archive.entries[2].unpackedSize, 300u);
    // The entry after a 99-byte name is found right after that name's NUL.
    EXPECT_STREQ(archive.entries[3].name, "last.txt");
    EXPECT_EQ(archive.entries[3].unpackedSize, 1u);
}

TEST(BigArchiveTest, KeepsHeaderFieldsAndIgnoresThemForTheDirectory) {
    // Neither the archive size nor the header size moves the directory.
    for (std::uint32_t headerSize : {0u, 1u, 16u, 0xFFFFFFFFu, 0x80000000u}) {
        ScopedTempDir dir;
        dir.Put("a.big", BigBuilder()
                             .Add("a.fsh", ToBytes("abc"))
                             .HeaderSize(headerSize)
                             .ArchiveSize(0x12345678u)
                             .Build());
        BigArchive archive("a.big");
        EXPECT_EQ(archive.headerSize, headerSize);
        EXPECT_EQ(archive.archiveSize, 0x12345678u);  // the little-endian value, not converted
        ASSERT_EQ(archive.entryCount, 1);
        EXPECT_STREQ(archive.entries[0].name, "a.fsh");
        EXPECT_EQ(archive.entries[0].unpackedSize, 3u);
    }
}

TEST(BigArchiveTest, EmptyAndNegativeCountsGiveNoEntries) {
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        ScopedTempDir dir;
        dir.Put("a.big", BigBuilder().EntryCount(count).Build());
        BigArchive archive("a.big");
        EXPECT_EQ(archive.entryCount, count);
        EXPECT_TRUE(archive.entries.empty());
    }
}

TEST(BigArchiveTest, EntriesWithoutUsableDataAreNotProbed) {
    ScopedTempDir dir;
    Bytes compressed = CompressedData(77);
    dir.Put("a.big", BigBuilder()
                         .AddRaw("zero-offset.fsh", 0, 10)
                         .AddRaw("negative-offset.fsh", INT32_MIN, 10)
                         .AddRaw("zero-size.fsh", 16, 0)
                         .AddRaw("negative-size.fsh", 16, -5)
                         .AddRaw("past-the-end.fsh", 0x7FFFFFF0, 12)
                         .Build());
    BigArchive archive("a.big");
    ASSERT_EQ(archive.entryCount, 5);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(archive.entries[i].name);
        EXPECT_EQ(archive.entries[i].compressed, 0);
        EXPECT_EQ(archive.entries[i].unpackedSize, 0u);
    }
    // Data beyond the end of the file is probed and found not compressed.
    EXPECT_EQ(archive.entries[4].compressed, 0);
    EXPECT_EQ(archive.entries[4].unpackedSize, 12u);
}

TEST(BigArchiveTest, ProbeMayReachBeyondTheEntrysOwnData) {
    // A 2-byte entry whose five probe bytes run into the next entry's data.
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder()
                         .Add("a.fsh", ToBytes("\x10\xFB"))
                         .Add("b.fsh", ToBytes("\x02\x00\x01zz"sv))
                         .Build());
    BigArchive archive("a.big");
    EXPECT_EQ(archive.entries[0].compressed, 1);
    EXPECT_EQ(archive.entries[0].unpackedSize, 0x020001u);
}

TEST(BigArchiveTest, LastNameNearTheEndOfTheFileIsReadWhole) {
    ScopedTempDir dir;
    Bytes bytes = BigBuilder().AddRaw("tail.fsh", 0, 0).Build();
    dir.Put("a.big", bytes);  // the file ends right after the name's NUL
    BigArchive archive("a.big");
    EXPECT_STREQ(archive.entries[0].name, "tail.fsh");
}

class BadArchiveTest : public ::testing::TestWithParam<DamagedArchive> {};

TEST_P(BadArchiveTest, IsRefusedAsNotValidOrRead) {
    ScopedTempDir dir;
    dir.Put("bad.big", GetParam().bytes);
    EXPECT_EQ(ErrorText("bad.big"), GetParam().refused ? NotValidText("bad.big") : "(no error)");
}

// The detail says why and where, beside the unchanged message.
class RefusedArchiveTest : public ::testing::TestWithParam<DamagedArchive> {};

TEST_P(RefusedArchiveTest, SaysWhyAndWhere) {
    const DamagedArchive& c = GetParam();
    ScopedTempDir dir;
    dir.Put("bad.big", c.bytes);
    try {
        BigArchive archive("bad.big");
        FAIL() << "read";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), NotValidText("bad.big"));
        EXPECT_EQ(error.detail().why, c.why);
        EXPECT_EQ(error.detail().offset, c.offset);
        EXPECT_EQ(error.detail().entry, c.entry);
        EXPECT_FALSE(error.detail().expected.empty());
        EXPECT_FALSE(error.detail().found.empty());
        EXPECT_EQ(error.detail().systemError, 0);
    }
}

std::vector<DamagedArchive> Refused() {
    std::vector<DamagedArchive> refused;
    for (const DamagedArchive& archive : DamagedArchives()) {
        if (archive.refused) refused.push_back(archive);
    }
    return refused;
}

INSTANTIATE_TEST_SUITE_P(Damaged, RefusedArchiveTest, ::testing::ValuesIn(Refused()),
                         [](const auto& tested) { return std::string(tested.param.label); });

INSTANTIATE_TEST_SUITE_P(Damaged, BadArchiveTest, ::testing::ValuesIn(DamagedArchives()),
                         [](const auto& tested) { return std::string(tested.param.label); });

TEST(BigArchiveTest, CountThatExactlyFitsTheFileIsRead) {
    // Nine empty-named entries take 9 bytes each and the file ends there.
    ScopedTempDir dir;
    BigBuilder builder;
    for (int i = 0; i < 9; ++i) builder.AddRaw("", 0, 0);
    dir.Put("a.big", builder.Build());
    BigArchive archive("a.big");
    EXPECT_EQ(archive.entryCount, 9);
}

TEST(BigArchiveTest, FilesThatCannotBeOpened) {
    ScopedTempDir dir;
    std::filesystem::create_directory("folder.big");
    EXPECT_EQ(ErrorText("missing.big"), CannotOpenText("missing.big"));
    EXPECT_EQ(ErrorText("folder.big"), CannotOpenText("folder.big"));
    // The detail gives the system's reason.
    for (const auto& [name, error, why] :
         {std::tuple{"missing.big", ENOENT, std::string(std::strerror(ENOENT))},
          std::tuple{"folder.big", EISDIR, std::string("a folder, not a file")}}) {
        try {
            BigArchive archive(name);
            ADD_FAILURE() << name << " read";
        } catch (const FormatError& failure) {
            EXPECT_EQ(failure.detail().systemError, error) << name;
            EXPECT_EQ(failure.detail().why, why) << name;
        }
    }
}

TEST(BigArchiveTest, MessageHoldsTheNameInFull) {
    ScopedTempDir dir;
#ifdef _WIN32
    // The whole path stays within MAX_PATH, and every byte has the same meaning
    // in every ANSI code page.
    const std::string name = "%s%n%d long name " + std::string(100, 'q') + ".big";
#else
    const std::string name = "%s%n%d \xE9\xFF long name " + std::string(200, 'q') + ".big";
#endif
    EXPECT_EQ(ErrorText(name.c_str()), CannotOpenText("") + name);
    dir.Put(name, ToBytes("nope"));
    EXPECT_EQ(ErrorText(name.c_str()), NotValidText("") + name);
}

// What the probe of one entry finds in the bytes of its archive, worked out
// the plain way: none when the signature is there without its size bytes.
struct ExpectedProbe {
    std::uint8_t compressed;
    std::uint32_t unpackedSize;
};

std::optional<ExpectedProbe> ProbeOf(const Bytes& file, std::int32_t offset, std::int32_t size) {
    if (size <= 0 || offset <= 0) return ExpectedProbe{0, 0};
    const auto at = static_cast<std::size_t>(offset);
    const std::size_t available = at < file.size() ? file.size() - at : 0;
    if (available < 2 || file[at] != 0x10 || file[at + 1] != 0xFB) {
        return ExpectedProbe{0, static_cast<std::uint32_t>(size)};
    }
    if (available < 5) return std::nullopt;
    return ExpectedProbe{
        1, std::uint32_t{file[at + 2]} << 16 | std::uint32_t{file[at + 3]} << 8 | file[at + 4]};
}

// An archive of entries with the given data offsets and sizes. The first five
// bytes of the first `withData` entries (all by default) are written at their
// offsets, later entries over earlier ones where they overlap, a third of them
// with the signature.
Bytes ArchiveWithOffsets(const std::vector<std::int32_t>& offsets,
                         const std::vector<std::int32_t>& sizes, std::size_t nameLength,
                         std::size_t withData = SIZE_MAX) {
    BigBuilder builder;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::string name = "entry" + std::to_string(i) + ".fsh";
        name.insert(0, nameLength - std::min(nameLength, name.size()), 'd');
        builder.AddRaw(name, offsets[i], sizes[i]);
    }
    Bytes bytes = builder.Build();
    for (std::size_t i = 0; i < std::min(offsets.size(), withData); ++i) {
        if (offsets[i] <= 0 || sizes[i] <= 0) continue;
        const auto at = static_cast<std::size_t>(offsets[i]);
        const Bytes head =
            i % 3 == 0 ? CompressedData(static_cast<std::uint32_t>(i * 977), 5) : ToBytes("SHPI!");
        if (bytes.size() < at + head.size()) bytes.resize(at + head.size(), 0);
        std::copy(head.begin(), head.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return bytes;
}

void ExpectProbesAsInTheBytes(const Bytes& bytes, FileSystem& files = FileSystem::Default()) {
    ScopedTempDir dir;
    dir.Put("a.big", bytes);
    BigArchive archive("a.big", files);
    for (std::int32_t i = 0; i < archive.entryCount; ++i) {
        const BigEntry& entry = archive.entries[i];
        const std::optional<ExpectedProbe> expected = ProbeOf(bytes, entry.offset, entry.size);
        ASSERT_TRUE(expected.has_value());
        ASSERT_EQ(entry.compressed, expected->compressed) << i;
        ASSERT_EQ(entry.unpackedSize, expected->unpackedSize) << i;
    }
}

// Data starts in directory order, backwards, shuffled, overlapping (three
// bytes apart), far apart, beyond the end of the file, and not probed at all.
Bytes ScatteredArchive() {
    std::mt19937 random(7);
    std::vector<std::int32_t> offsets, sizes;
    const std::int32_t base = 400000;  // beyond the directory
    for (std::int32_t i = 0; i < 600; ++i) offsets.push_back(base + 64 * i);
    for (std::int32_t i = 0; i < 300; ++i) offsets.push_back(base + 200000 - 100 * i);
    for (std::int32_t i = 0; i < 300; ++i) offsets.push_back(base + 300000 + 3 * i);
    for (std::int32_t i = 0; i < 40; ++i) offsets.push_back(base + 400000 + 70000 * i);
    std::vector<std::int32_t> shuffled(offsets.begin(), offsets.begin() + 300);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    offsets.insert(offsets.end(), shuffled.begin(), shuffled.end());
    for (std::size_t i = 0; i < offsets.size(); ++i)
        sizes.push_back(static_cast<std::int32_t>(i % 50 + 1));
    for (std::size_t i = 5; i < offsets.size(); i += 41) sizes[i] = 0;  // not probed
    for (std::size_t i = 9; i < offsets.size(); i += 53) offsets[i] = 0;
    const std::size_t withData = offsets.size();
    const auto end = static_cast<std::int32_t>(ArchiveWithOffsets(offsets, sizes, 40).size());
    // Two more entries: data past the end of the file, and data of which only
    // the last byte is there.
    offsets.push_back(end + 10);
    sizes.push_back(5);
    offsets.push_back(end - 1);
    sizes.push_back(5);
    Bytes bytes = ArchiveWithOffsets(offsets, sizes, 40, withData);
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(end));
    return bytes;
}

TEST(BigArchiveTest, ProbesEntriesInAnyOrderAndAtAnyDistance) {
    ExpectProbesAsInTheBytes(ScatteredArchive());
}

TEST(BigArchiveTest, DirectoryLargerThanAnyReadBuffer) {
    // 5,000 entries with names of 1 to 99 bytes: about 270 KB of directory, read
    // in several pieces, with entries cut by the piece boundaries everywhere.
    BigBuilder builder;
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        std::string name = std::to_string(i) + ".fsh";
        name.insert(0, static_cast<std::size_t>(i * 37 % 90), 'x');
        names.push_back(name);
        builder.Add(
            name, i % 2 == 0 ? CompressedData(static_cast<std::uint32_t>(i), 6) : ToBytes("data"));
    }
    ScopedTempDir dir;
    dir.Put("a.big", builder.Build());
    BigArchive archive("a.big");
    ASSERT_EQ(archive.entryCount, 5000);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(std::string(archive.entries[i].name), names[static_cast<std::size_t>(i)]);
        ASSERT_EQ(archive.entries[i].compressed, i % 2 == 0 ? 1 : 0) << i;
        ASSERT_EQ(archive.entries[i].unpackedSize, i % 2 == 0 ? std::uint32_t(i) : 4u) << i;
    }
}

// Closely spaced entries that share reads of their probe bytes.
Bytes NeighboursArchive(std::vector<std::int32_t>& offsets, std::vector<std::int32_t>& sizes) {
    for (std::int32_t i = 0; i <= 30; ++i) {
        offsets.push_back(2000 + 10 * i);
        sizes.push_back(10);
    }
    return ArchiveWithOffsets(offsets, sizes, 12);
}

TEST(BigArchiveTest, SignatureCutOffAmongNeighboursIsRefused) {
    // The data of the last entry (compressed, as every third is) ends the file
    // right after its signature.
    std::vector<std::int32_t> offsets, sizes;
    Bytes bytes = NeighboursArchive(offsets, sizes);
    ExpectProbesAsInTheBytes(bytes);
    bytes.resize(static_cast<std::size_t>(offsets.back()) + 2);
    ASSERT_FALSE(ProbeOf(bytes, offsets.back(), sizes.back()).has_value());
    ScopedTempDir dir;
    dir.Put("bad.big", bytes);
    EXPECT_EQ(ErrorText("bad.big"), NotValidText("bad.big"));
}

// Whether `text` is the refusal of `name` after a failed read.
::testing::AssertionResult IsReadFailure(const std::string& text, const std::string& name) {
    if (IsBadSectorText(text, name)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got: " << text;
}

// 1,100 entries with 60-byte names (a directory of about 76 KB, read in more
// than one piece): the data of the first 1,000 lies 64 bytes apart, so that
// their probes share reads, the data of the last 100 lies 8 KiB apart.
struct SpreadArchive {
    std::vector<std::int32_t> offsets;
    Bytes bytes;
};

SpreadArchive MakeSpreadArchive() {
    SpreadArchive archive;
    std::vector<std::int32_t> sizes;
    constexpr std::int32_t kBase = 100000;
    for (std::int32_t i = 0; i < 1000; ++i) archive.offsets.push_back(kBase + 64 * i);
    for (std::int32_t i = 0; i < 100; ++i) archive.offsets.push_back(kBase + 70000 + 8192 * i);
    sizes.assign(archive.offsets.size(), 200);
    archive.bytes = ArchiveWithOffsets(archive.offsets, sizes, 60);
    return archive;
}

struct ReadFailureCase {
    const char* label;
    // The bad byte, from the archive's data offsets and its size.
    std::function<std::int64_t(const std::vector<std::int32_t>&, std::int64_t)> badByte;
    bool refused;  // false: the byte is never read, and the archive is read as usual
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadFailureTest : public ::testing::TestWithParam<ReadFailureCase> {};

TEST_P(ReadFailureTest, RefusesTheArchiveOnlyWhenAReadFails) {
    const ReadFailureCase& c = GetParam();
    const SpreadArchive spread = MakeSpreadArchive();
    ScopedTempDir dir;
    dir.Put("a.big", spread.bytes);
    const std::int64_t size = std::ssize(spread.bytes);
    FaultyFileSystem files;
    files.SetBadByte("a.big", c.badByte(spread.offsets, size));
    if (c.refused) {
        EXPECT_TRUE(IsReadFailure(ErrorText("a.big", files), "a.big"));
    } else {
        ExpectProbesAsInTheBytes(spread.bytes, files);
    }
}

using Offsets = const std::vector<std::int32_t>&;

INSTANTIATE_TEST_SUITE_P(
    BadSectors, ReadFailureTest,
    ::testing::Values(
        ReadFailureCase{"FirstByte", [](Offsets, std::int64_t) { return 0; }, true},
        ReadFailureCase{"InTheHeader", [](Offsets, std::int64_t) { return 9; }, true},
        ReadFailureCase{"FirstEntry", [](Offsets, std::int64_t) { return 16 + 8; }, true},
        ReadFailureCase{"LaterPieceOfTheDirectory", [](Offsets, std::int64_t) { return 70000; },
                        true},
        ReadFailureCase{"ProbeSharedWithNeighbours",
                        [](Offsets o, std::int64_t) { return o[500] + 3; }, true},
        ReadFailureCase{"ProbeOfItsOwn", [](Offsets o, std::int64_t) { return o[1050]; }, true},
        ReadFailureCase{"LastProbeByteOfTheFile",
                        [](Offsets o, std::int64_t) { return o.back() + 4; }, true},
        ReadFailureCase{"DataThatIsNotProbed",
                        [](Offsets o, std::int64_t) { return o[1050] + 100; }, false},
        ReadFailureCase{"BeyondTheEndOfTheFile",
                        [](Offsets, std::int64_t size) { return size + 10; }, false}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST(BigArchiveTest, ReadFailureIsNotTakenForTheEndOfTheFile) {
    // Cut where the header, an entry or a signature's size bytes would go on,
    // each file is refused as not valid when it ends there, and as unreadable
    // when a read fails there instead.
    const Bytes entries = TwoEntries();
    Bytes cutSignature = BigBuilder().Add("a.fsh", ToBytes("\x10\xFB\x01\x02\x03")).Build();
    const std::size_t signatureEnd = cutSignature.size() - 3;
    const std::pair<Bytes, std::size_t> cuts[] = {
        {entries, 10}, {entries, 16 + 5}, {entries, 16 + 8 + 3}, {cutSignature, signatureEnd}};
    for (const auto& [bytes, at] : cuts) {
        ScopedTempDir dir;
        dir.Put("cut.big", Truncated(bytes, at));
        dir.Put("bad.big", bytes);
        FaultyFileSystem files;
        files.SetBadByte("bad.big", static_cast<std::int64_t>(at));
        EXPECT_EQ(ErrorText("cut.big", files), NotValidText("cut.big")) << at;
        EXPECT_TRUE(IsReadFailure(ErrorText("bad.big", files), "bad.big")) << at;
    }
}

// A run after a boot finds nothing in the cache, a later one everything, and
// any mixture is possible: the probe reads that the cache serves at once and
// those fetched first and read afterwards give the same entries and the same
// refusals, in every mixture.
class CacheMissTest : public ::testing::TestWithParam<int> {};

TEST_P(CacheMissTest, SameEntriesAndRefusalsWhateverIsCached) {
    FaultyFileSystem files;
    files.MissCacheEvery(GetParam());
    ExpectProbesAsInTheBytes(ScatteredArchive(), files);
    const SpreadArchive spread = MakeSpreadArchive();
    ExpectProbesAsInTheBytes(spread.bytes, files);

    std::vector<std::int32_t> offsets, sizes;
    Bytes cut = NeighboursArchive(offsets, sizes);
    cut.resize(static_cast<std::size_t>(offsets.back()) + 2);
    ScopedTempDir dir;
    dir.Put("cut.big", cut);
    EXPECT_EQ(ErrorText("cut.big", files), "Not a valid big file: cut.big");
    dir.Put("bad.big", spread.bytes);
    files.SetBadByte("bad.big", spread.offsets[700] + 1);
    EXPECT_TRUE(IsReadFailure(ErrorText("bad.big", files), "bad.big"));
}

INSTANTIATE_TEST_SUITE_P(EveryNthMisses, CacheMissTest, ::testing::Values(1, 2, 3, 7),
                         [](const auto& tested) { return std::to_string(tested.param); });

// The directory a batch at a time: every batch whole before the next is read,
// so that an archive damaged in its second batch has given its first; read
// again from the start in the same file, without the probes.
TEST(BigDirectoryTest, ReadsABatchAtATimeAndAgain) {
    constexpr std::size_t kBatch = BigDirectory::kEntriesPerBatch;
    BigBuilder builder;
    for (std::size_t k = 0; k < kBatch + 10; ++k) {
        builder.Add("e" + std::to_string(k) + ".fsh", CompressedData(7));
    }
    ScopedTempDir dir;
    dir.Put("a.big", builder.Build());
    {
        BigDirectory directory("a.big");
        EXPECT_EQ(directory.entryCount, static_cast<std::int32_t>(kBatch + 10));
        for (const BigDirectory::Probes probes :
             {BigDirectory::Probes::Read, BigDirectory::Probes::Skipped}) {
            directory.Rewind(probes);
            std::vector<std::size_t> sizes, firsts;
            std::string last;
            for (auto batch = directory.Next(); !batch.empty(); batch = directory.Next()) {
                sizes.push_back(batch.size());
                firsts.push_back(directory.first());
                last = batch.back().name;
                EXPECT_EQ(batch.front().unpackedSize,
                          probes == BigDirectory::Probes::Read ? 7u : 0u);
            }
            EXPECT_EQ(sizes, (std::vector<std::size_t>{kBatch, 10}));
            EXPECT_EQ(firsts, (std::vector<std::size_t>{0, kBatch}));
            EXPECT_EQ(last, "e" + std::to_string(kBatch + 9) + ".fsh");
        }
    }
    // A count of one more entry than the directory holds: the second batch
    // ends inside the entry that is not there.
    BigBuilder cut;
    for (std::size_t k = 0; k < kBatch + 10; ++k) cut.AddRaw("e" + std::to_string(k), 0, 0);
    dir.Put("b.big", cut.EntryCount(static_cast<std::int32_t>(kBatch + 11)).Build());
    BigDirectory directory("b.big");
    EXPECT_EQ(directory.Next().size(), kBatch);
    EXPECT_THROW(directory.Next(), FormatError);
}

// A file whose cache serves the first `hits` asks and then none, and that
// notes every ask that missed and every prefetch, in order.
class CacheRunsOut final : public FileSystemWrapper {
  public:
    explicit CacheRunsOut(int hits) : FileSystemWrapper(FileSystem::Default()), hits_(hits) {}

    std::unique_ptr<InputFile> OpenInput(const char* path) override {
        return std::make_unique<File>(*this, target().OpenInput(path));
    }

    // "miss" for each ask that missed, "prefetch N" for each prefetch of N ranges.
    std::vector<std::string> events;

  private:
    class File final : public InputFile {
      public:
        File(CacheRunsOut& files, std::unique_ptr<InputFile> file)
            : files_(files), file_(std::move(file)) {}
        std::int64_t size() const override { return file_->size(); }
        std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
            return file_->ReadAt(offset, buffer, count);
        }
        bool ReadIfCached(std::int64_t offset, void* buffer, std::size_t count) override {
            if (files_.hits_ > 0) {
                --files_.hits_;
                return file_->ReadAt(offset, buffer, count) == count;
            }
            files_.events.push_back("miss");
            return false;
        }
        void Prefetch(std::span<const FileRange> ranges) override {
            files_.events.push_back("prefetch " + std::to_string(ranges.size()));
            file_->Prefetch(ranges);
        }

      private:
        CacheRunsOut& files_;
        const std::unique_ptr<InputFile> file_;
    };

    int hits_;
};

TEST(BigArchiveTest, AsksTheCacheOnlyUntilABatchsFirstMiss) {
    // Asking the cache for a read it has not starts that read's fetch at once,
    // one after another: after a batch's first miss the rest of the batch is
    // prefetched together instead, and read in order as before. The 1,100
    // entries are two batches: the first has 25 probe reads, the second 76.
    const SpreadArchive spread = MakeSpreadArchive();
    for (const int hits : {0, 3, 30}) {
        CacheRunsOut files(hits);
        ExpectProbesAsInTheBytes(spread.bytes, files);
        const std::vector<std::string> expected =
            hits == 0   ? std::vector<std::string>{"miss", "prefetch 25", "miss", "prefetch 76"}
            : hits == 3 ? std::vector<std::string>{"miss", "prefetch 22", "miss", "prefetch 76"}
                        : std::vector<std::string>{"miss", "prefetch 71"};
        EXPECT_EQ(files.events, expected) << hits;
    }
}

}  // namespace

}  // namespace zelvor
