// A fresh temporary folder that is the current directory for the lifetime of
// the object; the previous directory is restored and the folder removed after.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/big_builder.h"

namespace zelvor {

class ScopedTempDir {
  public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file in the folder.
    void Put(const std::string& name, const Bytes& bytes) const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace zelvor
