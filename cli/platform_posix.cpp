/*
 * Asks the terminal its questions through POSIX calls and writes output through stdio. The resize
 * flag ties two functions together: WatchTerminalSize installs the handler that sets it, and
 * TerminalMayHaveResized reads and clears it, so without the first call the second keeps returning
 * false.
 */
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "cli/output_failure.h"
#include "cli/platform.h"

namespace zelvor {

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

bool ShowsColour(std::FILE* stream) {
    const char* term = std::getenv("TERM");
    return IsTerminal(stream) && term != nullptr && term[0] != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

std::optional<std::size_t> TerminalWidth(std::FILE* stream) {
    winsize size{};
    // The call can succeed and still report 0 columns, which counts as a width that is not known.
    if (::ioctl(fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return size.ws_col;
}

namespace {

// Of this type because a signal handler may portably write it.
volatile std::sig_atomic_t terminalResized = 0;

void NoteTerminalResized(int) {
    terminalResized = 1;
}

}  // namespace

void WatchTerminalSize() {
    struct sigaction handler {};
    handler.sa_handler = NoteTerminalResized;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;  // a read at a question goes on
    ::sigaction(SIGWINCH, &handler, nullptr);
}

bool TerminalMayHaveResized() {
    if (terminalResized == 0) return false;
    // Cleared before the width is read again: a resize after this is noted anew.
    terminalResized = 0;
    return true;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // With an argc of 0 the range is empty instead of starting past its end.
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
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size()) {
        // errno is read at once, before another call can change it.
        NoteWriteFailure(stream, errno);
    }
}

}  // namespace zelvor
