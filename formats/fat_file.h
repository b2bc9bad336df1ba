// Reader of an existing fat file. It takes only a file laid out exactly as
// FatTable::Write lays it out (fat_table.h) and refuses any other, saying what
// is wrong with it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fat_table.h"
#include "formats/file_system.h"

struct FatFile {
    std::array<unsigned char, FatLayout::kSlotCount * FatLayout::kSlotSize> slots{};
    std::vector<FatRecord> records;  // in file order

    // The name in `slot` (its bytes up to the NUL).
    std::string_view SlotName(int slot) const;
    // Whether `slot` holds the filler that the writer puts in every slot that no
    // archive names.
    bool SlotUnused(int slot) const;
};

// "0x" and eight upper-case hex digits: how the texts about a fat write a key
// or a marker.
std::string Hex32(std::uint32_t value);

// Parses the bytes of a fat. Throws FormatError "<what> is not a fat file: <why>".
FatFile ParseFat(std::span<const unsigned char> bytes, std::string_view what);

// The bytes of the fat at `path`, with its head (everything up to the first
// record, and the size that the record count gives) checked as ParseFat checks
// it; the records are not looked at, so ParseFat can still refuse the bytes.
// Throws FormatError "Cannot open file: %s" when it cannot be opened (a
// directory or other special file included), and the texts of ParseFat with the
// path. The head is checked before the rest is read, so a file that is no fat
// is never read whole. The file is opened through `files`.
std::vector<unsigned char> ReadFatBytes(const char* path,
                                        FileSystem& files = FileSystem::Default());
