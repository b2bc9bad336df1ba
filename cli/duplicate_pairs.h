// The duplicates of a run summed up by the pair of archives they are between:
// the archive whose entry was refused and the one whose record the fat keeps
// for that name (the same archive, for a name it holds more than once).
#pragma once

#include <cstdint>
#include <string>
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
    // An entry of the archive in `slot` was refused for the keys of `record`.
    void Refused(int slot, const FatRecord& record);
    // Finds the archive that kept each name refused, in one pass over the
    // complete table, and sums the refusals up by pair.
    void Complete(const FatTable& table);

    // Once complete: the pairs in the order of their first refusal.
    const std::vector<DuplicatePair>& pairs() const { return pairs_; }

  private:
    struct Refusal {
        std::uint64_t key;
        int slot;
    };
    std::vector<Refusal> refused_;
    std::vector<DuplicatePair> pairs_;
};

// The line that tells `pair` on the console, without a line feed: how many names
// the archive `lost` lost to `kept` (their names as a run opened them; its
// slot name to judge the length of a new name) and the name, sorting first,
// under which it would win.
std::string DuplicatePairText(const DuplicatePair& pair, const std::string& lost,
                              const std::string& kept, const std::string& lostSlotName);

}  // namespace zelvor
