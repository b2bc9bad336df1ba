// The file system of POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "formats/file_system.h"
#include "formats/replacement_file.h"

namespace zelvor {

namespace {

class PosixInputFile final : public InputFile {
  public:
    PosixInputFile(int fd, std::int64_t size, const char* path)
        : fd_(fd), size_(size), path_(path) {}
    ~PosixInputFile() override { ::close(fd_); }
    PosixInputFile(const PosixInputFile&) = delete;
    PosixInputFile& operator=(const PosixInputFile&) = delete;

    std::int64_t size() const override { return size_; }

    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
        std::size_t done = 0;
        while (done < count && offset >= 0) {
            const std::int64_t at = offset + static_cast<std::int64_t>(done);
            const ssize_t got = ::pread(fd_, static_cast<unsigned char*>(buffer) + done,
                                        count - done, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw ReadFailure(path_, std::strerror(errno));
            if (got == 0) break;  // the end of the file
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    bool ReadIfCached(std::int64_t offset, void* buffer, std::size_t count) override {
#if ZELVOR_HAVE_PREADV2 && defined(RWF_NOWAIT)
        if (!asksCache_ || offset < 0) return false;
        iovec piece{buffer, count};
        const ssize_t got = ::preadv2(fd_, &piece, 1, static_cast<off_t>(offset), RWF_NOWAIT);
        if (got == static_cast<ssize_t>(count)) return true;
        // EAGAIN: not all of it is cached. A file system or kernel that knows no
        // such read is not asked again.
        if (got < 0 && (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)) {
            asksCache_ = false;
        }
#else
        (void)offset, (void)buffer, (void)count;
#endif
        return false;
    }

    void Prefetch(std::span<const FileRange> ranges) override {
#if ZELVOR_HAVE_POSIX_FADVISE
        for (const FileRange& range : ranges) {
            ::posix_fadvise(fd_, static_cast<off_t>(range.offset), static_cast<off_t>(range.count),
                            POSIX_FADV_WILLNEED);
        }
#else
        (void)ranges;
#endif
    }

  private:
    const int fd_;
    const std::int64_t size_;
    const std::string path_;
    bool asksCache_ = true;  // false once the system has refused ReadIfCached's way
};

class PosixListing final : public DirectoryListing {
  public:
    explicit PosixListing(DIR* dir) : dir_(dir) {}
    ~PosixListing() override { ::closedir(dir_); }
    PosixListing(const PosixListing&) = delete;
    PosixListing& operator=(const PosixListing&) = delete;

    bool Next(SystemName& name) override {
        while (const dirent* entry = ::readdir(dir_)) {
            const std::string_view found(entry->d_name);
            if (found == "." || found == "..") continue;
            name.assign(found);
            return true;
        }
        return false;
    }

  private:
    DIR* const dir_;
};

class PosixFileSystem final : public FileSystem {
  public:
    std::unique_ptr<InputFile> OpenInput(const char* path) override {
        // Anything but a regular file is refused before it is opened: opening a
        // device may do something of its own (a terminal, a tape, /dev/ptmx).
        struct stat info {};
        if (::stat(path, &info) != 0) return nullptr;
        if (!S_ISREG(info.st_mode)) {
            errno = S_ISDIR(info.st_mode) ? EISDIR : 0;
            return nullptr;
        }
        // It may be replaced by anything meanwhile: O_NONBLOCK keeps a FIFO from
        // blocking the open, O_NOCTTY a terminal from becoming the process's,
        // and what was opened is looked at again.
        const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return nullptr;
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            const int error = errno;
            const bool folder = S_ISDIR(info.st_mode);
            ::close(fd);
            errno = folder ? EISDIR : S_ISREG(info.st_mode) ? error : 0;
            return nullptr;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        try {
            return std::make_unique<PosixInputFile>(fd, info.st_size, path);
        } catch (...) {
            ::close(fd);
            throw;
        }
    }

    void PrefetchHead(const char* path, std::size_t count) override {
#if ZELVOR_HAVE_POSIX_FADVISE
        // As OpenInput: what is no regular file is never opened.
        struct stat info {};
        if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return;
        const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            ::posix_fadvise(fd, 0, static_cast<off_t>(count), POSIX_FADV_WILLNEED);
        }
        ::close(fd);  // the fetch goes on
#else
        (void)path, (void)count;
#endif
    }

    std::unique_ptr<DirectoryListing> ListDirectory(const char*) override {
        DIR* dir = ::opendir(".");
        if (dir == nullptr) return nullptr;
        return std::make_unique<PosixListing>(dir);
    }

    std::unique_ptr<OutputFile> ReplaceFile(const char* path) override {
        return std::make_unique<ReplacementFile>(path);
    }
};

}  // namespace

FileSystem& FileSystem::Default() {
    static PosixFileSystem system;
    return system;
}

FileSystem& FileSystem::Utf8Paths() {
    return Default();
}

}  // namespace zelvor
