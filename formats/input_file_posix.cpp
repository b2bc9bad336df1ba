/*
 * Reads a regular file by position over POSIX calls. The constructor stores the descriptor in
 * native_ only after the file has passed its checks, and isOpen() tests that field, so it must be
 * true before a read. ReadAt loops until the request is filled or the file ends, while
 * ReadIfCached makes one attempt and reports whether it got everything.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "formats/input_file.h"

InputFile::InputFile(const char* path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just after.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat info {};
    // The opened descriptor is checked, not the path, so the answer holds for the file that is
    // read even if the path is renamed meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    native_ = fd;
    size_ = info.st_size;
    NoteOpened(path);
}

InputFile::~InputFile() {
    if (isOpen()) ::close(static_cast<int>(native_));
}

bool InputFile::isOpen() const {
    return native_ != kNotOpen;
}

std::size_t InputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count && offset >= 0) {
        const std::int64_t at = offset + static_cast<std::int64_t>(done);
        std::size_t ask = count - done;
        if (HitsBadByte(at, ask)) FailRead(std::strerror(EIO));
        // A read may return less than asked, so the loop goes on from there: 100 bytes wanted at
        // 950 of a 1000-byte file give 50, then 0, and the result is 50.
        const ssize_t got =
            ::pread(static_cast<int>(native_), static_cast<unsigned char*>(buffer) + done, ask,
                    static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FailRead(std::strerror(errno));
        if (got == 0) break;  // the end of the file
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool InputFile::ReadIfCached(std::int64_t offset, void* buffer, std::size_t count) {
#ifdef RWF_NOWAIT
    if (!asksCache_ || offset < 0 || SimulatesMiss(offset, count)) return false;
    iovec piece{buffer, count};
    const ssize_t got =
        ::preadv2(static_cast<int>(native_), &piece, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    // A shorter read counts as a miss, though it may already have changed the buffer.
    if (got == static_cast<ssize_t>(count)) return true;
    // EAGAIN: not all of it is cached. A file system or kernel that knows no
    // such read is not asked again.
    if (got < 0 && (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)) asksCache_ = false;
#else
    (void)offset, (void)buffer, (void)count;
#endif
    return false;
}

void InputFile::Prefetch(std::span<const FileRange> ranges) {
    for (const FileRange& range : ranges) {
        ::posix_fadvise(static_cast<int>(native_), static_cast<off_t>(range.offset),
                        static_cast<off_t>(range.count), POSIX_FADV_WILLNEED);
    }
}
