// A bad sector under one byte of one file, simulated for the lifetime of the
// object (InputFile::SimulateBadByteForTesting) and ended whatever the outcome.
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
