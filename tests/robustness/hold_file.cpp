// hold_file: holds a file open as another program would (a running game, a
// viewer), for the tests of a "fifa.fat" that is in use.
//   hold_file SHARING PATH
// SHARING names what others may do meanwhile: any of r (read), w (write) and
// d (delete); a D instead of d also asks for delete access itself. Prints
// "held" (or "failed") on standard output once the file is open, and keeps it
// open until standard input ends.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: hold_file SHARING PATH\n", stderr);
        return 2;
    }
    const std::string sharing = argv[1];
    DWORD share = 0;
    DWORD access = GENERIC_READ;
    for (char c : sharing) {
        if (c == 'r') share |= FILE_SHARE_READ;
        if (c == 'w') share |= FILE_SHARE_WRITE;
        if (c == 'd' || c == 'D') share |= FILE_SHARE_DELETE;
        if (c == 'D') access |= DELETE;
    }
    HANDLE file =
        CreateFileA(argv[2], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::puts(file != INVALID_HANDLE_VALUE ? "held" : "failed");
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return 0;
}
