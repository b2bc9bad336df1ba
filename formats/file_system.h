// Everything the formats and the run ask of the operating system's file
// system, behind one interface: opening and reading a file, the look into the
// cache, the listing of the current directory, the writing of a file's new
// version. FileSystem::Default() is the
// real system (one source file a platform, picked by CMake); a FileSystemWrapper
// passes every call on to another file system, so that a caller can change
// what some of them do and leave the rest to the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "formats/format_error.h"

namespace zelvor {

// Bytes of a file: `count` of them from `offset` on.
struct FileRange {
    std::int64_t offset = 0;
    std::size_t count = 0;
};

// A read-only binary file, open until it is destroyed. Every read says where
// it reads: walking a directory front to back and probing entries scattered
// over the file cost one system call a read and no seeks.
class InputFile {
  public:
    virtual ~InputFile() = default;

    // Size of the file in bytes when it was opened.
    virtual std::int64_t size() const = 0;

    // Reads up to `count` bytes from file offset `offset` on; returns how many
    // arrived, fewer only where the file ends. A read that fails (the device
    // reports an error) throws ReadFailure(path, REASON): a failure is never
    // taken for the end of the file.
    virtual std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) = 0;

    // Reads all `count` bytes at `offset` if the system has them at hand, in its
    // cache, and returns true; otherwise returns false without waiting for the
    // device, also where the file ends or a read would fail (ReadAt tells then).
    virtual bool ReadIfCached(std::int64_t offset, void* buffer, std::size_t count) = 0;
    // Asks the system to fetch `ranges` from the device now, all of them at
    // once, for the reads that follow. Returns without waiting for them; where
    // the system cannot be asked, it does nothing.
    virtual void Prefetch(std::span<const FileRange> ranges) = 0;

    // Tells the file that it is read in many small pieces all over (an
    // archive's directory and the first bytes of its entries): on Windows its
    // reads then copy out of views of the file's mapping, without a system
    // call each. A file that other programs may shorten or replace meanwhile
    // (the fat) is not told so: on Windows its mapping would keep them from it.
    virtual void ReadInPieces() {}
};

// The failure of a read of the file opened as `path`, for the system's `reason`:
// "Cannot read file: NAME (REASON)".
inline FormatError ReadFailure(std::string_view path, std::string_view reason) {
    std::string text("Cannot read file: ");
    text.append(path).append(" (").append(reason).append(")");
    return FormatError(std::move(text));
}

// A name of the current directory in the system's own characters: UTF-16 code
// units on Windows, bytes elsewhere.
using SystemName = std::filesystem::path::string_type;

// The entries of the current directory, one at a time, in the order in which
// the system gives them ("." and ".." left out).
class DirectoryListing {
  public:
    virtual ~DirectoryListing() = default;
    // Sets `name` to the next entry's name; false when none is left.
    virtual bool Next(SystemName& name) = 0;
};

// A new version of a file, written while the old one stays in place, which
// takes the old one's place on Commit (the system's: formats/replacement_file.h).
class OutputFile {
  public:
    virtual ~OutputFile() = default;

    // False when it could not be opened; error() then says why, or is empty
    // where there is nothing to say beyond that.
    virtual bool isOpen() const = 0;
    // True when the target itself is being overwritten, so that a failure
    // leaves it incomplete.
    virtual bool inPlace() const = 0;

    // Each returns false on failure; error() then tells why.
    virtual bool Write(const void* data, std::size_t count) = 0;
    // Puts the new version in the old one's place.
    virtual bool Commit() = 0;

    virtual const std::string& error() const = 0;
    // errno of the system call that failed, once one has; 0 when none is
    // known, when error() tells a refusal of its own, or for a target that is
    // no regular file.
    virtual int errorNumber() const { return 0; }
};

// What a failed write of a new version of `path` through `file` says: "Cannot
// write file: PATH (REASON). " and whether the previous file was left
// unchanged or the file, overwritten in place, is incomplete and must be
// written again.
inline std::string WriteFailureText(std::string_view path, const OutputFile& file) {
    std::string text("Cannot write file: ");
    text.append(path).append(" (").append(file.error()).append("). ");
    text.append(file.inPlace() ? "The file is incomplete and must be written again."
                               : "The previous file was left unchanged.");
    return text;
}

// Every path is a name relative to the current directory or a whole path, in
// the system's narrow names (Default) or in UTF-8 (Utf8Paths). On Windows both
// reach the wide API: a narrow name is converted from the ANSI code page, as
// the ANSI API would convert it, a UTF-8 one holds any name, also one that
// the code page lacks. Elsewhere a path is bytes, and both are the same.
class FileSystem {
  public:
    // The operating system's own, for paths in the system's narrow names: the
    // names that DirectorySearch gives and that the game opens.
    static FileSystem& Default();
    // The operating system's own, for paths in UTF-8: the paths typed on the
    // command line.
    static FileSystem& Utf8Paths();

    virtual ~FileSystem() = default;

    // Opens `path` for reading, only if it is a regular file (a directory,
    // FIFO or device named like an archive is refused at once and never
    // blocks). Null when it cannot be opened, with errno saying why: EISDIR
    // for a directory, 0 for anything else that is no regular file. Others may
    // write, rename and delete the file meanwhile.
    virtual std::unique_ptr<InputFile> OpenInput(const char* path) = 0;

    // Asks the system to fetch the first `count` bytes of the file `path`
    // from the device now, for an OpenInput of it that follows; returns
    // without waiting. Nothing where the system cannot be asked or `path` is
    // no regular file.
    virtual void PrefetchHead(const char* path, std::size_t count) { (void)path, (void)count; }

    // The entries of the current directory, at least all whose names `pattern`
    // ("*" followed by a suffix, such as "*.big") matches: on Windows those
    // that the system matches, also through their 8.3 short names ("a.bigold"
    // as "A~1.BIG"); elsewhere every entry. Null when the directory cannot be
    // read or, on Windows, nothing matches.
    virtual std::unique_ptr<DirectoryListing> ListDirectory(const char* pattern) = 0;

    // Begins a new version of the file `path`. Never null: one that could not
    // be opened says so through isOpen().
    virtual std::unique_ptr<OutputFile> ReplaceFile(const char* path) = 0;

    // The path of the current directory in UTF-8, or "." when the system
    // cannot tell it.
    virtual std::string CurrentDirectory();
};

// A file system that passes every call on to `target`; a subclass changes
// the calls it overrides.
class FileSystemWrapper : public FileSystem {
  public:
    explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

    FileSystem& target() const { return target_; }

    std::unique_ptr<InputFile> OpenInput(const char* path) override {
        return target_.OpenInput(path);
    }
    void PrefetchHead(const char* path, std::size_t count) override {
        target_.PrefetchHead(path, count);
    }
    std::unique_ptr<DirectoryListing> ListDirectory(const char* pattern) override {
        return target_.ListDirectory(pattern);
    }
    std::unique_ptr<OutputFile> ReplaceFile(const char* path) override {
        return target_.ReplaceFile(path);
    }
    std::string CurrentDirectory() override { return target_.CurrentDirectory(); }

  private:
    FileSystem& target_;
};

}  // namespace zelvor
