#include "formats/replace_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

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

enum class TargetState { Missing, Writable, NotWritable };

#ifdef _WIN32

int CurrentProcessId() {
    return _getpid();
}

// Whether `path` can be opened for writing: not when it has the read-only
// attribute, is a directory or is locked by another program.
TargetState ProbeTarget(const char* path) {
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return TargetState::Writable;
    }
    return GetLastError() == ERROR_FILE_NOT_FOUND ? TargetState::Missing : TargetState::NotWritable;
}

std::string ResolvedTarget(const char* path) {
    return path;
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

TargetState ProbeTarget(const char* path) {
    int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return TargetState::Writable;
    }
    return errno == ENOENT ? TargetState::Missing : TargetState::NotWritable;
}

// A fat that is a symbolic link is replaced where the link points, so the link
// stays a link.
std::string ResolvedTarget(const char* path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? std::string(path) : resolved.string();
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

ReplacementFile::ReplacementFile(const char* path) : target_(ResolvedTarget(path)) {
    const TargetState state = ProbeTarget(target_.c_str());
    if (state == TargetState::NotWritable) return;
    if (OpenTemporary()) return;
    // The folder may not take a new file although the file itself may be
    // written: then it is overwritten in place, the only way left. Not when the
    // disk is full: that would lose the old file for a new one that cannot fit.
    const bool folderRefused = errno == EACCES || errno == EPERM;
    if (state == TargetState::Writable && folderRefused) {
        stream_ = std::fopen(target_.c_str(), "wb");
        inPlace_ = stream_ != nullptr;
    }
}

bool ReplacementFile::OpenTemporary() {
    static int counter = 0;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        std::string name = target_ + ".new-" + std::to_string(CurrentProcessId()) + "-" +
                           std::to_string(++counter);
        int fd = CreateExclusive(name);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        CopyPermissions(fd, target_.c_str());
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
            return false;
        }
        temporary_ = std::move(name);
        return true;
    }
    return false;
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
    if (!temporary_.empty() && !RenameOver(temporary_, target_)) return Fail();
    committed_ = true;
    return true;
}
