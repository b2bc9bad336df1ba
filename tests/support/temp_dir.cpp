/*
 * Creates a folder under the system's temporary path and makes it the current directory, so that
 * relative paths in a test land there. The destructor undoes this in reverse and ignores errors.
 */
#include "tests/support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <system_error>

namespace zelvor {

namespace fs = std::filesystem;

ScopedTempDir::ScopedTempDir() : previous_(fs::current_path()) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
        fs::path candidate = fs::temp_directory_path() / ("zelvor-test-" + std::to_string(stamp) +
                                                          "-" + std::to_string(++counter));
        // False means the folder already exists; the next counter value is then tried. Other
        // errors throw.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            break;
        }
    }
    fs::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
    std::error_code ignored;
    // Leaves the folder first, since Windows does not remove a current directory.
    fs::current_path(previous_, ignored);
    // Make everything removable again, whatever a test did to permissions.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Permissions are added before the iterator advances, so it can then enter this folder.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

void ScopedTempDir::Put(const std::string& name, const Bytes& bytes) const {
    WriteFile((path_ / name).string(), bytes);
}

}  // namespace zelvor
