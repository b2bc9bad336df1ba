#include <windows.h>

#include <algorithm>

#include "formats/input_file.h"

InputFile::InputFile(const char* path) {
    // The sharing of the C library's fopen: others may read and write meanwhile.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;  // also a directory
    // Only files on disk: not a console, printer or pipe behind a reserved name.
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return;
    }
    native_ = reinterpret_cast<std::intptr_t>(handle);
    size_ = size.QuadPart;
}

InputFile::~InputFile() {
    if (isOpen()) CloseHandle(reinterpret_cast<HANDLE>(native_));
}

bool InputFile::isOpen() const {
    return native_ != kNotOpen;
}

std::size_t InputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
    // One read at a time stays far below the 4 GiB that a ReadFile call can ask for.
    constexpr std::size_t kLargestRead = 1u << 30;
    std::size_t done = 0;
    while (done < count && offset >= 0) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        const auto ask = static_cast<DWORD>(std::min(count - done, kLargestRead));
        if (!ReadFile(reinterpret_cast<HANDLE>(native_), static_cast<unsigned char*>(buffer) + done,
                      ask, &got, &position) ||
            got == 0) {
            break;  // the end of the file, or a failure
        }
        done += got;
    }
    return done;
}
