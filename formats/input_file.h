// A read-only binary file, opened only if it is a regular file (a directory,
// FIFO or device named like an archive is refused at once and never blocks),
// closed by the destructor. Every read says where it reads: walking a
// directory front to back and probing entries scattered over the file cost one
// system call a read and no seeks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Bytes of a file: `count` of them from `offset` on.
struct FileRange {
    std::int64_t offset = 0;
    std::size_t count = 0;
};

class InputFile {
  public:
    // Opens `path`; on failure isOpen() is false.
    explicit InputFile(const char* path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const;
    // Size of the file in bytes when it was opened.
    std::int64_t size() const { return size_; }

    // Reads up to `count` bytes from file offset `offset` on; returns how many
    // arrived, fewer only where the file ends. A read that fails (the device
    // reports an error) throws FormatError with "Cannot read file: NAME (REASON)":
    // a failure is never taken for the end of the file.
    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count);

    // Reads all `count` bytes at `offset` if the system has them at hand, in its
    // cache, and returns true; otherwise returns false without waiting for the
    // device, also where the file ends or a read would fail (ReadAt tells then).
    bool ReadIfCached(std::int64_t offset, void* buffer, std::size_t count);
    // Asks the system to fetch `ranges` from the device now, all of them at
    // once, for the reads that follow. Returns without waiting for them; where
    // the system cannot be asked, it does nothing.
    void Prefetch(std::span<const FileRange> ranges);

    // For tests: every file opened as `path` from now on behaves as if the
    // byte at `offset` lay on a bad sector. A read that starts there fails as
    // the device would fail it; one that starts before it ends just before it,
    // and the next read starts there. An empty `path` ends the simulation.
    static void SimulateBadByteForTesting(const std::string& path, std::int64_t offset);
    // For tests: from now on every `every`th call of ReadIfCached (1: every
    // call) finds its bytes missing from the cache, as after a boot; 0 ends it.
    static void SimulateCacheMissesForTesting(int every);

  private:
    // Keeps what the messages and the simulated bad byte need of an opened file.
    void NoteOpened(const char* path);
    // Where the simulated bad byte shortens or fails a read of `count` bytes at
    // `at`: true when the read fails; otherwise `count` may have been cut.
    bool HitsBadByte(std::int64_t at, std::size_t& count) const;
    // Whether ReadIfCached is to miss because of a simulation for tests.
    bool SimulatesMiss(std::int64_t at, std::size_t count) const;
    // Throws the failure of a read, with the platform's `reason`.
    [[noreturn]] void FailRead(const std::string& reason) const;

    // The platform's handle (input_file_posix.cpp, input_file_win32.cpp): a
    // file descriptor, or a HANDLE; -1 (INVALID_HANDLE_VALUE) when not open.
    static constexpr std::intptr_t kNotOpen = -1;
    std::intptr_t native_ = kNotOpen;
    std::int64_t size_ = 0;
    std::string path_;
    std::int64_t badByte_ = -1;  // none
    bool asksCache_ = true;      // false once the system has refused ReadIfCached's way
    // Windows: the mapping of the file through which Prefetch asks for its
    // pages, made on first use (0: none yet, -1: none to be had).
    std::intptr_t mapping_ = 0;
};
