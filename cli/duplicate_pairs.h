// The duplicates of a run summed up by the pair of archives they are between:
// the archive whose entry was refused and the one whose record the fat keeps
// for that name (the same archive, for a name it holds more than once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/fat_table.h"

namespace zelvor {

struct DuplicatePair {
    int lost = 0;  // the slot of the archive whose entries were refused
    int kept = 0;  // the slot of the archive whose entries the fat keeps
    std::uint64_t count = 0;
};

class DuplicatePairs {
  public:
    // An entry of the archive in `slot` was refused for a name that the
    // archive in slot `kept` keeps (as the run tells it).
    void Refused(int slot, int kept);
    // The table is complete: the pairs are summed up.
    void Complete() { complete_ = true; }

    // Once complete: the pairs in the order of their first refusal.
    const std::vector<DuplicatePair>& pairs() const { return complete_ ? pairs_ : none_; }

  private:
    std::vector<DuplicatePair> pairs_;
    std::map<std::pair<int, int>, std::size_t> pairIndex_;  // (lost, kept) -> pair
    bool complete_ = false;
    static inline const std::vector<DuplicatePair> none_;
};

// Whether an archive that lost `lost` of the `held` names it holds lost most of
// them (more than half): a mod that sorts too late, not a base archive that a
// mod overrides on purpose.
bool LosesMost(std::uint64_t lost, std::uint64_t held);

// A name for the archive `name` under which it sorts before each of `keepers`
// (the archives that keep the names it loses), as the run orders them, so that
// it would keep those names itself: "0" before it where that does, else
// "!" as often as it takes, the name then quoted as a POSIX shell needs it
// ('!mod.big'), so that it can be typed as printed. Never a name that another
// of `folderNames` (the names of the folder's files; `name` itself among them
// is passed over) has, letter case aside, nor one longer than a slot holds (15
// characters). Empty when there is no such name.
std::string WinningName(std::string_view name, const std::vector<std::string>& keepers,
                        const std::vector<std::string>& folderNames);

// `name` as a POSIX shell takes it as one word: as it is when it holds only
// characters that no shell gives a meaning, otherwise in single quotes.
std::string ShellWord(std::string_view name);

// What the account of a run's duplicates knows of the archive in a slot.
struct PairArchive {
    std::string name;           // as the run opened it
    std::uint64_t entries = 0;  // the names it holds
};

// The lines, without line feeds, that tell the `pairs` of a run (archives by
// slot, `folderNames` the names of every archive the folder offered): first
// each override ("!hdkits.big overrides 300 names of data03.big"), then each
// archive that lost most of what it holds, pair by pair ("realfaces.big loses
// 500 names to data03.big") and with the name under which it would win, then
// the archives that hold names more than once. Names are shown printable.
std::vector<std::string> DuplicateAccount(const std::vector<DuplicatePair>& pairs,
                                          const std::vector<PairArchive>& archives,
                                          const std::vector<std::string>& folderNames);

}  // namespace zelvor
