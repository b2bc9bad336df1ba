#include "formats/input_file.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

InputFile::InputFile(const char* path) {
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return;
    // Only files on disk: not a console, printer or pipe behind a reserved name.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        std::fclose(stream);
        return;
    }
    stream_ = stream;
    size_ = size.QuadPart;
}

bool InputFile::Seek(std::int64_t offset) {
    return _fseeki64(stream_, offset, SEEK_SET) == 0;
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
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        ::close(fd);
        return;
    }
    stream_ = stream;
    size_ = info.st_size;
}

bool InputFile::Seek(std::int64_t offset) {
    return ::fseeko(stream_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

#endif

InputFile::~InputFile() {
    if (stream_ != nullptr) std::fclose(stream_);
}

std::size_t InputFile::Read(void* buffer, std::size_t count) {
    return std::fread(buffer, 1, count, stream_);
}
