// Counts the bytes that the program holds on the heap (through operator new),
// so that a benchmark can tell the peak that one run needs.
#pragma once

#include <cstddef>

namespace zelvor {

namespace heap_counter {

// Bytes held now.
std::size_t Live();
// Forgets the peak seen so far: from now on it is measured from what is held now.
void ResetPeak();
// The most bytes held at one time since the last ResetPeak.
std::size_t Peak();

}  // namespace heap_counter

}  // namespace zelvor
