/*
 * Supplies the Windows calls for replacing a file: probing the target, making a temporary file
 * beside it, flushing that and moving it over the target. CreateUnnamed and GiveName refuse every
 * request, which leaves CreateExclusive as the way to make the file.
 */
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "formats/replace_file_platform.h"

namespace replace_file_platform {

int CurrentProcessId() {
    return _getpid();
}

TargetState ProbeTarget(const char* path) {
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return TargetState::Writable;
    }
    // A missing folder gives ERROR_PATH_NOT_FOUND instead, so it counts as NotWritable.
    return GetLastError() == ERROR_FILE_NOT_FOUND ? TargetState::Missing : TargetState::NotWritable;
}

std::string ResolvedTarget(const char* path) {
    return path;
}

// Windows has no file without a name: the temporary file is always named.
int CreateUnnamed(const std::string&) {
    errno = EOPNOTSUPP;
    return -1;
}

bool GiveName(std::FILE*, const std::string&) {
    errno = EOPNOTSUPP;
    return false;
}

int CreateExclusive(const std::string& name) {
    return _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}

void CopyPermissions(int, const char*) {}

std::FILE* StreamOver(int fd) {
    std::FILE* stream = _fdopen(fd, "wb");
    // The stream owns fd only on success; closing it here means the caller has no descriptor to
    // close in either case.
    if (stream == nullptr) _close(fd);
    return stream;
}

bool SyncToDisk(std::FILE* stream) {
    return _commit(_fileno(stream)) == 0;
}

bool RenameOver(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    // MoveFileExA reports through GetLastError and leaves errno alone, so callers see EACCES
    // whatever the cause.
    errno = EACCES;
    return false;
}

void RemoveFile(const std::string& name) {
    _unlink(name.c_str());
}

}  // namespace replace_file_platform
