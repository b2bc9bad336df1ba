// What a run did, counted as it went, and the summary printed at its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/regeneration.h"

struct RunTally {
    std::uint64_t archivesRead = 0;
    std::uint64_t archivesRefused = 0;         // not valid, not readable, name too long
    std::vector<std::string> archivesLeftOut;  // the matches after the 99th archive
    std::uint64_t duplicates = 0;              // entries refused as already in the fat
    std::uint64_t unsupported = 0;             // entries refused for their type
    std::uint64_t entriesSkipped = 0;          // entries left out by a Cancel
    std::optional<std::uint64_t> records;      // the table's records, once complete
};

// The summary's lines, each of the form "Summary: text" and ending in a line
// feed. Names are shown printable.
std::string SummaryText(const RunTally& tally, RunOutcome outcome);
