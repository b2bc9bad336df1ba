/*
 * Keeps the parts of InputFile that need no system call: simulated faults and the read error. The
 * simulations are process-wide and unlocked. NoteOpened copies the bad byte's offset into the
 * file, so files already open keep theirs.
 */
#include "formats/input_file.h"

#include "formats/format_error.h"

namespace {

// The file and the byte that SimulateBadByteForTesting names.
struct BadByte {
    std::string path;
    std::int64_t offset = -1;
};

BadByte& SimulatedBadByte() {
    static BadByte badByte;
    return badByte;
}

// SimulateCacheMissesForTesting's setting and the calls counted since.
struct CacheMisses {
    int every = 0;
    int calls = 0;
};

CacheMisses& SimulatedCacheMisses() {
    static CacheMisses misses;
    return misses;
}

}  // namespace

void InputFile::SimulateBadByteForTesting(const std::string& path, std::int64_t offset) {
    SimulatedBadByte() = BadByte{path, path.empty() ? -1 : offset};
}

void InputFile::NoteOpened(const char* path) {
    path_ = path;
    const BadByte& bad = SimulatedBadByte();
    if (!bad.path.empty() && bad.path == path_) badByte_ = bad.offset;
}

void InputFile::SimulateCacheMissesForTesting(int every) {
    SimulatedCacheMisses() = CacheMisses{every, 0};
}

bool InputFile::SimulatesMiss(std::int64_t at, std::size_t count) const {
    CacheMisses& misses = SimulatedCacheMisses();
    if (misses.every > 0 && ++misses.calls % misses.every == 0) return true;
    // ReadIfCached delivers all its bytes or none, so a read that would be cut short is a miss
    // too.
    std::size_t readable = count;
    return HitsBadByte(at, readable) || readable != count;
}

bool InputFile::HitsBadByte(std::int64_t at, std::size_t& count) const {
    // The default of -1 lies below every offset from 0 on, so it never hits.
    if (badByte_ < at || badByte_ - at >= static_cast<std::int64_t>(count)) return false;
    if (badByte_ == at) return true;
    // With the bad byte at 100, a read of 50 at 80 is cut to 20; the next, at 100, fails.
    count = static_cast<std::size_t>(badByte_ - at);
    return false;
}

void InputFile::FailRead(const std::string& reason) const {
    throw FormatError("Cannot read file: " + path_ + " (" + reason + ")");
}
