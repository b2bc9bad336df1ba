/*
 * Turns fuzz input bytes into real directory entries, and plans back into bytes. DecodeFolder
 * splits the input into a plan, and PlaceFolder makes the plan's items on disk and returns a
 * record of what was made, from which the caller can work out the expected run. An item that
 * describes an archive goes through BuildDescribedArchive, which reads its entries from the same
 * bytes that DescribeArchive writes. EncodeFolder and DecodeFolder share one layout, as do
 * DescribeArchive and BuildDescribedArchive, so a change to one side must be made in the other.
 * Short input is accepted throughout: missing bytes count as zero or shorten a field.
 */
#include "fuzz/folder_input.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "tests/support/big_builder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zelvor {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

namespace {

// Archive names by number; 24 to 31 make a new name each time ("k1.big", ...),
// so an input can hold more archives than a fat takes.
constexpr std::array<std::string_view, 24> kArchiveNames{
    "a.big"sv,
    "B.big"sv,
    "c.BIG"sv,
    "d.Big"sv,
    "e.big"sv,
    "f.big"sv,
    "%s%n%x.big"sv,
    "\xE9\xFF.big"sv,
    ".big"sv,
    "x.big.big"sv,
    "abcdefghijk.big"sv /* 15 bytes */,
    "abcdefghijkl.big"sv /* 16 bytes */,
    "A.big"sv,
    "long name of an archive.big"sv,
    "fifa.fat.big"sv,
    "z.big"sv,
    "big"sv,
    "notes.txt"sv,
    "y.bigx"sv,
    " .big"sv,
    "\x01.big"sv,
    "q r.big"sv,
    "\"q\".big"sv,
    "nul.big"sv,
};

// Entry names for built archives: every type code, names without a type code,
// a pair with equal hash and bucket (aB.txt, b!.txt), format directives and
// bytes above 0x7F.
constexpr std::array<std::string_view, 28> kEntryNames{
    "a.fsh"sv,
    "A.FSH"sv,
    "b.txt"sv,
    "c.o"sv,
    "data/x.big"sv,
    "y.jdi"sv,
    "z.ini"sv,
    "q.tvb"sv,
    "r.irr"sv,
    "s.loc"sv,
    "t.cs"sv,
    "u.shd"sv,
    "v.dat"sv,
    "w.hud"sv,
    "f.ttf"sv,
    "g.bin"sv,
    "h.skn"sv,
    "i.ebo"sv,
    "readme"sv,
    "file."sv,
    ".txt"sv,
    "aB.txt"sv,
    "b!.txt"sv,
    "%s%n.txt"sv,
    "\xE9\xFF.loc"sv,
    "x.fshx"sv,
    ""sv,
    "a/very/long/path/of/folders/within/the/archive/that/goes/on/and/on/for/a/while.dat"sv,
};

// Zero bytes and path separators become underscores, so that a file name stays whole when passed
// as a C string and names something directly in the current directory. The range may run past the
// end of the bytes; the name is then shorter.
std::string SafeNameBytes(const Bytes& bytes, std::size_t from, std::size_t count) {
    std::string name;
    for (std::size_t i = from; i < from + count && i < bytes.size(); ++i) {
        char c = static_cast<char>(bytes[i]);
        if (c == '\0' || c == '/' || c == '\\') c = '_';
        name.push_back(c);
    }
    return name;
}

// A number of `width` bytes, big-endian, from `content` at `at` (fewer when the
// content ends).
std::uint32_t TakeNumber(const Bytes& content, std::size_t& at, int width) {
    std::uint32_t value = 0;
    // Only bytes that are there get shifted in: a width of 3 with 12 34 left gives 0x1234, not
    // 0x123400, and no bytes left gives 0. The position moves on for the caller.
    for (int k = 0; k < width && at < content.size(); ++k) value = value << 8 | content[at++];
    return value;
}

// The result is always a named enumerator, so the switch in BuildDescribedArchive has a case for
// it: 0x1A gives 10 (OffsetAndSize), 0x1D gives 13 and so MorePlainData.
DataKind KindOf(std::uint8_t kindByte) {
    const auto kind = static_cast<std::uint8_t>(kindByte % 16);
    return kind < static_cast<std::uint8_t>(DataKind::MorePlainData) ? static_cast<DataKind>(kind)
                                                                     : DataKind::MorePlainData;
}

bool Taken(const std::string& name) {
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as taken. The file system
    // decides whether names that differ only in case are the same.
    return fs::exists(fs::symlink_status(name, error)) || name.empty();
}

}  // namespace

Bytes BuildDescribedArchive(const Bytes& content, unsigned repeat) {
    constexpr std::int32_t kMaxEntries = 1000;
    BigBuilder builder;
    const std::uint8_t flags = content.empty() ? 0 : content[0];
    std::int32_t count = 0;
    for (unsigned pass = 0; pass < repeat; ++pass) {
        // Each pass starts again after the flags byte, while the entry count runs on, so the limit
        // holds for all passes together.
        std::size_t at = 1;
        while (at < content.size() && count < kMaxEntries) {
            const std::uint8_t selector = content[at++];
            // A selector that is the last byte gets kind 0, PlainData.
            const std::uint8_t kindByte = at < content.size() ? content[at++] : 0;
            std::string name;
            if (selector < 0x80) {
                // With 28 names in the table, selector 30 gives number 2, "b.txt".
                name = std::string(kEntryNames[selector % kEntryNames.size()]);
            } else {
                // The length is 0 to 99: selector 0x85 gives 5, and 0xFF gives 127 % 100 = 27.
                const std::size_t length = (selector & 0x7Fu) % 100;
                name = SafeNameBytes(content, at, length);
                // This may step past the end of the content; TakeNumber and the loop condition
                // compare with "less than", so the entry then gets zeros for its numbers and the
                // pass ends.
                at += length;
            }
            switch (KindOf(kindByte)) {
                case DataKind::PlainData:
                    builder.Add(name, ToBytes("plain data"));
                    break;
                case DataKind::Compressed:
                    builder.Add(name, CompressedData(TakeNumber(content, at, 3)));
                    break;
                case DataKind::ZeroOffset:
                    builder.AddRaw(name, 0, 10);
                    break;
                case DataKind::Empty:
                    builder.Add(name, Bytes{});
                    break;
                case DataKind::PastTheEnd:
                    // The sum of offset and size, 0x7FFFFFFC, still fits a signed 32-bit number.
                    builder.AddRaw(name, 0x7FFFFFF0, 12);
                    break;
                case DataKind::NegativeSize:
                    builder.AddRaw(name, 16, -5);
                    break;
                case DataKind::SignatureByte:
                    builder.Add(name, ToBytes("\x10"));
                    break;
                case DataKind::SignatureAndSize:
                    builder.Add(name, ToBytes("\x10\xFB\x00\x01\x00"));
                    break;
                case DataKind::FilledOfLength:
                    builder.Add(name, Bytes(TakeNumber(content, at, 2), 'p'));
                    break;
                case DataKind::CompressedOfLength: {
                    // Read in a statement of its own because C++ does not fix the order in which
                    // arguments are evaluated, and both calls move the position.
                    const std::uint32_t unpacked = TakeNumber(content, at, 3);
                    builder.Add(name, CompressedData(unpacked, TakeNumber(content, at, 2)));
                    break;
                }
                case DataKind::OffsetAndSize: {
                    // Taken before the size for the same reason. The cast lets the input give
                    // negative offsets: FF FF FF F0 becomes -16.
                    const auto offset = static_cast<std::int32_t>(TakeNumber(content, at, 4));
                    builder.AddRaw(name, offset,
                                   static_cast<std::int32_t>(TakeNumber(content, at, 2)));
                    break;
                }
                case DataKind::MorePlainData:
                    builder.Add(name, ToBytes("more plain data"));
                    break;
            }
            ++count;
        }
    }
    // The bits are tested one by one and can be combined: 0x11 asks for both a footer and the loss
    // of the last byte.
    const auto has = [flags](ArchiveFlag flag) {
        return (flags & static_cast<unsigned>(flag)) != 0;
    };
    if (has(ArchiveFlag::Footer)) builder.Footer(ToBytes("L255 footer"));
    if (has(ArchiveFlag::HeaderSizeZero)) builder.HeaderSize(0);
    if (has(ArchiveFlag::CountOneTooMany)) builder.EntryCount(count + 1);
    if (has(ArchiveFlag::NegativeCount)) builder.EntryCount(-count);
    Bytes bytes = builder.Build();
    // The cuts leave the first 16 bytes whole and come one after the other: with both flags, 117
    // bytes become 116 and then 16 + 100 / 2 = 66.
    if (has(ArchiveFlag::LastByteCut) && bytes.size() > 16) bytes.resize(bytes.size() - 1);
    if (has(ArchiveFlag::CutInHalf) && bytes.size() > 16) {
        bytes.resize(16 + (bytes.size() - 16) / 2);
    }
    return bytes;
}

FolderPlan DecodeFolder(const std::uint8_t* data, std::size_t size) {
    FolderPlan plan;
    if (size == 0) return plan;
    // For 0x0D, the low bits give 1 (File) and the rest gives 3, which is Cancel for questions 0
    // and 1.
    plan.oldFat = static_cast<OldFat>(data[0] & 3u);
    plan.cancelAnswers = static_cast<std::uint8_t>(data[0] >> 2);
    std::size_t at = 1;
    while (at < size && plan.items.size() < kMaxItems) {
        FolderItem item;
        // Three bits cover exactly the eight kinds, so the cast needs no check. 0x32 is kind 2
        // (BuiltArchive) with name number 6.
        item.kind = static_cast<ItemKind>(data[at] & 7u);
        item.nameNumber = static_cast<std::uint8_t>(data[at] >> 3);
        ++at;
        std::size_t length = 0;
        if (at < size) length = data[at++];
        if (at < size) length |= std::size_t{data[at++]} << 8;
        // The position is never beyond the size here, so the subtraction cannot wrap. Each item
        // uses up at least its first byte, so the loop ends.
        length = std::min(length, size - at);
        item.content.assign(data + at, data + at + length);
        at += length;
        plan.items.push_back(std::move(item));
    }
    return plan;
}

// DecodeFolder gives the same plan back only when the values fit their fields: name numbers below
// 32, answers below 64, content below 65536 bytes and no more than kMaxItems items.
Bytes EncodeFolder(const FolderPlan& plan) {
    Bytes out;
    out.push_back(static_cast<unsigned char>(static_cast<unsigned>(plan.oldFat) |
                                             (unsigned{plan.cancelAnswers} << 2)));
    for (const FolderItem& item : plan.items) {
        out.push_back(static_cast<unsigned char>(static_cast<unsigned>(item.kind) |
                                                 (unsigned{item.nameNumber} << 3)));
        // Low byte first: 300 bytes of content are written as 2C 01.
        out.push_back(static_cast<unsigned char>(item.content.size()));
        out.push_back(static_cast<unsigned char>(item.content.size() >> 8));
        out.insert(out.end(), item.content.begin(), item.content.end());
    }
    return out;
}

Bytes DescribeArchive(ArchiveFlag flag, const std::vector<EntryDescription>& entries) {
    Bytes out{static_cast<unsigned char>(flag)};
    for (const EntryDescription& e : entries) {
        out.push_back(e.nameSelector);
        out.push_back(static_cast<unsigned char>(e.dataKind));
        // No length is written apart from the selector, so the name must have (nameSelector &
        // 0x7F) % 100 bytes, such as 0x87 for "abc.loc". With another length, everything after it
        // would be read out of step.
        if (e.nameSelector >= 0x80)
            out.insert(out.end(), e.literalName.begin(), e.literalName.end());
        if (e.dataKind == DataKind::Compressed) {
            out.push_back(static_cast<unsigned char>(e.unpackedSize >> 16));
            out.push_back(static_cast<unsigned char>(e.unpackedSize >> 8));
            out.push_back(static_cast<unsigned char>(e.unpackedSize));
        }
        // Added for every kind, so it must be empty for kinds that take no further numbers; the
        // reader would take the bytes for the next entry.
        out.insert(out.end(), e.extra.begin(), e.extra.end());
    }
    return out;
}

std::vector<PlacedItem> PlaceFolder(const FolderPlan& plan) {
    switch (plan.oldFat) {
        case OldFat::None:
            break;
        case OldFat::File:
            WriteBytes("fifa.fat", ToBytes(kOldFatContent));
            break;
        case OldFat::Directory:
            fs::create_directory("fifa.fat");
            break;
        case OldFat::Fifo:
#ifndef _WIN32
            ::mkfifo("fifa.fat", 0644);
#endif
            break;
    }

    std::vector<PlacedItem> placed;
    int counter = 0;
    for (const FolderItem& item : plan.items) {
        PlacedItem out;
        Bytes content = item.content;
        if (item.kind == ItemKind::OddlyNamedFile) {
            // The first byte picks 0 to 23 name bytes, so with ".big" the name has 4 to 27 bytes,
            // on both sides of the 15 that a slot holds.
            const std::size_t length = content.empty() ? 0 : content[0] % 24u;
            out.name = SafeNameBytes(content, 1, length) + ".big";
            // Takes off the length byte and the name bytes, leaving the rest as the file's data.
            // The minimum covers content shorter than its first byte says, and empty content.
            content.erase(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                 content.size(), length + 1)));
        } else if (item.nameNumber < kArchiveNames.size()) {
            out.name = std::string(kArchiveNames[item.nameNumber]);
        } else {
            out.name = "k" + std::to_string(++counter) + ".big";
        }
        // Comes before anything is made: writing to a taken name could replace an earlier item, or
        // reach one through a link, and its record in the list would no longer be true.
        if (Taken(out.name)) continue;

        std::error_code error;
        // Stays false where the platform has no symbolic links made below, so such items are left
        // out.
        bool made = false;
        switch (item.kind) {
            case ItemKind::RawFile:
            case ItemKind::OddlyNamedFile:
                out.bytes = content;
                made = WriteBytes(out.name, out.bytes);
                break;
            case ItemKind::BigfFile:
                out.bytes = ToBytes("BIGF");
                out.bytes.insert(out.bytes.end(), content.begin(), content.end());
                made = WriteBytes(out.name, out.bytes);
                break;
            case ItemKind::BuiltArchive:
                out.bytes = BuildDescribedArchive(content);
                made = WriteBytes(out.name, out.bytes);
                break;
            case ItemKind::Directory:
                out.type = PlacedItem::Type::CannotOpen;
                made = fs::create_directory(out.name, error);
                break;
            case ItemKind::Fifo:
                out.type = PlacedItem::Type::CannotOpen;
#ifdef _WIN32
                made = fs::create_directory(out.name, error);
#else
                made = ::mkfifo(out.name.c_str(), 0644) == 0;
#endif
                break;
            case ItemKind::DanglingLink:
                out.type = PlacedItem::Type::CannotOpen;
#ifndef _WIN32
                made = ::symlink("nothing-here", out.name.c_str()) == 0;
#endif
                break;
            case ItemKind::LinkToPrevious:
#ifndef _WIN32
                // The previous item is the last one really made, not the last in the plan. With
                // none yet, the link dangles.
                if (placed.empty()) {
                    out.type = PlacedItem::Type::CannotOpen;
                    made = ::symlink("nothing-here", out.name.c_str()) == 0;
                } else {
                    // Type and bytes are copied along, so a link to a link still carries the first
                    // file's bytes, and a link to a directory still cannot be opened.
                    out.type = placed.back().type;
                    out.bytes = placed.back().bytes;
                    made = ::symlink(placed.back().name.c_str(), out.name.c_str()) == 0;
                }
#endif
                break;
        }
        if (made) {
            placed.push_back(std::move(out));
        } else {
            // Clears away what a failed write may have left, so that the folder matches the
            // returned list. With the error code given, a missing file does not throw.
            fs::remove(out.name, error);
        }
    }
    return placed;
}

}  // namespace zelvor
