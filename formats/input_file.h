// A read-only binary file, opened only if it is a regular file (a directory,
// FIFO or device named like an archive is refused at once and never blocks),
// closed by the destructor. Every read says where it reads: walking a
// directory front to back and probing entries scattered over the file cost one
// system call a read and no seeks.
#pragma once

#include <cstddef>
#include <cstdint>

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
    // arrived (fewer at the end of the file or when reading fails).
    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count);

  private:
    // The platform's handle (input_file_posix.cpp, input_file_win32.cpp): a
    // file descriptor, or a HANDLE; -1 (INVALID_HANDLE_VALUE) when not open.
    static constexpr std::intptr_t kNotOpen = -1;
    std::intptr_t native_ = kNotOpen;
    std::int64_t size_ = 0;
};
