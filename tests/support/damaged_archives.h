// Damaged and unusual archives, each with what becomes of it: the one table
// behind the reader's tests, the tests of whole runs and the fuzz seeds.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/big_builder.h"

namespace zelvor {

struct DamagedArchive {
    const char* label;  // a name for tests and seed files ("HugeEntryCount")
    Bytes bytes;
    bool refused;      // true: refused as "Not a valid big file"; false: read
    unsigned records;  // the fat records it gives when read
    // When refused: why and where, as the reader's detail tells it, and the
    // byte and the entry (-1: none) it names.
    std::string why = {};
    long long offset = -1;
    long long entry = -1;
};

const std::vector<DamagedArchive>& DamagedArchives();

// A sound archive of two entries, "one.fsh" and "two.fsh", that the table cuts
// short in several places.
Bytes TwoEntries();

// The label in lower case with words joined by '-' ("huge-entry-count").
std::string SeedName(const DamagedArchive& archive);

// Test names and failure reports show an archive of the table by its label.
void PrintTo(const DamagedArchive& archive, std::ostream* os);

}  // namespace zelvor
