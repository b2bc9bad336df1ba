// Replaces the global operator new and delete of the benchmark program. Every
// block is counted with the size that the allocator really gives it.
#include "bench/heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace zelvor {

namespace {

// Bytes in blocks handed out and not yet released. Counted adds and Release subtracts
// malloc_usable_size of the same block, so a block that is made and deleted leaves the count where
// it was.
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void* Counted(void* block) {
    if (block == nullptr) return nullptr;
    // fetch_add returns the count from before the addition, so the block's size is added to it
    // again: with 100 bytes held and a block of 24 it returns 100, and now is 124.
    const std::size_t now = live.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
    std::size_t seen = peak.load();
    // A failed exchange loads the current peak into seen, so the loop ends when the store succeeds
    // or when another thread has already raised the peak to now or more.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return block;
}

void* Allocate(std::size_t size, std::size_t alignment) {
    // operator new must return a non-null pointer for size 0 too, while malloc(0) may return null,
    // which AllocateOrThrow would take for a failure.
    if (size == 0) size = 1;
    // The plain forms pass alignment 0 and so take the malloc branch. For the other branch the
    // size is rounded up to a multiple of the alignment: 100 bytes at 64 become 128.
    void* block =
        alignment <= alignof(std::max_align_t)
            ? std::malloc(size)
            : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    return Counted(block);
}

void Release(void* block) noexcept {
    if (block == nullptr) return;
    // The size has to be read before free, after which the block may no longer be looked at.
    live.fetch_sub(malloc_usable_size(block));
    std::free(block);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    void* block = Allocate(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

namespace heap_counter {

std::size_t Live() {
    return live.load();
}

void ResetPeak() {
    peak.store(live.load());
}

std::size_t Peak() {
    return peak.load();
}

}  // namespace heap_counter

}  // namespace zelvor

using namespace zelvor;

void* operator new(std::size_t size) {
    return AllocateOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0);
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
