#include "cli/output_failure.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace zelvor {

namespace {

struct NotedFailure {
    std::FILE* stream = nullptr;
    int error = 0;
};

// The console writes to standard output and standard error, and a test to a
// few streams of its own.
std::array<NotedFailure, 4> noted;

}  // namespace

void NoteWriteFailure(std::FILE* stream, int error) {
    for (NotedFailure& slot : noted) {
        if (slot.stream == stream) return;
        if (slot.stream == nullptr) {
            slot = {stream, error != 0 ? error : -1};
            return;
        }
    }
}

int OutputFailureOf(std::FILE* stream) {
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    const int flushError = errno;
    if (flushed && std::ferror(stream) == 0) return 0;
    for (const NotedFailure& slot : noted) {
        if (slot.stream == stream) return slot.error;
    }
    return flushError != 0 ? flushError : -1;
}

std::string OutputFailureText(int error) {
    if (error == EPIPE) return {};
    return std::string("cannot write to standard output: ") +
           (error > 0 ? std::strerror(error) : "write error");
}

}  // namespace zelvor
