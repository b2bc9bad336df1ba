#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "formats/replace_file_platform.h"

namespace replace_file_platform {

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

std::FILE* StreamOver(int fd) {
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) ::close(fd);
    return stream;
}

bool SyncToDisk(std::FILE* stream) {
    return ::fsync(::fileno(stream)) == 0;
}

// Renaming over a file that is open elsewhere always succeeds here.
bool RenameOver(const std::string& from, const std::string& to, bool& /*inPlace*/) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveFile(const std::string& name) {
    ::unlink(name.c_str());
}

}  // namespace replace_file_platform
