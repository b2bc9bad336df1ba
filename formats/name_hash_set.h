// A set of 32-bit name hashes: the duplicate test of one fat bucket. Testing
// and adding a value costs the same however many values the set holds (open
// addressing with linear probing), and the set takes 5 to 10 bytes a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zelvor {

class NameHashSet {
  public:
    NameHashSet() = default;
    NameHashSet(const NameHashSet&) = delete;
    NameHashSet& operator=(const NameHashSet&) = delete;

    bool Contains(std::uint32_t value) const;
    // Adds `value` unless the set holds it already; returns whether it was added.
    // When memory runs out, throws std::bad_alloc and leaves the set as it was.
    bool Insert(std::uint32_t value);
    // The number of values in the set.
    std::size_t size() const { return size_; }
    // Makes room for at least `slots` slots now (the set grows by itself anyway).
    void Reserve(std::size_t slots);
    // Starts fetching from memory the slots where a search for `value` begins;
    // a hint that changes nothing. Inline: the run calls it for every record.
    void Prefetch(std::uint32_t value) const {
        if (capacity_ == 0) return;
        // A search often runs on past the end of its first cache line.
        const std::size_t home = HomeSlot(value);
        __builtin_prefetch(&slots_[home]);
        if (home + kSlotsPerLine < capacity_) __builtin_prefetch(&slots_[home + kSlotsPerLine]);
    }

  private:
    // Slots in a 64-byte cache line.
    static constexpr std::size_t kSlotsPerLine = 16;

    // Where the search for `value` starts. Name hashes of one bucket share
    // their low bits, so the value is mixed by a multiplication first; its
    // high bits then pick the slot.
    std::size_t HomeSlot(std::uint32_t value) const {
        const std::uint32_t mixed = value * 0x9E3779B1u;
        return static_cast<std::size_t>((std::uint64_t{mixed} * capacity_) >> 32);
    }
    // The slot that holds `value`, or the empty slot where it would go.
    std::size_t FindSlot(std::uint32_t value) const;
    void Grow();
    void Rehash(std::size_t capacity);

    // A slot holds a value; 0 marks an empty slot, so the value 0 itself is
    // kept aside in hasZero_.
    std::unique_ptr<std::uint32_t[]> slots_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;  // slots that hold a value
    std::size_t size_ = 0;  // used_, plus one when hasZero_
    bool hasZero_ = false;
};

}  // namespace zelvor
