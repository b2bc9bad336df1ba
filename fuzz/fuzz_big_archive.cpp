// The archive reader on arbitrary bytes: whatever the file holds, BigArchive
// either reads exactly what the independent reading in reference_reader.cpp
// finds, or refuses the file with "Not a valid big file: <name>"; nothing else
// escapes, nothing is read out of bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_check.h"

namespace zelvor {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckReaderOn(Bytes(data, data + size));
    return 0;
}

}  // namespace zelvor
