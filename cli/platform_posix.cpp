#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "cli/platform.h"

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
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

void WriteText(std::FILE* stream, std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}
