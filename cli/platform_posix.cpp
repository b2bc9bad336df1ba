#include <signal.h>
#include <unistd.h>

#include "cli/platform.h"

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

bool ChangeDirectory(const std::string& directory) {
    return chdir(directory.c_str()) == 0;
}

void IgnoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}
