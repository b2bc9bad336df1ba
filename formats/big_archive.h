// Reader of a big archive: the 16-byte header, the directory that follows it
// and the first bytes of every entry's data (enough to tell whether the data is
// RefPack-compressed and how large it is once unpacked). The file is opened,
// read and closed within the constructor; nothing is written or unpacked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "formats/file_system.h"

namespace zelvor {

// One directory entry as read.
struct BigEntry {
    std::int32_t offset = 0;         // absolute file offset of the entry's data
    std::int32_t size = 0;           // size of the data as stored
    char name[100] = {};             // the name and its NUL, so at most 99 name bytes
    std::uint8_t compressed = 0;     // 1 when the data begins with 0x10 0xFB
    std::uint32_t unpackedSize = 0;  // see the compression probe in big_archive.cpp
};

// The entries of an archive, in directory order, held about as compactly as
// the directory holds them: four numbers an entry, and the names back to back.
// Storage grows with the entries read, never by the count a header claims: a
// directory that says five million entries and ends after ten costs ten.
class BigEntryList {
  public:
    BigEntryList();
    ~BigEntryList();
    BigEntryList(BigEntryList&&) noexcept;
    BigEntryList& operator=(BigEntryList&&) noexcept;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Entry `j` (below size()) as read.
    BigEntry operator[](std::size_t j) const;
    // The name of entry `j`, without its NUL.
    std::string_view NameOf(std::size_t j) const;

    // Appends `entries`, their names up to the NUL.
    void Append(std::span<const BigEntry> entries);

  private:
    struct Chunk;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t size_ = 0;
};

// The 16 header bytes of an archive, in file order.
struct BigHeader {
    char magic[4] = {};
    std::uint32_t archiveSize = 0;  // as stored (little-endian), not used
    std::int32_t entryCount = 0;
    std::uint32_t headerSize = 0;  // not used: the directory always starts at 16
};

// The directory of an archive read a batch of entries at a time, so that what
// is held does not grow with the entries: the file stays open until it is
// destroyed. The entries come in directory order, each batch checked as it is
// read; an archive refused at its last entry has given all the batches before.
class BigDirectory : public BigHeader {
  public:
    static constexpr std::size_t kEntriesPerBatch = 1024;
    // Whether the first bytes of the entries' data are read (compressed and
    // unpackedSize); without them, both are 0 and no data is read.
    enum class Probes { Read, Skipped };

    // Opens the archive at `path` through `files` and reads its header. Throws
    // FormatError as BigArchive does for the file, the header and an entry
    // count the file cannot hold.
    explicit BigDirectory(const char* path, FileSystem& files = FileSystem::Default(),
                          Probes probes = Probes::Read);
    ~BigDirectory();
    BigDirectory(const BigDirectory&) = delete;
    BigDirectory& operator=(const BigDirectory&) = delete;

    // The next entries (at most kEntriesPerBatch), valid until the next call;
    // empty once all have been read. Throws FormatError as BigArchive does for
    // an entry or its probe bytes.
    std::span<const BigEntry> Next();
    // The index of the first entry of the batch that Next gave last.
    std::size_t first() const { return first_; }
    // Starts again at the first entry, in the same open file.
    void Rewind(Probes probes);

  private:
    struct Reading;
    std::unique_ptr<Reading> reading_;
    std::size_t first_ = 0;
};

class BigArchive : public BigHeader {
  public:
    // Reads the archive at `path`. Throws FormatError with "Cannot open file: %s",
    // "Not a valid big file: %s" (also where the file ends too early) or "Cannot
    // read file: %s (REASON)" when a read of the header, the directory or the
    // probe bytes fails; std::bad_alloc when the entries read do not fit in memory.
    // The file is opened through `files`.
    explicit BigArchive(const char* path, FileSystem& files = FileSystem::Default());
    BigArchive(const BigArchive&) = delete;
    BigArchive& operator=(const BigArchive&) = delete;

    BigEntryList entries;  // entryCount entries when entryCount > 0, else none
};

}  // namespace zelvor
