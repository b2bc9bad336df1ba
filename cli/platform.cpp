#include "cli/platform.h"

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
    // _isatty holds for every character device, NUL included; only a console
    // has a console mode.
    const int fd = _fileno(stream);
    if (_isatty(fd) == 0) return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

bool ChangeDirectory(const std::string& directory) {
#ifdef _WIN32
    return _chdir(directory.c_str()) == 0;
#else
    return chdir(directory.c_str()) == 0;
#endif
}

void WriteText(std::FILE* stream, std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}
