// How the whole-run fuzz target turns its input into a folder of archives, and
// back (the seed generator writes inputs in the same form).
//
// Input: one options byte, then items until the input ends. Options: bits 0-1
// say what stands as "fifa.fat" before the run (nothing, a file, a directory,
// a FIFO), bits 2-7 are the answers to the first six duplicate questions (a set
// bit answers Cancel). Each item: one byte (kind in bits 0-2, name number in
// bits 3-7), a 16-bit little-endian length and that many content bytes (fewer
// when the input ends first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace zelvor {

enum class ItemKind : std::uint8_t {
    RawFile = 0,         // the content as it is
    BigfFile = 1,        // "BIGF" followed by the content
    BuiltArchive = 2,    // an archive built from entry descriptions in the content
    Directory = 3,       // a directory; the content is not used
    Fifo = 4,            // a FIFO (a directory where there are none)
    DanglingLink = 5,    // a symbolic link to nothing (skipped where there are none)
    LinkToPrevious = 6,  // a symbolic link to the item before (skipped where there are none)
    OddlyNamedFile = 7,  // a file named by its first bytes, with any byte values
};

enum class OldFat : std::uint8_t { None = 0, File = 1, Directory = 2, Fifo = 3 };

struct FolderItem {
    ItemKind kind = ItemKind::RawFile;
    std::uint8_t nameNumber = 0;  // 0 to 31
    Bytes content;
};

struct FolderPlan {
    OldFat oldFat = OldFat::None;
    std::uint8_t cancelAnswers = 0;  // bit k: answer Cancel to question k (k < 6)
    std::vector<FolderItem> items;
};

constexpr std::size_t kMaxItems = 160;
constexpr char kOldFatContent[] = "the previous fat";

FolderPlan DecodeFolder(const std::uint8_t* data, std::size_t size);
Bytes EncodeFolder(const FolderPlan& plan);

// What was made in the current directory for one item.
struct PlacedItem {
    enum class Type { Regular, CannotOpen } type = Type::Regular;
    std::string name;
    Bytes bytes;  // of a regular file (also when reached through a link)
};

// Makes the items (and the old "fifa.fat") in the current directory, which must
// be empty. Items whose name is taken or cannot be made are left out.
std::vector<PlacedItem> PlaceFolder(const FolderPlan& plan);

// How an entry of a BuiltArchive description stores its data: one byte, taken
// modulo 16 (11 to 15 all mean MorePlainData). Some kinds take numbers from
// the description's next bytes (big-endian), as said.
enum class DataKind : std::uint8_t {
    PlainData = 0,           // "plain data"
    Compressed = 1,          // RefPack signature; 3 bytes: the unpacked size
    ZeroOffset = 2,          // offset 0, size 10: not probed
    Empty = 3,               // no data
    PastTheEnd = 4,          // offset far past the end of the file
    NegativeSize = 5,        // size -5: not probed
    SignatureByte = 6,       // the signature's first byte only
    SignatureAndSize = 7,    // signature and unpacked size, nothing else
    FilledOfLength = 8,      // 2 bytes: how many bytes of data
    CompressedOfLength = 9,  // 3 bytes: the unpacked size; 2 bytes: the stored size
    OffsetAndSize = 10,      // 4 bytes: the offset; 2 bytes: the size (no data)
    MorePlainData = 11,      // "more plain data"
};

// The bits of a BuiltArchive description's flags byte: what is done to the
// archive once it is built.
enum class ArchiveFlag : std::uint8_t {
    None = 0,
    Footer = 1,           // bytes after the data
    HeaderSizeZero = 2,   // the header's header-size field is 0
    CountOneTooMany = 4,  // the entry count is one more than there are entries
    NegativeCount = 8,    // the entry count is negated
    LastByteCut = 16,     // the file loses its last byte
    CutInHalf = 32,       // the file loses half of what follows the header
};

// The archive that a BuiltArchive item describes: a flags byte (ArchiveFlag
// bits), then entries (a name selector, a DataKind and the bytes these call
// for), taken `repeat` times over, at most 1000 entries.
Bytes BuildDescribedArchive(const Bytes& description, unsigned repeat = 1);

// Entry descriptions of a BuiltArchive item, for the seed generator.
struct EntryDescription {
    std::uint8_t nameSelector;  // below 0x80: a name from the table; else a literal name follows
    DataKind dataKind;
    std::string literalName;     // used when nameSelector >= 0x80
    std::uint32_t unpackedSize;  // for DataKind::Compressed
    Bytes extra = {};            // the numbers that FilledOfLength to OffsetAndSize take
};
Bytes DescribeArchive(ArchiveFlag flag, const std::vector<EntryDescription>& entries);

}  // namespace zelvor
