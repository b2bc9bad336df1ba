// Shared by the fuzz targets: a scratch folder of their own and a check that
// stops the process (so libFuzzer and the replayer both report the input).
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/bytes.h"

namespace zelvor {

// Prints `what` and aborts unless `condition` holds.
#define FUZZ_CHECK(condition, what)                                                        \
    do {                                                                                   \
        if (!(condition)) ::zelvor::FuzzCheckFailed(__FILE__, __LINE__, #condition, what); \
    } while (0)

[[noreturn]] void FuzzCheckFailed(const char* file, int line, const char* condition,
                                  const std::string& what);

// A folder under the temporary directory, made on first use and removed when
// the process ends. TMPDIR chooses where (a RAM disk makes fuzzing faster).
const std::filesystem::path& ScratchFolder();

// Removes everything inside `folder` (links themselves, never their targets).
void EmptyFolder(const std::filesystem::path& folder);

// The whole content of the file at `path` (empty when it cannot be read).
Bytes ReadBytes(const std::filesystem::path& path);

// Writes `bytes` to `path`; false when the file cannot be made.
bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace zelvor
