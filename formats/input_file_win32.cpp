#include <windows.h>

#include <algorithm>
#include <string>

#include "formats/input_file.h"

namespace {

// The system's text for `error`, without the line end and the full stop.
std::string ErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length > 0 ? std::string(text, length) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!result.empty() && (result.back() == '\r' || result.back() == '\n' ||
                               result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    return result.empty() ? "error " + std::to_string(error) : result;
}

}  // namespace

InputFile::InputFile(const char* path) {
    // Others may read, write, rename and delete meanwhile: a look at an archive
    // or at "fifa.fat" never keeps another run from replacing the fat.
    HANDLE handle =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;  // also a directory
    // Only files on disk: not a console, printer or pipe behind a reserved name.
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return;
    }
    native_ = reinterpret_cast<std::intptr_t>(handle);
    size_ = size.QuadPart;
    NoteOpened(path);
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
        std::size_t ask = std::min(count - done, kLargestRead);
        if (HitsBadByte(static_cast<std::int64_t>(at), ask)) FailRead(ErrorText(ERROR_IO_DEVICE));
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(native_), static_cast<unsigned char*>(buffer) + done,
                      static_cast<DWORD>(ask), &got, &position)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF) break;  // at or past the end of the file
            FailRead(ErrorText(error));
        }
        if (got == 0) break;  // the end of the file
        done += got;
    }
    return done;
}
