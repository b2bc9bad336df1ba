// Windows tests: files made under names given in UTF-16, for names beyond the
// ANSI code page and paths beyond MAX_PATH.
#pragma once

#include <string>

#include "tests/support/bytes.h"

namespace zelvor {

// Writes `bytes` to the new file `path`; false when it exists or cannot be made.
bool PutFile(const std::wstring& path, const Bytes& bytes);

}  // namespace zelvor
