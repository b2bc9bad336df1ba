/*
 * Gives a fuzz process its own folder, empties folders, moves whole files between disk and memory,
 * and turns a failed check into a message and an abort. The folder belongs to a function-local
 * static, so it is made by the first ScratchFolder call and removed at normal exit; an abort skips
 * that removal.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace zelvor {

namespace fs = std::filesystem;

namespace {

int ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(::getpid());
#endif
}

struct Scratch {
    fs::path path;
    Scratch() {
        path = fs::temp_directory_path() / ("zelvor-fuzz-" + std::to_string(ProcessId()));
        std::error_code ignored;
        // Clears what an aborted process with the same id may have left.
        fs::remove_all(path, ignored);
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ignored;
        // Steps out first, since a target may have made this folder current and Windows refuses to
        // remove a current directory.
        fs::current_path(path.parent_path(), ignored);
        fs::remove_all(path, ignored);
    }
};

}  // namespace

void FuzzCheckFailed(const char* file, int line, const char* condition, const std::string& what) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, condition, what.c_str());
    std::fflush(stderr);
    std::abort();
}

const fs::path& ScratchFolder() {
    static Scratch scratch;
    return scratch.path;
}

void EmptyFolder(const fs::path& folder) {
    std::error_code error;
    // Collected before removal, because it is unspecified whether a directory iterator notices
    // entries deleted during the walk.
    std::vector<fs::path> children;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        children.push_back(entry.path());
    }
    for (const fs::path& child : children) {
        fs::remove_all(child, error);
        FUZZ_CHECK(!error, "cannot empty the scratch folder: " + child.string());
    }
}

Bytes ReadBytes(const fs::path& path) {
    Bytes bytes;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) return bytes;
    unsigned char buffer[16384];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    return bytes;
}

bool WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so that it also happens after a short write; buffered bytes may fail
    // only at this point.
    return std::fclose(file) == 0 && written;
}

}  // namespace zelvor
