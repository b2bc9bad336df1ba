// What the tests read back from a report page, in the file zelvor-cli wrote or
// in the DOM a browser made of it (which serializes the page's elements alike),
// and the hostile folder both look at.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zelvor {

// The number in the matrix cell of `loser`'s row and `winner`'s column; nothing
// when the cell is empty or missing.
std::optional<std::string> MatrixCell(const std::string& page, int loser, int winner);

// The names listed for the pair, as the page holds them (HTML text).
std::vector<std::string> PairNames(const std::string& page, int loser, int winner);
// The "and N more" of the pair's list; empty when there is none.
std::string PairMore(const std::string& page, int loser, int winner);

struct ArchiveCounts {
    std::string served, lost, unsupported;
};
// The counts in the summary of the archive in `slot`.
std::optional<ArchiveCounts> CountsOf(const std::string& page, int slot);

// The class of the state paragraph of the fifa.fat section ("up-to-date",
// "stale", ...).
std::string FatStateOf(const std::string& page);

// The names of the elements and attributes of the page's tags.
struct Markup {
    std::vector<std::string> elements, attributes;
};
Markup MarkupOf(const std::string& page);

// A folder whose names are hostile: markup, quotes, scripts that would change
// the title or add an element, control bytes and bytes that are not UTF-8.
// Slot 0 is "\x1b[2J.big", slot 1 "<i>\"&'.big", which loses to slot 0 every
// name of kHostileEntries.
void PutHostileFolder(const ScopedTempDir& dir);
extern const std::vector<std::string> kHostileEntries;
// How each of kHostileEntries shows on the page, in order.
extern const std::vector<std::string> kHostileEntriesShown;

}  // namespace zelvor
