/*
 * Replaces a file by writing its new content elsewhere and putting it in place at the end. The
 * constructor tries an unnamed temporary file, then a named one, and overwrites the target itself
 * only if the folder refuses both. Write fills whichever stream was opened, and Commit must follow
 * the last Write, since without it the destructor discards a temporary file. The guard watches
 * temporary_ while that name is in use, and failures travel through errno until they are stored in
 * error_ or errorNumber_.
 */
#include "formats/replacement_file.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace zelvor {

namespace {

constexpr int kTemporaryNameAttempts = 100;

// Why a file cannot be overwritten in place while another program does so.
constexpr char kLockedReason[] = "another program holds it locked for writing";

}  // namespace

ReplacementFile::ReplacementFile(const char* path) {
    target_ = ResolvedTarget(path, error_);
    if (!error_.empty()) return;
    RemoveLeftovers(target_);
    const TargetState state = ProbeTarget(target_.c_str());
    if (state == TargetState::NotWritable) {
        errorNumber_ = errno;
        return;
    }
    if (OpenUnnamed() || OpenTemporary()) return;
    errorNumber_ = errno;
    // The folder may not take a new file although the file itself may be
    // written: then it is overwritten in place, the only way left. Not when the
    // disk is full: that would lose the old file for a new one that cannot fit.
    const bool folderRefused = errno == EACCES || errno == EPERM;
    if (state == TargetState::Writable && folderRefused) {
        const int fd = OpenInPlace(target_);
        stream_ = fd >= 0 ? StreamOver(fd) : nullptr;
        inPlace_ = stream_ != nullptr;
        if (stream_ != nullptr) return;
        errorNumber_ = errno;
        if (errno == EAGAIN) error_ = kLockedReason;
    }
}

constexpr std::string_view kTemporaryMark = ".new-";

std::string ReplacementFile::NextTemporaryName() const {
    // One counter serves all objects of the process, so a retry or a second target gets a new
    // number.
    static int counter = 0;
    return target_ + std::string(kTemporaryMark) + std::to_string(CurrentProcessId()) + "-" +
           std::to_string(++counter);
}

// With the stem "a.fat", "a.fat.new-412-3" gives 412. "a.fat.new-0412-3" and "a.fat.new-412-3-1"
// give nothing: the first has a leading zero, and the second leaves "3-1" after the first dash,
// which is not a number.
std::optional<int> ReplacementFile::MakerOf(std::string_view name, std::string_view stem) {
    if (!name.starts_with(stem)) return std::nullopt;
    name.remove_prefix(stem.size());
    if (!name.starts_with(kTemporaryMark)) return std::nullopt;
    name.remove_prefix(kTemporaryMark.size());
    const std::size_t dash = name.find('-');
    const auto number = [](std::string_view text) -> std::optional<int> {
        // Up to 9 digits, so that it fits; no sign, no leading zero.
        if (text.empty() || text.size() > 9 || text[0] == '0' ||
            text.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        int value = 0;
        for (const char digit : text) value = value * 10 + (digit - '0');
        return value;
    };
    if (dash == std::string_view::npos || !number(name.substr(dash + 1))) return std::nullopt;
    return number(name.substr(0, dash));
}

bool ReplacementFile::OpenUnnamed() {
    const int fd = CreateUnnamed(target_);
    if (fd < 0) return false;
    CopyPermissions(fd, target_.c_str());
    stream_ = StreamOver(fd);
    unnamed_ = stream_ != nullptr;
    return unnamed_;
}

bool ReplacementFile::OpenTemporary() {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporary_ = NextTemporaryName();
        guard_.Watch(temporary_);
        int fd = CreateExclusive(temporary_);
        if (fd < 0) {
            // Cleaning up may change errno, but the EEXIST test below and the constructor's folder
            // test need the value from the failed creation.
            const int error = errno;
            // The guard may hold a pointer into temporary_, so it must let go before the string is
            // cleared.
            guard_.Unwatch();
            temporary_.clear();
            errno = error;
            if (errno == EEXIST) continue;
            return false;
        }
        CopyPermissions(fd, target_.c_str());
        stream_ = StreamOver(fd);
        if (stream_ == nullptr) {
            RemoveFile(temporary_);
            guard_.Unwatch();
            temporary_.clear();
            return false;
        }
        return true;
    }
    // After 100 taken names errno is still EEXIST, which the constructor does not treat as a
    // refusal by the folder, so the target is not overwritten in place.
    return false;
}

bool ReplacementFile::NameUnnamed() {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporary_ = NextTemporaryName();
        guard_.Watch(temporary_);
        if (GiveName(stream_, temporary_)) return true;
        const int error = errno;
        guard_.Unwatch();
        temporary_.clear();
        errno = error;
        if (errno != EEXIST) return false;
    }
    return false;
}

ReplacementFile::~ReplacementFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    // A successful Commit leaves the old name in temporary_, so committed_ is what prevents a
    // removal here. The guard lets go only afterwards, so the file stays watched until it is gone.
    if (!committed_ && !temporary_.empty()) RemoveFile(temporary_);
    guard_.Unwatch();
}

bool ReplacementFile::Fail() {
    // Only the first failure is kept; a later one, often just its consequence, does not replace
    // the reason.
    if (error_.empty()) {
        errorNumber_ = errno;
        error_ = errno == EAGAIN ? kLockedReason
                 : errno != 0    ? std::strerror(errno)
                                 : "write error";
    }
    return false;
}

bool ReplacementFile::Write(const void* data, std::size_t count) {
    // Cleared so that Fail does not report a stale error; if the failing call sets none, the text
    // is "write error".
    errno = 0;
    if (std::fwrite(data, 1, count, stream_) != count) return Fail();
    return true;
}

bool ReplacementFile::Commit() {
    errno = 0;
    if (std::fflush(stream_) != 0 || !SyncToDisk(stream_)) return Fail();
    // The name comes after the flush, so it never stands for incomplete content, and before the
    // close, because an unnamed file vanishes with its last descriptor.
    if (unnamed_ && !NameUnnamed()) return Fail();
    std::FILE* stream = stream_;
    // fclose gives up the stream even when it fails, so the member is cleared first to keep the
    // destructor from closing it again.
    stream_ = nullptr;
    if (std::fclose(stream) != 0) return Fail();
    if (!temporary_.empty()) {
        if (!RenameOver(temporary_, target_, inPlace_)) return Fail();
        SyncFolder(target_);
    }
    committed_ = true;
    return true;
}

}  // namespace zelvor
