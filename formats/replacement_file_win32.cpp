#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "formats/replacement_file.h"

namespace zelvor {

namespace {

// Every look at the target shares deletion too, so that it never keeps another
// run from renaming its new file over the target.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kCopyPiece = 64 * 1024;

// A handle that is closed when it goes.
struct Handle {
    HANDLE value;
    explicit Handle(HANDLE h) : value(h) {}
    ~Handle() {
        if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool isOpen() const { return value != INVALID_HANDLE_VALUE; }
};

// `path` (UTF-8) for the wide API; an invalid byte as U+FFFD, which names no
// file that can be made.
std::wstring Wide(const std::string& path) {
    if (path.empty()) return {};
    const int length = static_cast<int>(path.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, path.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), length, wide.data(), size);
    return wide;
}

void SetErrnoFrom(DWORD error) {
    errno = (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) ? ENOSPC
            : (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
               error == ERROR_LOCK_VIOLATION)
                ? EACCES
                : EIO;
}

// Overwrites `to` with the bytes of `from`, then removes `from`.
bool CopyInPlace(const std::string& from, const std::string& to, bool& inPlace) {
    Handle target(CreateFileW(Wide(to).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target.isOpen()) {
        errno = EACCES;  // the refusal of the rename stands
        return false;
    }
    Handle source(CreateFileW(Wide(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.isOpen()) {
        SetErrnoFrom(GetLastError());
        return false;
    }
    std::vector<unsigned char> piece(kCopyPiece);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source.value, piece.data(), kCopyPiece, &got, nullptr)) {
            SetErrnoFrom(GetLastError());
            return false;
        }
        if (got == 0) break;
        inPlace = true;
        DWORD written = 0;
        if (!WriteFile(target.value, piece.data(), got, &written, nullptr) || written != got) {
            SetErrnoFrom(GetLastError());
            return false;
        }
    }
    inPlace = true;
    if (!SetEndOfFile(target.value) || !FlushFileBuffers(target.value)) {
        SetErrnoFrom(GetLastError());
        return false;
    }
    CloseHandle(source.value);
    source.value = INVALID_HANDLE_VALUE;
    DeleteFileW(Wide(from).c_str());
    return true;
}

}  // namespace

int ReplacementFile::CurrentProcessId() {
    return _getpid();
}

ReplacementFile::TargetState ReplacementFile::ProbeTarget(const char* path) {
    const std::wstring wide = Wide(path);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return TargetState::Writable;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return TargetState::Missing;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
    } else {
        SetErrnoFrom(error);
    }
    return TargetState::NotWritable;
}

std::string ReplacementFile::ResolvedTarget(const char* path, std::string&) {
    return path;
}

// Windows has no file without a name: the temporary file is always named.
int ReplacementFile::CreateUnnamed(const std::string&) {
    errno = EOPNOTSUPP;
    return -1;
}

bool ReplacementFile::GiveName(std::FILE*, const std::string&) {
    errno = EOPNOTSUPP;
    return false;
}

// Shares deletion, so that a console control handler can remove it while it
// is open (InterruptionGuard): it goes when the last handle closes.
int ReplacementFile::CreateExclusive(const std::string& name) {
    HANDLE handle = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            errno = EEXIST;
        } else if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) {
            errno = ENOENT;
        } else {
            SetErrnoFrom(error);
        }
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EIO;
    }
    return fd;
}

void ReplacementFile::CopyPermissions(int, const char*) {}

std::FILE* ReplacementFile::StreamOver(int fd) {
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) _close(fd);
    return stream;
}

std::FILE* ReplacementFile::OpenForOverwrite(const std::string& path) {
    return _wfopen(Wide(path).c_str(), L"wb");
}

bool ReplacementFile::SyncToDisk(std::FILE* stream) {
    return _commit(_fileno(stream)) == 0;
}

bool ReplacementFile::RenameOver(const std::string& from, const std::string& to, bool& inPlace) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    const DWORD error = GetLastError();
    // A file that another program holds open without sharing deletion (a
    // running game, a viewer, another run's look at it) cannot be replaced,
    // but where that program shares writing it can be overwritten in place.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
        return CopyInPlace(from, to, inPlace);
    }
    SetErrnoFrom(error);
    return false;
}

// MOVEFILE_WRITE_THROUGH has already waited for the rename to reach the disk.
void ReplacementFile::SyncFolder(const std::string&) {}

void ReplacementFile::RemoveFile(const std::string& name) {
    _wunlink(Wide(name).c_str());
}

}  // namespace zelvor
