// The report of a game folder as one self-contained HTML page: the archives in
// the order a run reads them, the conflict matrix of which archive loses how
// many names to which, each archive's names served and lost and its entries
// without a supported type, and the state of fifa.fat. No script, no outside
// resource; every name is text (html_text.h), and long lists are cut with a
// count, so that the page stays a few MB whatever the folder holds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelvor {

// How many names a list shows before its count of the others.
inline constexpr std::size_t kPairNamesShown = 200;      // the names one archive loses to another
inline constexpr std::size_t kPageNamesShown = 20000;    // those of all pairs on one page
inline constexpr std::size_t kExtensionsShown = 20;      // extensions of one archive
inline constexpr std::size_t kExtensionNamesShown = 10;  // names of one extension

struct ReportExtension {
    std::uint64_t count = 0;
    std::vector<std::string> first;  // the first kExtensionNamesShown names
};

struct ReportArchive {
    std::string name;      // as the run opened it
    std::string slotName;  // as its slot in the fat holds it (Windows-1252)
    std::uint32_t entries = 0;
    std::optional<std::uint64_t> size;  // of the file, in bytes, when the system tells it
    std::uint64_t served = 0;           // records the fat takes from it
    std::uint64_t lost = 0;             // entries refused: an archive read before serves the name
    std::uint64_t unsupported = 0;      // entries without a supported type
    std::map<std::string, ReportExtension> byExtension;  // of those; "" for none
    // A Cancel at a duplicate: the entry and the number of entries left out after it.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> cutShort;
};

// A match the run does not read.
struct ReportRefusal {
    std::string name;
    std::string reason;  // the warning the run shows
    std::string why;     // what the reader found wrong, and where; empty: nothing more
};

// The names that the archive in slot `loser` loses to the one in slot `winner`.
struct ReportPair {
    int loser = 0;
    int winner = 0;
    std::uint64_t count = 0;
    std::vector<std::string> first;  // the first kPairNamesShown, in the order refused
};

struct ReportFatState {
    std::string state;  // "up-to-date", "stale", "nothing-read", "missing" or "damaged"
    std::vector<std::string> lines;  // what check tells, or why the fat cannot be read
};

struct GameReport {
    std::string folder;                   // the folder read, as the system names it
    std::vector<ReportArchive> archives;  // archive k takes slot k
    std::vector<ReportRefusal> refused;   // in the order of the search
    std::vector<std::string> leftOut;     // matches after the 99th archive
    std::vector<ReportPair> pairs;        // by loser, then winner
    bool writesFat = false;
    std::uint64_t records = 0;
    ReportFatState fat;
};

std::string HtmlReport(const GameReport& report);

}  // namespace zelvor
