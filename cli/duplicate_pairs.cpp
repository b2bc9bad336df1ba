/*
 * Turns the refusals of a run into lines of text. Refused counts them by pair of archives, and
 * DuplicateAccount first adds up what each archive lost to others, then sorts the pairs into
 * overrides, heavy losses and repeats. For an archive with heavy losses, WinningName looks for a
 * name that sorts before its keepers, comparing by OrderKey, and gives it back through ShellWord.
 */
#include "cli/duplicate_pairs.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "cli/printable.h"
#include "run/system_names.h"
#include "run/windows_1252.h"

namespace zelvor {

namespace {

constexpr auto kMaxName = static_cast<std::size_t>(FatTable::kMaxArchiveNameLength);

// The key by which a run orders its archives: each character in upper case as
// Windows compares names, a byte that is no character as it is (as
// directory_search_posix.cpp sorts).
std::u32string OrderKey(std::string_view name) {
    std::u32string key;
    for (const NameCharacter& c : CharactersOf(name)) {
        // The cast keeps a byte of 0x80 or more from turning into a huge value through a negative
        // char.
        key.push_back(c.character ? UpperCaseOf(*c.character)
                                  : static_cast<unsigned char>(name[c.at]));
    }
    return key;
}

std::string Names(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " name" : " names");
}

}  // namespace

bool LosesMost(std::uint64_t lost, std::uint64_t held) {
    // Written as a difference, so that nothing is doubled and can overflow; `lost` must not exceed
    // `held`. Losing 3 of 5 is most (3 > 2), losing 2 of 4 is not (2 > 2 fails).
    return held > 0 && lost > held - lost;
}

std::string ShellWord(std::string_view name) {
    const auto plain = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' ||
               c == '@' || c == '%' || c == ':';
    };
    // An empty name fails this test and comes out as a pair of quotes, which is still a word.
    if (!name.empty() && std::all_of(name.begin(), name.end(), plain)) return std::string(name);
    std::string word = "'";
    for (char c : name) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes: this closes them, adds an escaped quote
            // and opens them again.
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

std::string WinningName(std::string_view name, const std::vector<std::string>& keepers,
                        const std::vector<std::string>& folderNames) {
    const std::u32string own = OrderKey(name);
    std::vector<std::u32string> taken, archives;
    for (const std::string& other : folderNames) {
        // The archive's own name is told by its exact bytes; the others are compared by key, so
        // letter case does not matter.
        if (other != name) taken.push_back(OrderKey(other));
    }
    for (const std::string& keeper : keepers) archives.push_back(OrderKey(keeper));
    const auto fits = [&](const std::u32string& key) {
        if (key.size() > kMaxName) return false;
        if (std::find(taken.begin(), taken.end(), key) != taken.end()) return false;
        return std::all_of(archives.begin(), archives.end(),
                           [&](const std::u32string& other) { return key < other; });
    };
    // Neither `0` nor `!` has an upper case, so putting it before the key gives the key of the
    // name with that prefix.
    if (fits(U"0" + own)) return ShellWord(std::string("0").append(name));
    // With the keeper `!a.big`, `b.big` fails with `0` and with one `!` (B sorts after A), but
    // fits with two, as `!` sorts before A.
    for (std::size_t added = 1; own.size() + added <= kMaxName; ++added) {
        const std::string prefix(added, '!');
        if (fits(std::u32string(added, U'!') + own)) return ShellWord(prefix + std::string(name));
    }
    return {};
}

void DuplicatePairs::Refused(int slot, int kept) {
    // For a pair already seen, emplace changes nothing and gives the index it had, so `pairs_`
    // stays in the order of first refusals.
    const auto [at, added] = pairIndex_.emplace(std::pair(slot, kept), pairs_.size());
    if (added) pairs_.push_back({slot, kept, 0});
    ++pairs_[at->second].count;
}

std::vector<std::string> DuplicateAccount(const std::vector<DuplicatePair>& pairs,
                                          const std::vector<PairArchive>& archives,
                                          const std::vector<std::string>& folderNames) {
    std::map<int, std::uint64_t> lostBy;  // names lost to other archives, by slot
    for (const DuplicatePair& pair : pairs) {
        if (pair.lost != pair.kept) lostBy[pair.lost] += pair.count;
    }
    const auto losesMost = [&](int slot) {
        // The total over all keepers decides: an archive of 10 names that loses 3 to one and 3 to
        // another has lost most (6 > 4), so both pairs are told as losses.
        return LosesMost(lostBy[slot], archives[static_cast<std::size_t>(slot)].entries);
    };
    const auto name = [&](int slot) {
        return Printable(archives[static_cast<std::size_t>(slot)].name);
    };
    std::vector<std::string> overrides, losses, repeats;
    std::vector<int> losers;  // in the order of their first loss
    for (const DuplicatePair& pair : pairs) {
        if (pair.lost == pair.kept) {
            repeats.push_back(name(pair.lost) + " holds " + Names(pair.count) +
                              " twice or more; the first of each is kept");
        } else if (!losesMost(pair.lost)) {
            overrides.push_back(name(pair.kept) + " overrides " + Names(pair.count) + " of " +
                                name(pair.lost));
        } else if (std::find(losers.begin(), losers.end(), pair.lost) == losers.end()) {
            losers.push_back(pair.lost);
        }
    }
    for (const int loser : losers) {
        std::vector<std::string> keepers;
        for (const DuplicatePair& pair : pairs) {
            if (pair.lost != loser || pair.kept == loser) continue;
            losses.push_back(name(loser) + " loses " + Names(pair.count) + " to " +
                             name(pair.kept));
            // The raw name, not the printable one, because WinningName has to compare it as the
            // run does.
            keepers.push_back(archives[static_cast<std::size_t>(pair.kept)].name);
        }
        const PairArchive& archive = archives[static_cast<std::size_t>(loser)];
        std::string line = name(loser) + " loses " + std::to_string(lostBy[loser]) + " of its " +
                           Names(archive.entries) + "; ";
        const std::string winning = WinningName(archive.name, keepers, folderNames);
        if (winning.empty()) {
            line += "a name of at most " + std::to_string(kMaxName) +
                    " characters that sorts before the archives it loses to would make it win";
        } else {
            line += "renamed " + Printable(winning) + " it would win";
        }
        losses.push_back(line);
    }
    std::vector<std::string> lines = std::move(overrides);
    lines.insert(lines.end(), losses.begin(), losses.end());
    lines.insert(lines.end(), repeats.begin(), repeats.end());
    return lines;
}

}  // namespace zelvor
