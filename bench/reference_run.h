// The unavoidable work of a regeneration, written as plainly and as cheaply as
// it can be, to measure the real run against: for every archive of the current
// folder one read of its directory, the five bytes at the start of every
// entry's data (neighbouring ones fetched together), the keys of every entry,
// the duplicate test, and one write of the table, replacing "fifa.fat" the way
// the run does it (a temporary file, flushed to disk, renamed over the old one).
//
// The duplicate test belongs to that work: without it the table is wrong as
// soon as two names share their keys. The reference does it as fast as it
// can, with no regard for memory: a hash set of the name hashes for each
// bucket, never more than half full, which is told the keys of each archive
// (computed first) a few entries ahead, so that its memory is fetched in the
// meantime. Without the test, the reference gives the floor below which no
// correct run can go.
//
// It trusts the archives: it is meant for the generated folders, whose
// directories are well formed, so it shows no messages and checks nothing
// beyond what keeps it from crashing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelvor {

struct ReferenceDirectoryEntry {
    std::string_view name;  // into ReferenceDirectory::bytes
    std::int32_t offset = 0;
    std::int32_t size = 0;
    std::uint8_t compressed = 0;
    std::uint32_t unpackedSize = 0;
};

struct ReferenceDirectory {
    std::vector<unsigned char> bytes;  // header and directory as read
    std::vector<ReferenceDirectoryEntry> entries;
};

// How the probe bytes are fetched. `OneByOne`: each read in turn, the cheapest
// way when the archives are in the page cache. `AllNamedFirst`: every probe
// read of an archive is first named to the kernel (posix_fadvise WILLNEED),
// then they are read, so that the device has as many requests in flight as it
// takes: the way to go when nothing is cached.
enum class ProbeFetch { OneByOne, AllNamedFirst };

// Reads the directory of the archive at `path` and probes its entries. False
// when the file cannot be opened or is not a big archive.
bool ReadReferenceDirectory(const char* path, ReferenceDirectory& directory,
                            ProbeFetch fetch = ProbeFetch::OneByOne);

enum class DuplicateTest { On, Off };

// Regenerates "fifa.fat" in the current folder. Returns the number of records.
std::size_t RunReferenceRegeneration(DuplicateTest duplicateTest,
                                     ProbeFetch fetch = ProbeFetch::OneByOne);

// Reads every archive of the current folder from its first byte to its last,
// in large pieces; returns the number of bytes read.
std::int64_t ReadArchivesWhole();

}  // namespace zelvor
