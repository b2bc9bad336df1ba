#include "formats/name_hash_set.h"

namespace zelvor {

namespace {

constexpr std::size_t kFirstCapacity = 16;
// The table doubles once four fifths of its slots are in use: between 40 and 80
// in a hundred slots are, which keeps the searches short.
constexpr std::size_t kLoadNumerator = 4;
constexpr std::size_t kLoadDenominator = 5;

}  // namespace

std::size_t NameHashSet::FindSlot(std::uint32_t value) const {
    std::size_t slot = HomeSlot(value);
    while (slots_[slot] != 0 && slots_[slot] != value) {
        if (++slot == capacity_) slot = 0;
    }
    return slot;
}

bool NameHashSet::Contains(std::uint32_t value) const {
    if (value == 0) return hasZero_;
    return capacity_ != 0 && slots_[FindSlot(value)] == value;
}

bool NameHashSet::Insert(std::uint32_t value) {
    if (value == 0) {
        if (hasZero_) return false;
        hasZero_ = true;
        ++size_;
        return true;
    }
    if (capacity_ == 0) Grow();
    std::size_t slot = FindSlot(value);
    if (slots_[slot] == value) return false;
    if ((used_ + 1) * kLoadDenominator > capacity_ * kLoadNumerator) {
        Grow();
        slot = FindSlot(value);
    }
    slots_[slot] = value;
    ++used_;
    ++size_;
    return true;
}

void NameHashSet::Reserve(std::size_t slots) {
    if (slots > capacity_) Rehash(slots);
}

void NameHashSet::Grow() {
    Rehash(capacity_ < kFirstCapacity ? kFirstCapacity : capacity_ * 2);
}

void NameHashSet::Rehash(std::size_t capacity) {
    NameHashSet grown;
    grown.capacity_ = capacity;
    grown.slots_ = std::make_unique<std::uint32_t[]>(capacity);  // all slots empty
    for (std::size_t slot = 0; slot < capacity_; ++slot) {
        const std::uint32_t value = slots_[slot];
        if (value == 0) continue;
        // The values are all different: each goes into the first empty slot
        // from its home on.
        std::size_t to = grown.HomeSlot(value);
        while (grown.slots_[to] != 0) {
            if (++to == grown.capacity_) to = 0;
        }
        grown.slots_[to] = value;
    }
    slots_ = std::move(grown.slots_);
    capacity_ = capacity;
}

}  // namespace zelvor
