#include "formats/input_file.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#ifdef _WIN32

InputFile::InputFile(const char* path) : handle_(INVALID_HANDLE_VALUE) {
    // The sharing of the C library's fopen: others may read and write meanwhile.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;  // also a directory
    // Only files on disk: not a console, printer or pipe behind a reserved name.
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return;
    }
    handle_ = handle;
    size_ = size.QuadPart;
}

InputFile::~InputFile() {
    if (isOpen()) CloseHandle(handle_);
}

bool InputFile::isOpen() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

std::size_t InputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
    // One read at a time stays far below the 4 GiB that a ReadFile call can ask for.
    constexpr std::size_t kLargestRead = 1u << 30;
    std::size_t done = 0;
    while (done < count && offset >= 0) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        const auto ask = static_cast<DWORD>(std::min(count - done, kLargestRead));
        if (!ReadFile(handle_, static_cast<unsigned char*>(buffer) + done, ask, &got, &position) ||
            got == 0) {
            break;  // the end of the file, or a failure
        }
        done += got;
    }
    return done;
}

#else

InputFile::InputFile(const char* path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just after.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    size_ = info.st_size;
}

InputFile::~InputFile() {
    if (isOpen()) ::close(fd_);
}

bool InputFile::isOpen() const {
    return fd_ >= 0;
}

std::size_t InputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count && offset >= 0) {
        const ssize_t got = ::pread(fd_, static_cast<unsigned char*>(buffer) + done, count - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the end of the file, or a failure
        done += static_cast<std::size_t>(got);
    }
    return done;
}

#endif
