#include "formats/replace_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int kTemporaryNameAttempts = 100;

#ifdef _WIN32

int CurrentProcessId() {
    return _getpid();
}

// True unless `path` exists and cannot be opened for writing (read-only
// attribute, a directory, locked by another program).
bool TargetIsWritable(const char* path) {
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return true;
    }
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND;
}

int CreateExclusive(const std::string& name) {
    return _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}

void CopyPermissions(int, const char*) {}

bool SyncToDisk(std::FILE* stream) {
    return _commit(_fileno(stream)) == 0;
}

bool RenameOver(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    errno = EACCES;
    return false;
}

void RemoveFile(const std::string& name) {
    _unlink(name.c_str());
}

#else

int CurrentProcessId() {
    return static_cast<int>(::getpid());
}

bool TargetIsWritable(const char* path) {
    int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == ENOENT;
}

int CreateExclusive(const std::string& name) {
    return ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
}

// The new file keeps the permissions of the one it replaces.
void CopyPermissions(int fd, const char* target) {
    struct stat info {};
    if (::stat(target, &info) == 0 && S_ISREG(info.st_mode)) ::fchmod(fd, info.st_mode & 07777);
}

bool SyncToDisk(std::FILE* stream) {
    return ::fsync(::fileno(stream)) == 0;
}

bool RenameOver(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveFile(const std::string& name) {
    ::unlink(name.c_str());
}

#endif

}  // namespace

ReplacementFile::ReplacementFile(const char* path) : target_(path) {
    if (!TargetIsWritable(path)) return;
    static int counter = 0;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        std::string name = target_ + ".new-" + std::to_string(CurrentProcessId()) + "-" +
                           std::to_string(++counter);
        int fd = CreateExclusive(name);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        CopyPermissions(fd, path);
#ifdef _WIN32
        stream_ = _fdopen(fd, "wb");
#else
        stream_ = ::fdopen(fd, "wb");
#endif
        if (stream_ == nullptr) {
#ifdef _WIN32
            _close(fd);
#else
            ::close(fd);
#endif
            RemoveFile(name);
            return;
        }
        temporary_ = std::move(name);
        return;
    }
}

ReplacementFile::~ReplacementFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (!committed_ && !temporary_.empty()) RemoveFile(temporary_);
}

bool ReplacementFile::Fail() {
    if (error_.empty()) error_ = errno != 0 ? std::strerror(errno) : "write error";
    return false;
}

bool ReplacementFile::Write(const void* data, std::size_t count) {
    errno = 0;
    if (std::fwrite(data, 1, count, stream_) != count) return Fail();
    return true;
}

bool ReplacementFile::Commit() {
    errno = 0;
    if (std::fflush(stream_) != 0 || !SyncToDisk(stream_)) return Fail();
    std::FILE* stream = stream_;
    stream_ = nullptr;
    if (std::fclose(stream) != 0) return Fail();
    if (!RenameOver(temporary_, target_)) return Fail();
    committed_ = true;
    return true;
}
