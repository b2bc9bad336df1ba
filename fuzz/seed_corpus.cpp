/*
 * Builds the seed inputs of three fuzz targets in memory, keyed by their path in the corpus.
 * Reader seeds are plain archive bytes, layout seeds are a repeat byte and an archive description,
 * and folder seeds are plans that EncodeFolder turns into bytes. The folder group also reads the
 * foreign-* files, so big_archive must exist in the corpus before the call. Names generated for
 * that subfolder begin with fixture- or damaged-, so they never replace a foreign file.
 */
#include "fuzz/seed_corpus.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/folder_input.h"
#include "tests/support/big_builder.h"
#include "tests/support/damaged_archives.h"

namespace zelvor {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

namespace {

std::vector<std::pair<std::string, Bytes>> ReaderSeeds() {
    // These entries have the smallest possible size, 8 bytes of numbers and a NUL. Nine of them
    // after a 16-byte header end at byte 97, where ReadReference allows exactly (97 - 16) / 9 = 9
    // entries.
    BigBuilder nine;
    for (int i = 0; i < 9; ++i) nine.AddRaw("", 0, 0);
    // The sv suffix keeps zero bytes that a plain char pointer would end at. By ReadReference's
    // rules, the size bytes 01 00 00 in compressed-65536 give 0x010000 = 65536. In not-probed the
    // first four entries lack a positive offset or size and report an unpacked size of 0, while
    // the fifth lies beyond the file and reports 12. In probe-into-next a.fsh holds the bare
    // signature; if b.fsh follows directly, its 02 00 01 supplies the size, 131073.
    std::vector<std::pair<std::string, Bytes>> seeds = {
        {"typical", BigBuilder()
                        .Add("data/one.fsh", ToBytes("first"))
                        .Add("", ToBytes("empty name"))
                        .Add(std::string(99, 'n'), CompressedData(300))
                        .Add("last.txt", ToBytes("z"))
                        .Build()},
        {"compressed-65536",
         BigBuilder().Add("x.fsh", ToBytes("\x10\xFB\x01\x00\x00rest"sv)).Build()},
        {"other-signatures", BigBuilder()
                                 .Add("a.fsh", ToBytes("\x11\xFB\x01\x00\x00"sv))
                                 .Add("b.fsh", ToBytes("\x90\xFB\x01\x00\x00\x00"sv))
                                 .Add("c.fsh", ToBytes("\xFB\x10\x01\x00"sv))
                                 .Add("d.fsh", ToBytes("\x10"))
                                 .Build()},
        {"header-fields", BigBuilder()
                              .Add("a.fsh", ToBytes("abc"))
                              .HeaderSize(0xFFFFFFFFu)
                              .ArchiveSize(0x12345678u)
                              .Build()},
        {"empty", BigBuilder().Build()},
        {"not-probed", BigBuilder()
                           .AddRaw("zero-offset.fsh", 0, 10)
                           .AddRaw("negative-offset.fsh", INT32_MIN, 10)
                           .AddRaw("zero-size.fsh", 16, 0)
                           .AddRaw("negative-size.fsh", 16, -5)
                           .AddRaw("past-the-end.fsh", 0x7FFFFFF0, 12)
                           .Build()},
        {"probe-into-next", BigBuilder()
                                .Add("a.fsh", ToBytes("\x10\xFB"))
                                .Add("b.fsh", ToBytes("\x02\x00\x01zz"sv))
                                .Build()},
        {"name-at-end", BigBuilder().AddRaw("tail.fsh", 0, 0).Build()},
        {"nine-empty-names", nine.Build()},
        {"footer", BigBuilder()
                       .Add("a.txt", ToBytes("0123456789abcdef"))
                       .Footer(ToBytes("L253\0\0\0\0"sv))
                       .Build()},
    };
    // Runs before the damaged archives are added, so those get only their own prefix.
    for (auto& [name, bytes] : seeds) name.insert(0, "fixture-");
    for (const DamagedArchive& archive : DamagedArchives()) {
        seeds.emplace_back("damaged-" + SeedName(archive), archive.bytes);
    }
    return seeds;
}

FolderItem Item(ItemKind kind, std::uint8_t number, Bytes content = {}) {
    return {kind, number, std::move(content)};
}

FolderItem Archive(std::uint8_t number, const Bytes& bytes) {
    return Item(ItemKind::RawFile, number, bytes);
}

// An entry named from the table of entry names (folder_input.cpp) by number.
EntryDescription Entry(std::uint8_t nameNumber, DataKind dataKind = DataKind::PlainData,
                       std::uint32_t unpackedSize = 0, Bytes extra = {}) {
    return {nameNumber, dataKind, {}, unpackedSize, std::move(extra)};
}

// An entry with a name of its own (at most 99 bytes).
EntryDescription Literal(std::string name, DataKind dataKind = DataKind::PlainData,
                         std::uint32_t unpackedSize = 0) {
    // The high bit marks a literal name and the low seven hold its length: 5 bytes give 0x85, 99
    // give 0xE3. A length of 128 would spill into the high bit and read as 0. The size must be
    // taken before name is moved from.
    const auto selector = static_cast<std::uint8_t>(0x80u | name.size());
    return {selector, dataKind, std::move(name), unpackedSize};
}

// Names by number (see folder_input.cpp): 0 a.big, 1 B.big, 2 c.BIG, 6 a name
// with format directives, 7 bytes above 0x7F, 10 fifteen bytes, 11 sixteen
// bytes, 12 A.big, 24 and up: a new name each time.
std::vector<std::pair<std::string, FolderPlan>> RunSeeds(const fs::path& readerCorpus) {
    std::vector<std::pair<std::string, FolderPlan>> seeds;
    seeds.push_back({"typical",
                     {OldFat::File,
                      0,
                      {
                          Archive(0, BigBuilder()
                                         .Add("x.fsh", ToBytes("12345"))
                                         .Add("y.txt", CompressedData(300))
                                         .Build()),
                          Archive(1, BigBuilder().Add("z.o", ToBytes("1")).Build()),
                      }}});
    // Name number 0 occurs in all three archives, 2 and 3 in two each, and 5, 21 and 22 in one, so
    // names repeated twice and three times stand beside unique ones.
    seeds.push_back(
        {"duplicates-cancel",
         {OldFat::None,
          0b01,
          {
              Item(ItemKind::BuiltArchive, 0,
                   DescribeArchive(ArchiveFlag::None, {Entry(0), Entry(2), Entry(21)})),
              Item(ItemKind::BuiltArchive, 1,
                   DescribeArchive(ArchiveFlag::None, {Entry(2), Entry(3), Entry(22), Entry(0)})),
              Item(ItemKind::BuiltArchive, 2,
                   DescribeArchive(ArchiveFlag::Footer,
                                   {Entry(0, DataKind::Compressed, 70000), Entry(3), Entry(5)})),
          }}});
    // Uses table numbers 0 to 20 and 23 to 27; 21 and 22 occur in duplicates-cancel. The 99-byte
    // literal is the longest name that fits a 100-byte field with its NUL.
    seeds.push_back(
        {"every-type-code",
         {OldFat::None,
          0,
          {
              Item(ItemKind::BuiltArchive, 4,
                   DescribeArchive(ArchiveFlag::HeaderSizeZero,
                                   {Entry(0),
                                    Entry(1),
                                    Entry(2),
                                    Entry(3),
                                    Entry(4),
                                    Entry(5),
                                    Entry(6),
                                    Entry(7),
                                    Entry(8),
                                    Entry(9),
                                    Entry(10),
                                    Entry(11),
                                    Entry(12),
                                    Entry(13),
                                    Entry(14),
                                    Entry(15),
                                    Entry(16),
                                    Entry(17),
                                    Entry(18),
                                    Entry(19),
                                    Entry(20),
                                    Entry(23),
                                    Entry(24),
                                    Entry(25),
                                    Entry(26),
                                    Entry(27),
                                    Literal("q.txt", DataKind::Empty),
                                    Literal(std::string(99, 'n'), DataKind::ZeroOffset)})),
          }}});
    // The twelve bytes for BigfFile complete a 16-byte header when they follow a four-byte magic;
    // the count then reads 0x7FFFFFFF, far more than a bare header can hold. In the last item the
    // leading 5 equals the number of bytes between it and BIGF. That literal is split after \x7F
    // because a B straight after it would be read as another hex digit.
    seeds.push_back(
        {"bad-matches",
         {OldFat::File,
          0,
          {
              Item(ItemKind::Directory, 0),
              Item(ItemKind::Fifo, 1),
              Item(ItemKind::DanglingLink, 2),
              Archive(3, ToBytes("not an archive")),
              Item(ItemKind::BigfFile, 4, ToBytes("\0\0\0\0\x7F\xFF\xFF\xFF\0\0\0\0"sv)),
              Archive(10, BigBuilder().Add("fifteen.o").Build()),
              Archive(11, BigBuilder().Add("sixteen.o").Build()),
              Item(ItemKind::LinkToPrevious, 13),
              Item(ItemKind::OddlyNamedFile, 0,
                   ToBytes("\x05\xC3\xA9%s\x7F"
                           "BIGF\0\0\0\0\0\0\0\0\0\0\0\0"sv)),
          }}});
    // A negative count is not a refusal by ReadReference's rules: it gives a valid archive without
    // entries. The last archive gives a.fsh the signature and two of the three size bytes; if the
    // file ends there, the probe cannot finish and the archive is refused.
    seeds.push_back(
        {"damaged-archives",
         {OldFat::None,
          0,
          {
              Item(ItemKind::BuiltArchive, 0,
                   DescribeArchive(ArchiveFlag::CountOneTooMany, {Entry(0), Entry(2)})),
              Item(ItemKind::BuiltArchive, 1,
                   DescribeArchive(ArchiveFlag::NegativeCount, {Entry(0)})),
              Item(ItemKind::BuiltArchive, 2,
                   DescribeArchive(ArchiveFlag::LastByteCut,
                                   {Entry(0), Entry(3, DataKind::SignatureAndSize)})),
              Item(ItemKind::BuiltArchive, 3,
                   DescribeArchive(ArchiveFlag::None, {Entry(2, DataKind::SignatureByte),
                                                       Entry(3, DataKind::PastTheEnd),
                                                       Entry(4, DataKind::NegativeSize)})),
              Archive(5, BigBuilder().Add("a.fsh", ToBytes("\x10\xFB\x01\x02")).Build()),
          }}});
    seeds.push_back({"fat-is-a-directory",
                     {OldFat::Directory,
                      0,
                      {
                          Archive(0, BigBuilder().Add("x.fsh").Build()),
                      }}});
    // The directives %s and %n would take effect if an entry name were ever used as a format
    // string, and \xE9 before a dot is not valid UTF-8.
    seeds.push_back({"fat-is-a-fifo",
                     {OldFat::Fifo,
                      0,
                      {
                          Archive(6, BigBuilder().Add("%s%n.fsh").Build()),
                          Archive(7, BigBuilder().Add("\xE9.fsh").Build()),
                      }}});
    // BIG4 fails ReadReference twice over: it is shorter than a header and its magic is not BIGF.
    seeds.push_back({"nothing-readable",
                     {OldFat::File,
                      0,
                      {
                          Item(ItemKind::Directory, 0),
                          Archive(1, ToBytes("BIG4")),
                          Archive(17, BigBuilder().Build()),
                      }}});
    // Number 24 gives a new file name each time, so the 101 archives do not replace one another.
    // Entry name numbers cycle through 0 to 27: three full rounds, then 0 to 16.
    FolderPlan many{OldFat::None, 0, {}};
    for (int i = 0; i < 101; ++i) {
        many.items.push_back(
            Item(ItemKind::BuiltArchive, 24,
                 DescribeArchive(ArchiveFlag::None, {Entry(static_cast<std::uint8_t>(i % 28))})));
    }
    seeds.push_back({"capacity", many});

    // The foreign archives, in name order, as folders of at most about 60 KB.
    FolderPlan plan{OldFat::None, 0, {}};
    std::size_t total = 0;
    int part = 0;
    std::uint8_t number = 0;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(readerCorpus)) {
        if (entry.path().filename().string().starts_with("foreign-")) files.push_back(entry.path());
    }
    // Directory order is unspecified and the grouping below depends on it, so without the sort the
    // seeds could differ between machines.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const Bytes bytes = ReadFile(file.string());
        // Tested before adding: of files with 40000, 15000 and 10000 bytes, the first two make one
        // folder (55000) and the third starts the next, as 65000 is over the limit. The check for
        // an empty plan gives a file above 60000 bytes a folder without first storing an empty
        // one.
        if (total + bytes.size() > 60000 && !plan.items.empty()) {
            seeds.push_back({"foreign-" + std::to_string(++part), plan});
            plan.items.clear();
            total = 0;
        }
        // The remainder keeps the number below 24, among the fixed names. Numbering runs on across
        // folders instead of restarting.
        plan.items.push_back(Archive(number++ % 24, bytes));
        total += bytes.size();
    }
    // Stores the last folder, which the loop leaves open; with no foreign files there is none.
    if (!plan.items.empty()) seeds.push_back({"foreign-" + std::to_string(++part), plan});
    return seeds;
}

// Layout seeds: the repeat byte, then a description (folder_input.h).
Bytes LayoutSeed(std::uint8_t repeat, ArchiveFlag flag,
                 const std::vector<EntryDescription>& entries) {
    // Braces make a vector holding this one byte; parentheses would make one of repeat zero bytes.
    Bytes out{repeat};
    const Bytes description = DescribeArchive(flag, entries);
    out.insert(out.end(), description.begin(), description.end());
    return out;
}

// High byte first: 5000 is 0x1388 and becomes 13 88.
Bytes Big16(std::uint16_t value) {
    return {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

std::vector<std::pair<std::string, Bytes>> LayoutSeeds() {
    const EntryDescription longName = Literal(std::string(99, 'L'));
    const Bytes farOffset = {0x00, 0x00, 0x00, 0x10, 0x00, 0x08};  // into the header
    // The repeat byte counts copies beyond the first: 63 with 11 entries gives 64 * 11 = 704.
    return {
        // 704 entries, most with names of 99 bytes: a 74 KB directory.
        {"long-directory",
         LayoutSeed(63, ArchiveFlag::None,
                    {longName, longName, longName, longName, longName, longName, longName, longName,
                     longName, longName, Literal("c.txt", DataKind::Compressed, 70000)})},
        // Data far apart, and data that spans more than one read.
        {"far-data",
         LayoutSeed(3, ArchiveFlag::None,
                    {Entry(0, DataKind::FilledOfLength, 0, Big16(5000)),
                     Entry(2, DataKind::CompressedOfLength, 0, {0x00, 0x01, 0x2C, 0x23, 0x28}),
                     Entry(3), Entry(4, DataKind::FilledOfLength, 0, Big16(65535))})},
        {"mixed-probes",
         LayoutSeed(20, ArchiveFlag::None,
                    {Entry(0), Entry(1, DataKind::Compressed, 12), Entry(2, DataKind::ZeroOffset),
                     Entry(3, DataKind::Empty), Entry(4, DataKind::PastTheEnd),
                     Entry(5, DataKind::NegativeSize), Entry(6, DataKind::SignatureByte),
                     Entry(7, DataKind::SignatureAndSize),
                     Entry(8, DataKind::OffsetAndSize, 0, farOffset)})},
        {"cut-in-half",
         LayoutSeed(40, ArchiveFlag::CutInHalf,
                    {Literal(std::string(80, 'h')), Entry(1, DataKind::Compressed, 5)})},
        {"last-byte-cut", LayoutSeed(10, ArchiveFlag::LastByteCut,
                                     {Entry(0), Entry(1, DataKind::SignatureAndSize)})},
        {"count-one-too-many", LayoutSeed(50, ArchiveFlag::CountOneTooMany, {Entry(0), Entry(9)})},
    };
}

}  // namespace

std::map<std::string, Bytes> GeneratedSeeds(const fs::path& corpus) {
    std::map<std::string, Bytes> seeds;
    // The vector is a temporary that lives until the loop ends, so its bytes can be moved out. A
    // repeated name would replace the earlier seed in the map, so names must be unique within a
    // group.
    for (auto& [name, bytes] : ReaderSeeds()) seeds["big_archive/" + name] = std::move(bytes);
    for (auto& [name, bytes] : LayoutSeeds()) seeds["big_layout/layout-" + name] = std::move(bytes);
    for (const auto& [name, plan] : RunSeeds(corpus / "big_archive")) {
        seeds["regeneration/folder-" + name] = EncodeFolder(plan);
    }
    return seeds;
}

}  // namespace zelvor
