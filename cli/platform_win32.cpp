#include <direct.h>
#include <io.h>
#include <windows.h>

#include "cli/platform.h"

bool IsTerminal(std::FILE* stream) {
    // _isatty holds for every character device, NUL included; only a console
    // has a console mode.
    const int fd = _fileno(stream);
    if (_isatty(fd) == 0) return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool ChangeDirectory(const std::string& directory) {
    return _chdir(directory.c_str()) == 0;
}

void IgnoreBrokenPipes() {
    // Nothing to do: a write to a closed pipe fails without a signal here.
}
