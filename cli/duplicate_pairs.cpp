#include "cli/duplicate_pairs.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "cli/command_support.h"
#include "cli/printable.h"

namespace zelvor {

namespace {

constexpr auto kMaxName = static_cast<std::size_t>(FatTable::kMaxArchiveNameLength);

// The key by which a run orders its archives: ASCII letters in upper case (the
// order of directory_search_posix.cpp for the names a hint makes).
std::string OrderKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

// "!" before `lost` as often as it takes to sort before `kept`; empty when the
// name would be longer than a slot holds.
std::string WinningName(const std::string& lost, const std::string& kept,
                        std::size_t lostSlotSize) {
    std::string name = lost;
    const std::string keptKey = OrderKey(kept);
    for (std::size_t added = 1; lostSlotSize + added <= kMaxName; ++added) {
        name.insert(0, 1, '!');
        if (OrderKey(name) < keptKey) return name;
    }
    return {};
}

std::string Names(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " name" : " names");
}

}  // namespace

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
    const std::string name = WinningName(lost, kept, lostSlotName.size());
    if (name.empty()) {
        return text + "under a name of at most " + std::to_string(kMaxName) +
               " characters that sorts before " + Printable(kept) + " it would win";
    }
    return text + "as " + Printable(name) + " it would win";
}

}  // namespace zelvor
