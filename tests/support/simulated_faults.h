// Faults of the disk and states of the page cache, simulated for the lifetime
// of the object and ended whatever the outcome: a bad sector under one byte of
// one file (InputFile::SimulateBadByteForTesting), reads that miss the cache
// (InputFile::SimulateCacheMissesForTesting).
#pragma once

#include <cstdint>
#include <string>

#include "formats/input_file.h"

class SimulatedBadByte {
  public:
    SimulatedBadByte(const std::string& path, std::int64_t offset) {
        InputFile::SimulateBadByteForTesting(path, offset);
    }
    ~SimulatedBadByte() { InputFile::SimulateBadByteForTesting("", -1); }
    SimulatedBadByte(const SimulatedBadByte&) = delete;
    SimulatedBadByte& operator=(const SimulatedBadByte&) = delete;
};

class SimulatedCacheMisses {
  public:
    explicit SimulatedCacheMisses(int every) { InputFile::SimulateCacheMissesForTesting(every); }
    ~SimulatedCacheMisses() { InputFile::SimulateCacheMissesForTesting(0); }
    SimulatedCacheMisses(const SimulatedCacheMisses&) = delete;
    SimulatedCacheMisses& operator=(const SimulatedCacheMisses&) = delete;
};
