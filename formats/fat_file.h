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

namespace zelvor {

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

// The fat at `path`, opened through `files`, its head (everything up to the
// first record, and the size that the record count gives) checked before the
// records are read, so a file that is no fat is never read whole. Throws
// FormatError "Cannot open file: %s" when it cannot be opened (a directory or
// other special file included), "<path> is not a fat file: <why>" when it is
// no fat. The records are read a chunk at a time: the file's bytes are never
// held whole beside them.
FatFile ReadFat(const char* path, FileSystem& files = FileSystem::Default());

// The fat at a path read a chunk of records at a time, each record checked as
// ReadFat checks it, so that nothing but a chunk is held however large it is.
class FatReader {
  public:
    static constexpr std::size_t kRecordsPerChunk = 4096;

    // Opens `path` through `files` and checks its head as ReadFat does (and
    // with its texts); the records are not looked at yet.
    explicit FatReader(const char* path, FileSystem& files = FileSystem::Default());

    // The slots of the fat (its records left empty).
    const FatFile& head() const { return head_; }
    std::uint64_t size() const { return size_; }
    std::uint32_t recordCount() const { return count_; }

    // The next records in file order, at most kRecordsPerChunk; empty once all
    // have been read, after the end marker has been checked. Throws FormatError
    // with the texts of ReadFat when a record or the end marker is wrong, or
    // when the file ends while it is being read.
    std::span<const FatRecord> Next();

  private:
    std::string path_;
    std::unique_ptr<InputFile> file_;
    FatFile head_;
    std::uint64_t size_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t read_ = 0;  // records handed out so far
    bool ended_ = false;
    std::vector<unsigned char> bytes_;
    std::vector<FatRecord> chunk_;
};

}  // namespace zelvor
