// A set of 32-bit name hashes: the duplicate test of one fat bucket. Testing
// and adding a value costs the same however many values the set holds (open
// addressing with linear probing), and the set takes 5 to 10 bytes a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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
    // a hint that changes nothing.
    void Prefetch(std::uint32_t value) const;

  private:
    // Where the search for `value` starts.
    std::size_t HomeSlot(std::uint32_t value) const;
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
