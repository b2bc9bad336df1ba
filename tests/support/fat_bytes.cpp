/*
 * Lets ReadFat run on bytes in memory by giving it a file system in which one path opens them.
 * ParseFat sets up that file system, and ReadFat's request for `what` yields a MemoryFile, while
 * other paths go to the default file system. The bytes are viewed and not copied, so they must
 * outlive each file opened on them.
 */
#include "tests/support/fat_bytes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace zelvor {

namespace {

class MemoryFile : public InputFile {
  public:
    explicit MemoryFile(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
        // A negative offset reads from the start.
        const auto at = static_cast<std::size_t>(std::max<std::int64_t>(offset, 0));
        // Returning here also keeps the subtraction below from wrapping around.
        if (at >= bytes_.size()) return 0;
        count = std::min(count, bytes_.size() - at);
        std::memcpy(buffer, bytes_.data() + at, count);
        return count;
    }
    bool ReadIfCached(std::int64_t offset, void* buffer, std::size_t count) override {
        // A short read counts as a miss, though the buffer may already be partly filled.
        return ReadAt(offset, buffer, count) == count;
    }
    void Prefetch(std::span<const FileRange>) override {}

  private:
    std::span<const unsigned char> bytes_;
};

// The system's file system, but the file `what` holds `bytes`.
class MemoryFat : public FileSystemWrapper {
  public:
    MemoryFat(std::span<const unsigned char> bytes, std::string_view what)
        : FileSystemWrapper(FileSystem::Default()), bytes_(bytes), what_(what) {}

    std::unique_ptr<InputFile> OpenInput(const char* path) override {
        if (path == what_) return std::make_unique<MemoryFile>(bytes_);
        return FileSystemWrapper::OpenInput(path);
    }

  private:
    std::span<const unsigned char> bytes_;
    std::string what_;
};

}  // namespace

FatFile ParseFat(std::span<const unsigned char> bytes, std::string_view what) {
    MemoryFat files(bytes, what);
    // A string_view need not end in a NUL, which c_str() must supply.
    const std::string path(what);
    return ReadFat(path.c_str(), files);
}

}  // namespace zelvor
