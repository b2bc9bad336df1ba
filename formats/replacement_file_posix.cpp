#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "formats/replacement_file.h"

namespace zelvor {

int ReplacementFile::CurrentProcessId() {
    return static_cast<int>(::getpid());
}

// Anything but a regular file is never opened, so that a device, a FIFO or a
// terminal named "fifa.fat" (or a link to one) is neither written to nor
// replaced.
ReplacementFile::TargetState ReplacementFile::ProbeTarget(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) {
        return errno == ENOENT ? TargetState::Missing : TargetState::NotWritable;
    }
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : 0;
        return TargetState::NotWritable;
    }
    int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return TargetState::NotWritable;
    ::close(fd);
    return TargetState::Writable;
}

namespace {

// As many links in a row as Linux follows before it gives up (ELOOP).
constexpr std::size_t kMaxLinks = 40;
constexpr std::size_t kCopyPiece = 64 * 1024;

// A descriptor that is closed when it goes.
struct Descriptor {
    int value;
    explicit Descriptor(int fd) : value(fd) {}
    ~Descriptor() {
        if (value >= 0) ::close(value);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    bool isOpen() const { return value >= 0; }
};

// Locks all of the open file `fd` for writing, for as long as this process
// keeps it open (a record lock, which any POSIX system and NFS keep). False
// with errno EAGAIN where another process holds a lock on it; true also where
// the file system keeps no locks, since there nothing can be told.
bool LockForWriting(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) == 0) return true;
    if (errno != EACCES && errno != EAGAIN) return true;
    errno = EAGAIN;
    return false;
}

struct FollowedLink {
    std::filesystem::path name;
    uid_t owner;
    std::filesystem::path folder;
};

std::filesystem::path FolderOf(const std::filesystem::path& name) {
    return name.has_parent_path() ? name.parent_path() : std::filesystem::path(".");
}

// Why `link` may not be followed, or an empty text. Only as Linux follows links
// where fs.protected_symlinks is set: in a folder that has the sticky bit and
// that anyone may write to (a shared one, mode 1777), only a link of the
// folder's owner or of this process's own user. The run resolves the link
// itself, so the system's own check never sees it.
std::string SharedFolderRefusal(const FollowedLink& link) {
    struct stat folder {};
    if (::stat(link.folder.c_str(), &folder) != 0) return {};
    const mode_t shared = S_ISVTX | S_IWOTH;
    if ((folder.st_mode & shared) != shared) return {};
    if (link.owner == folder.st_uid || link.owner == ::geteuid()) return {};
    return "the link " + link.name.string() +
           " belongs to neither this user nor the owner of its folder, which anyone may write to";
}

}  // namespace

// A fat that is a symbolic link is replaced where the link points, so the link
// stays a link; a dangling one is replaced itself, so nothing is made where it
// points. Every link on the way is resolved here, a folder's as well as the
// file's, so each can be held to the rules of a link that another user may
// have planted: one in a shared folder (as above), and, for a run as root,
// one that leads to a file or folder of another owner than the link's (root
// may write anywhere, so a link of a user's to a folder of the system's would
// otherwise have the file written there).
std::string ReplacementFile::ResolvedTarget(const char* path, std::string& refusal) {
    std::filesystem::path current = path;
    std::vector<FollowedLink> links;
    for (bool followed = true; followed;) {
        followed = false;
        std::filesystem::path prefix;
        for (auto part = current.begin(); part != current.end(); ++part) {
            prefix /= *part;
            struct stat info {};
            if (::lstat(prefix.c_str(), &info) != 0) break;  // the rest does not exist yet
            if (!S_ISLNK(info.st_mode)) continue;
            const bool last = std::next(part) == current.end();
            struct stat to {};
            if (last && ::stat(prefix.c_str(), &to) != 0) break;  // dangling: not followed
            // A loop: the name is refused when it is probed (ELOOP).
            if (links.size() == kMaxLinks) return path;
            std::error_code error;
            const std::filesystem::path target = std::filesystem::read_symlink(prefix, error);
            if (error) return path;
            links.push_back({prefix, info.st_uid, FolderOf(prefix)});
            std::filesystem::path next = target.is_absolute() || !prefix.has_parent_path()
                                             ? target
                                             : prefix.parent_path() / target;
            for (auto rest = std::next(part); rest != current.end(); ++rest) next /= *rest;
            current = std::move(next);
            followed = true;
            break;
        }
    }
    if (links.empty()) return path;
    for (const FollowedLink& link : links) {
        refusal = SharedFolderRefusal(link);
        struct stat to {};
        if (refusal.empty() && ::geteuid() == 0 && ::stat(link.name.c_str(), &to) == 0 &&
            link.owner != to.st_uid) {
            refusal = "the link " + link.name.string() +
                      " leads to a file of another owner than its own, which a run as root "
                      "does not follow";
        }
        if (!refusal.empty()) return {};
    }
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(current, error);
    return error ? current.string() : resolved.string();
}

namespace {

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

bool WriteAll(int fd, const unsigned char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, data, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Overwrites `to` with the bytes of `from`, then removes `from`. `to` is the
// resolved target, so a link put in its place meanwhile is not followed.
bool CopyInPlace(const std::string& from, const std::string& to, bool& inPlace) {
    const int refused = errno;
    Descriptor target(
        ::open(to.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!target.isOpen() || ::fstat(target.value, &info) != 0 || !S_ISREG(info.st_mode)) {
        errno = refused;  // the refusal of the rename stands
        return false;
    }
    // Another run that overwrites it in place at the same time holds it locked
    // for its whole copy: two copies would mix, so this one gives way.
    if (!LockForWriting(target.value)) return false;
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.isOpen()) return false;
    std::vector<unsigned char> piece(kCopyPiece);
    off_t size = 0;
    for (;;) {
        const ssize_t got = ::read(source.value, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        inPlace = true;
        if (!WriteAll(target.value, piece.data(), static_cast<std::size_t>(got))) return false;
        size += got;
    }
    inPlace = true;
    if (::ftruncate(target.value, size) != 0 || ::fsync(target.value) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

// Linux's O_TMPFILE. The name is given later by linking the descriptor's entry
// in /proc, which needs no privilege (unlike linkat with AT_EMPTY_PATH); where
// /proc is missing the file could never be named, so none is made.
int ReplacementFile::CreateUnnamed(const std::string& target) {
#if ZELVOR_HAVE_O_TMPFILE
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (::access(DescriptorPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        errno = EOPNOTSUPP;
        return -1;
    }
    LockForWriting(fd);  // once named, it is told from a leftover by this (RemoveLeftovers)
    return fd;
#else
    (void)target;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

bool ReplacementFile::GiveName(std::FILE* stream, const std::string& name) {
    return ::linkat(AT_FDCWD, DescriptorPath(::fileno(stream)).c_str(), AT_FDCWD, name.c_str(),
                    AT_SYMLINK_FOLLOW) == 0;
}

// Locked for as long as it is open, so that it is never taken for the leftover
// of a run that no longer exists (RemoveLeftovers), not even by a run on
// another machine or in another PID namespace, where this process's ID means
// nothing.
int ReplacementFile::CreateExclusive(const std::string& name) {
    const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) LockForWriting(fd);
    return fd;
}

int ReplacementFile::OpenInPlace(const std::string& target) {
    Descriptor file(
        ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!file.isOpen()) return -1;
    if (::fstat(file.value, &info) != 0) return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = 0;
        return -1;
    }
    if (!LockForWriting(file.value) || ::ftruncate(file.value, 0) != 0) return -1;
    const int fd = file.value;
    file.value = -1;
    return fd;
}

// Only a file of this user's, whose maker no longer exists (kill says so), that
// nobody holds open for writing with a lock (as every run since this check
// does), and that has no other name: never another user's file, nor one that
// a run elsewhere is still writing.
void ReplacementFile::RemoveLeftovers(const std::string& target) {
    const std::filesystem::path targetPath(target);
    const std::filesystem::path folder = FolderOf(targetPath);
    const std::string stem = targetPath.filename().string();
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::optional<int> maker = MakerOf(entry->d_name, stem);
        if (!maker || *maker == CurrentProcessId()) continue;
        // Alive, or another user's (EPERM).
        if (::kill(static_cast<pid_t>(*maker), 0) == 0 || errno != ESRCH) continue;
        const std::filesystem::path name = folder / entry->d_name;
        Descriptor file(
            ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        if (!file.isOpen() || ::fstat(file.value, &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || info.st_nlink != 1) {
            continue;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(file.value, F_SETLK, &lock) != 0) continue;
        ::unlink(name.c_str());
    }
}

// The new file keeps the owner, group and permissions of the one it replaces,
// as far as the process may give them: root (a run with sudo over a user's
// folder) keeps both, an ordinary user at least a group of theirs. The owner
// goes first, since changing it clears the set-user-ID bits.
void ReplacementFile::CopyPermissions(int fd, const char* target) {
    struct stat info {};
    if (::stat(target, &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (::fchown(fd, info.st_uid, info.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
        // Not allowed: the new file stays the process's own.
    }
    ::fchmod(fd, info.st_mode & 07777);
}

std::FILE* ReplacementFile::StreamOver(int fd) {
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) ::close(fd);
    return stream;
}

bool ReplacementFile::SyncToDisk(std::FILE* stream) {
    return ::fsync(::fileno(stream)) == 0;
}

// Renaming over a file that is open elsewhere always succeeds here. In a
// folder with the sticky bit (a shared one, mode 1777) only the owner of a file
// (or of the folder) may replace it; where the file may still be written, it
// is overwritten in place, as where the folder takes no new file.
bool ReplacementFile::RenameOver(const std::string& from, const std::string& to, bool& inPlace) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    const int error = errno;
    if ((error == EPERM || error == EACCES) && ProbeTarget(to.c_str()) == TargetState::Writable) {
        errno = error;
        return CopyInPlace(from, to, inPlace);
    }
    errno = error;
    return false;
}

// The rename (and the link that named a file without a name) reaches the disk
// only with its folder: without this, a power cut could bring back the old fat
// after the run said it was written. A file system that cannot sync a folder
// has nothing to say about it, and the rename has been made.
void ReplacementFile::SyncFolder(const std::string& target) {
    Descriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isOpen()) ::fsync(folder.value);
}

void ReplacementFile::RemoveFile(const std::string& name) {
    ::unlink(name.c_str());
}

}  // namespace zelvor
