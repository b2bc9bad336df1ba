// The duplicates of a run summed up by the pair of archives they are between:
// the archive whose entry was refused and the one whose record the fat keeps
// for that name (the same archive, for a name it holds more than once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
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

// The line that tells `pair` on the console, without a line feed: how many names
// the archive `lost` lost to `kept` (their names as a run opened them; its
// slot name to judge the length of a new name) and the name, sorting first,
// under which it would win.
std::string DuplicatePairText(const DuplicatePair& pair, const std::string& lost,
                              const std::string& kept, const std::string& lostSlotName);

}  // namespace zelvor
