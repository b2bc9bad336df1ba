// A read-only binary file over the C library's buffered stream, opened only if
// it is a regular file (a directory, FIFO or device named like an archive is
// refused at once and never blocks), closed by the destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class InputFile {
  public:
    // Opens `path`; on failure isOpen() is false.
    explicit InputFile(const char* path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return stream_ != nullptr; }
    // Size of the file in bytes when it was opened.
    std::int64_t size() const { return size_; }

    // Reads up to `count` bytes; returns how many arrived.
    std::size_t Read(void* buffer, std::size_t count);
    // Reads one byte, or returns EOF.
    int ReadByte() { return std::getc(stream_); }
    // Seeks to an absolute offset; returns false on failure.
    bool Seek(std::int64_t offset);

  private:
    std::FILE* stream_ = nullptr;
    std::int64_t size_ = 0;
};
