// The archive reader on archives built from a description (folder_input.h):
// well-formed directories of up to 1000 entries (108 KB with long names,
// larger than one read of the reader), entries whose data lies near, far or
// nowhere, long names, cut files. Arbitrary bytes rarely make such archives;
// the check is the same as for fuzz_big_archive.
//
// Input: one byte (the description is taken 1 + byte % 64 times over), then
// the description.
#include <cstddef>
#include <cstdint>

#include "fuzz/folder_input.h"
#include "fuzz/reader_check.h"

namespace zelvor {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned repeat = 1u + data[0] % 64u;
    CheckReaderOn(BuildDescribedArchive(Bytes(data + 1, data + size), repeat));
    return 0;
}

}  // namespace zelvor
