#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "cli/output_failure.h"
#include "cli/platform.h"
#include "run/system_names.h"
#include "run/wide_text_win32.h"

namespace zelvor {

namespace {

// The console that `stream` writes to, or null when it goes to a file, a pipe
// or a device that is no console.
HANDLE ConsoleOf(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) return nullptr;
    return handle;
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
    // _isatty holds for every character device, NUL included; only a console
    // has a console mode.
    return _isatty(_fileno(stream)) != 0 && ConsoleOf(stream) != nullptr;
}

bool ShowsColour(std::FILE* stream) {
    if (!IsTerminal(stream)) return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) == 0) return false;
    // Consoles before Windows 10 refuse the mode: then no colour.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::optional<std::size_t> TerminalWidth(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (handle == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(handle, &info) == 0) {
        return std::nullopt;
    }
    // The window, which is never wider than the buffer whose lines wrap.
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    if (width <= 0) return std::nullopt;
    return static_cast<std::size_t>(width);
}

void WatchTerminalSize() {}

bool TerminalMayHaveResized() {
    return true;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8OfWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool ChangeDirectory(const std::string& directory) {
    const std::optional<std::wstring> wide = WideOfUtf8(directory);
    if (!wide || wide->empty()) {
        errno = wide ? ENOENT : EINVAL;
        return false;
    }
    if (SetCurrentDirectoryW(wide->c_str())) return true;
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE:
            errno = ENOENT;
            break;
        case ERROR_DIRECTORY:
            errno = ENOTDIR;
            break;
        case ERROR_ACCESS_DENIED:
            errno = EACCES;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            errno = ENAMETOOLONG;
            break;
        default:
            errno = EINVAL;
    }
    return false;
}

std::optional<std::string> FilePathOf(const std::string& argument) {
    if (!WideOfUtf8(argument)) return std::nullopt;
    return argument;
}

void IgnoreBrokenPipes() {
    // Nothing to do: a write to a closed pipe fails without a signal here.
}

void WriteText(std::FILE* stream, std::string_view text) {
    if (text.empty()) return;
    // A console shows every character through the wide API, whatever its code
    // page; anything else takes the UTF-8 bytes.
    if (HANDLE console = ConsoleOf(stream)) {
        std::fflush(stream);
        const std::wstring wide = WideOfUtf8Replacing(text);
        DWORD written = 0;
        WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) {
        NoteWriteFailure(stream, errno);
    }
}

}  // namespace zelvor
