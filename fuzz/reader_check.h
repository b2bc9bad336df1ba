// The reader's result on a file of given bytes, checked against the
// independent reading in reference_reader.cpp.
#pragma once

#include "fuzz/fuzz_support.h"

namespace zelvor {

// Writes `bytes` to a file in the scratch folder, reads it with BigArchive and
// aborts unless the result (or the refusal "Not a valid big file: <path>") is
// what ReadReference finds.
void CheckReaderOn(const Bytes& bytes);

}  // namespace zelvor
