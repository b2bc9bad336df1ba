#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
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

// `wide` in UTF-8, as the paths here are.
std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

// A file that another program holds open, sharing no writing, is busy: no
// right of this user would let the run write it.
void SetErrnoFrom(DWORD error) {
    errno = (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)     ? ENOSPC
            : error == ERROR_SHARING_VIOLATION                                ? EBUSY
            : (error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION) ? EACCES
                                                                              : EIO;
}

// Locks all of the file `handle` for writing until it is closed. False with
// errno EAGAIN where another process holds a lock on any of it.
bool LockForWriting(HANDLE handle) {
    OVERLAPPED whole{};
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &whole)) {
        return true;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION) return true;  // a file system without locks
    errno = EAGAIN;
    return false;
}

// Overwrites `to` with the bytes of `from`, then removes `from`.
bool CopyInPlace(const std::string& from, const std::string& to, bool& inPlace) {
    Handle target(CreateFileW(Wide(to).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target.isOpen()) {
        // The refusal of the rename stands, or the holder shares no writing.
        const DWORD error = GetLastError();
        errno = error == ERROR_SHARING_VIOLATION ? EBUSY : EACCES;
        return false;
    }
    // Another run that overwrites it in place at the same time holds it locked
    // for its whole copy: two copies would mix, so this one gives way.
    if (!LockForWriting(target.value)) return false;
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

int ReplacementFile::OpenInPlace(const std::string& target) {
    Handle file(CreateFileW(Wide(target).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) {
        SetErrnoFrom(GetLastError());
        return -1;
    }
    if (!LockForWriting(file.value)) return -1;
    if (!SetEndOfFile(file.value)) {
        SetErrnoFrom(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.value), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        errno = EIO;
        return -1;
    }
    file.value = INVALID_HANDLE_VALUE;  // the descriptor owns it now
    return fd;
}

namespace {

bool ProcessExists(DWORD id) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

}  // namespace

// Only one whose maker no longer runs and that nobody holds open: it is opened
// sharing nothing, which fails while any process has it open, and deleted as
// it is closed.
void ReplacementFile::RemoveLeftovers(const std::string& target) {
    const std::size_t slash = target.find_last_of("\\/");
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string stem = target.substr(folder.size());
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(Wide(target + ".new-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = Utf8(found.cFileName);
        const std::optional<int> maker = MakerOf(name, stem);
        if (!maker || *maker == CurrentProcessId() || ProcessExists(static_cast<DWORD>(*maker))) {
            continue;
        }
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            0) {
            continue;
        }
        Handle file(CreateFileW(Wide(folder + name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void ReplacementFile::CopyPermissions(int, const char*) {}

std::FILE* ReplacementFile::StreamOver(int fd) {
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) _close(fd);
    return stream;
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
