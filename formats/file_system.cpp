/*
 * Implements the current-directory query once on std::filesystem, so PosixFileSystem inherits it.
 */
#include "formats/file_system.h"

#include <filesystem>
#include <system_error>

namespace zelvor {

std::string FileSystem::CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return ".";
    const std::u8string name = folder.u8string();
    // In C++20 u8string holds char8_t, which std::string cannot take directly, so its bytes are
    // copied.
    return std::string(name.begin(), name.end());
}

}  // namespace zelvor
