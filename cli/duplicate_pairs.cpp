#include "cli/duplicate_pairs.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "cli/command_support.h"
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
        key.push_back(c.character ? UpperCaseOf(*c.character)
                                  : static_cast<unsigned char>(name[c.at]));
    }
    return key;
}

// "!" before `lost` as often as it takes to sort before `kept`; empty when the
// name would be longer than a slot holds.
std::string BangedName(const std::string& lost, const std::string& kept, std::size_t lostSlotSize) {
    std::string name = lost;
    const std::u32string keptKey = OrderKey(kept);
    for (std::size_t added = 1; lostSlotSize + added <= kMaxName; ++added) {
        name.insert(0, 1, '!');
        if (OrderKey(name) < keptKey) return name;
    }
    return {};
}

bool EndsInBig(const std::u32string& key) {
    return key.size() >= 4 && key.compare(key.size() - 4, 4, U".BIG") == 0;
}

std::string Names(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " name" : " names");
}

}  // namespace

bool LosesMost(std::uint64_t lost, std::uint64_t held) {
    return held > 0 && lost > held - lost;
}

std::string ShellWord(std::string_view name) {
    const auto plain = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' ||
               c == '@' || c == '%' || c == ':';
    };
    if (!name.empty() && std::all_of(name.begin(), name.end(), plain)) return std::string(name);
    std::string word = "'";
    for (char c : name) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

std::string WinningName(std::string_view name, const std::vector<std::string>& folderNames) {
    const std::u32string own = OrderKey(name);
    std::vector<std::u32string> taken, archives;
    for (const std::string& other : folderNames) {
        if (other == name) continue;
        std::u32string key = OrderKey(other);
        if (EndsInBig(key)) archives.push_back(key);
        taken.push_back(std::move(key));
    }
    const auto fits = [&](const std::u32string& key) {
        if (key.size() > kMaxName) return false;
        if (std::find(taken.begin(), taken.end(), key) != taken.end()) return false;
        return std::all_of(archives.begin(), archives.end(),
                           [&](const std::u32string& other) { return key < other; });
    };
    if (fits(U"0" + own)) return ShellWord("0" + std::string(name));
    for (std::size_t added = 1; own.size() + added <= kMaxName; ++added) {
        const std::string prefix(added, '!');
        if (fits(std::u32string(added, U'!') + own)) return ShellWord(prefix + std::string(name));
    }
    return {};
}

void DuplicatePairs::Refused(int slot, const FatRecord& record) {
    refused_.push_back({KeyOf(record), slot});
}

void DuplicatePairs::Complete(const FatTable& table) {
    pairs_.clear();
    if (refused_.empty()) return;
    std::unordered_map<std::uint64_t, int> keptBy;
    keptBy.reserve(refused_.size());
    for (const Refusal& refusal : refused_) keptBy.emplace(refusal.key, -1);
    for (const FatRecord& record : table.recordList()) {
        const auto kept = keptBy.find(KeyOf(record));
        if (kept != keptBy.end()) kept->second = record.archiveIndex;
    }
    std::map<std::pair<int, int>, std::size_t> pairIndex;
    for (const Refusal& refusal : refused_) {
        const int kept = keptBy[refusal.key];
        if (kept < 0) continue;  // a refusal holds a key of the table: never so
        const auto [at, added] = pairIndex.emplace(std::pair(refusal.slot, kept), pairs_.size());
        if (added) pairs_.push_back({refusal.slot, kept, 0});
        ++pairs_[at->second].count;
    }
    refused_.clear();
    refused_.shrink_to_fit();
}

std::string DuplicatePairText(const DuplicatePair& pair, const std::string& lost,
                              const std::string& kept, const std::string& lostSlotName) {
    if (pair.lost == pair.kept) {
        return Printable(lost) + " holds " + Names(pair.count) +
               " twice or more; the first of each is kept";
    }
    std::string text =
        Printable(lost) + " lost " + Names(pair.count) + " to " + Printable(kept) + "; ";
    const std::string name = BangedName(lost, kept, lostSlotName.size());
    if (name.empty()) {
        return text + "under a name of at most " + std::to_string(kMaxName) +
               " characters that sorts before " + Printable(kept) + " it would win";
    }
    return text + "as " + Printable(name) + " it would win";
}

}  // namespace zelvor
