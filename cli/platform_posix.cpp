#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cli/platform.h"

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

bool ShowsColour(std::FILE* stream) {
    const char* term = std::getenv("TERM");
    return IsTerminal(stream) && term != nullptr && term[0] != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

bool ChangeDirectory(const std::string& directory) {
    return chdir(directory.c_str()) == 0;
}

std::optional<std::string> FilePathOf(const std::string& argument) {
    return argument;
}

void IgnoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}
