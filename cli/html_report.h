// The report of a game folder as one self-contained HTML page. First, in one
// screen: whether fifa.fat is current, the matches refused and why, and the
// conflicts summed up (the archives that keep most names others hold, those
// that lose most of what they hold, with the name under which each would
// win). Then the archives in the order a run reads them, the conflict matrix of
// which archive loses how many names to which, the names of each pair folded,
// and each archive's names served, lost and repeated and its entries without a
// supported type. No script, no outside resource; every name is text
// (html_text.h). All the names listed share one budget in bytes as the page
// holds them, escapes counted, and every list is cut with a count, so that
// the page stays a few MB whatever the folder holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvor {

// The bytes the page gives to the names of all its lists.
inline constexpr std::size_t kPageNameBytes = 1500000;
// How many names a list shows at most before its count of the others.
inline constexpr std::size_t kPairNamesShown = 200;      // the names one archive loses to another
inline constexpr std::size_t kExtensionNamesShown = 10;  // names of one extension
// Extensions of one archive: those counted each (the first met) and those shown.
inline constexpr std::size_t kExtensionsCounted = 64;
inline constexpr std::size_t kExtensionsShown = 20;
// An extension longer than this is no type's: counted with the others.
inline constexpr std::size_t kExtensionLength = 8;
// Refused and left-out matches told each; the others are counted.
inline constexpr std::size_t kMatchesTold = 100;
// Refusals and archives that lose most, told in the summary at the top.
inline constexpr std::size_t kSummaryRows = 5;

// A list of names: how many there are, and the first of them.
struct ReportNames {
    std::uint64_t count = 0;
    std::vector<std::string> first;
};

// The bytes the page holds for `name` as an item of a list.
std::size_t ListedSize(std::string_view name);

// The first names of many lists within one budget of bytes, so that memory
// stays bounded whatever the lists hold: each list keeps at most the first
// `most` names given; once the names kept outgrow twice the budget, every
// list is cut to the same number of names, the most that fit the budget, and
// keeps no more than that from then on.
class NameLists {
  public:
    explicit NameLists(std::size_t budget = kPageNameBytes) : budget_(budget) {}

    // A new empty list of at most `most` names; returns its number.
    std::size_t Add(std::size_t most);
    // A name of list `list`.
    void Put(std::size_t list, std::string_view name);
    ReportNames& operator[](std::size_t list) { return lists_[list].names; }

  private:
    struct List {
        std::size_t most;
        ReportNames names;
    };
    void Cut();

    std::size_t budget_;
    std::size_t kept_ = 0;  // ListedSize of every name kept
    std::size_t each_ = SIZE_MAX;
    std::deque<List> lists_;
};

// How many of the first names of each list fit `budget` (ListedSize summed):
// the same number for every list (or all of a shorter one), and one more for
// the first lists as long as the budget lasts.
std::vector<std::size_t> NamesShown(const std::vector<const ReportNames*>& lists,
                                    std::size_t budget);

struct ReportArchive {
    std::string name;      // as the run opened it
    std::string slotName;  // as its slot in the fat holds it (Windows-1252)
    std::uint32_t entries = 0;
    std::optional<std::uint64_t> size;  // of the file, in bytes, when the system tells it
    std::uint64_t served = 0;           // records the fat takes from it
    std::uint64_t lost = 0;             // entries refused: an archive read before serves the name
    ReportNames repeats;                // entries refused: the archive itself holds the name before
    std::uint64_t unsupported = 0;      // entries without a supported type
    // The first kExtensionsCounted extensions of those ("" for none), and the
    // entries of all others.
    std::map<std::string, ReportNames> byExtension;
    std::uint64_t otherExtensions = 0;
    // A Cancel at a duplicate: the entry and the number of entries left out after it.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> cutShort;
    // It loses most of what it holds: sorts too late. With the name under
    // which it would win, as the console gives it (empty: none).
    bool losesMost = false;
    std::string winningName;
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
    ReportNames names;  // in the order refused
};

struct ReportFatState {
    std::string state;  // "up-to-date", "stale", "nothing-read", "missing" or "damaged"
    std::vector<std::string> lines;  // what check tells, or why the fat cannot be read
};

struct GameReport {
    std::string folder;                   // the folder read, as the system names it
    std::vector<ReportArchive> archives;  // archive k takes slot k
    std::vector<ReportRefusal> refused;   // the first kMatchesTold, in the order of the search
    std::uint64_t refusedCount = 0;
    std::vector<std::string> leftOut;  // the first kMatchesTold matches after the 99th archive
    std::uint64_t leftOutCount = 0;
    std::vector<ReportPair> pairs;  // by loser, then winner; never an archive and itself
    bool writesFat = false;
    std::uint64_t records = 0;
    ReportFatState fat;
};

std::string HtmlReport(const GameReport& report);

}  // namespace zelvor
