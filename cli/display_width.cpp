/*
 * Measures text in terminal columns and cuts it to a given number of them. Both public functions
 * walk the text from its first byte in units from UnitAt, moving on by the unit's bytes and adding
 * its columns, so they agree on where a character or an escape ends.
 */
#include "cli/display_width.h"

#include <algorithm>
#include <iterator>

#include "run/utf8.h"

namespace zelvor {

namespace {

struct CodePointRange {
    char32_t low;
    char32_t high;
};

#include "cli/display_width_ranges.inc"

// The table must be sorted and free of overlaps: the search finds the first range that starts
// after `point`, so the range before it is the one candidate.
template <std::size_t N>
bool InTable(const CodePointRange (&table)[N], char32_t point) {
    const auto* after =
        std::upper_bound(std::begin(table), std::end(table), point,
                         [](char32_t p, const CodePointRange& r) { return p < r.low; });
    return after != std::begin(table) && point <= std::prev(after)->high;
}

std::size_t WidthOf(char32_t point) {
    if (InTable(kZeroWidth, point)) return 0;
    if (InTable(kWide, point)) return 2;
    return 1;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The bytes and the columns of what starts at `at`: an escape of a byte, a
// character, or a byte outside valid UTF-8.
struct Unit {
    std::size_t length;
    std::size_t width;
};

Unit UnitAt(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) == "\\x" && at + 3 < text.size() && IsHexDigit(text[at + 2]) &&
        IsHexDigit(text[at + 3])) {
        return {4, 4};
    }
    char32_t point = 0;
    const std::size_t length = Utf8SequenceAt(text, at, point);
    if (length <= 1) return {1, 1};  // ASCII, or a byte outside valid UTF-8
    return {length, WidthOf(point)};
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Unit unit = UnitAt(text, at);
        width += unit.width;
        at += unit.length;
    }
    return width;
}

std::string_view FitToColumns(std::string_view text, std::size_t columns) {
    std::size_t width = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const Unit unit = UnitAt(text, at);
        // A unit of width 0 passes even when the columns are used up, so combining marks still
        // follow their character.
        if (width + unit.width > columns) break;
        width += unit.width;
        at += unit.length;
    }
    return text.substr(0, at);
}

}  // namespace zelvor
