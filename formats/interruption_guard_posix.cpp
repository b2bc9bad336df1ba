#include "formats/interruption_guard.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace zelvor {

namespace {

// The signals that end a process by default and that a user or the system
// sends to stop a run.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// Guards do not nest in practice; the outermost one does the work.
int activeGuards = 0;
struct sigaction previousEnding[kEndingCount];
bool replacedEnding[kEndingCount] = {};
struct sigaction previousFileSize;
bool replacedFileSize = false;

std::atomic<const char*> watchedName{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void RemoveWatchedAndEnd(int signal) {
    const int savedErrno = errno;
    if (const char* name = watchedName.load()) ::unlink(name);
    // The signal then does what it would have done without the guard: it is
    // blocked while this handler runs and ends the process on its return.
    for (std::size_t i = 0; i < kEndingCount; ++i) {
        if (kEndingSignals[i] == signal) ::sigaction(signal, &previousEnding[i], nullptr);
    }
    ::raise(signal);
    errno = savedErrno;
}

bool IsDefault(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

}  // namespace

InterruptionGuard::InterruptionGuard() {
    if (activeGuards++ > 0) return;
    struct sigaction handler {};
    handler.sa_handler = RemoveWatchedAndEnd;
    ::sigemptyset(&handler.sa_mask);
    for (int signal : kEndingSignals) ::sigaddset(&handler.sa_mask, signal);
    for (std::size_t i = 0; i < kEndingCount; ++i) {
        // A signal that is ignored or handled by the program does not end it
        // here, so the file stays watched by nobody but the program.
        replacedEnding[i] = ::sigaction(kEndingSignals[i], nullptr, &previousEnding[i]) == 0 &&
                            IsDefault(previousEnding[i]) &&
                            ::sigaction(kEndingSignals[i], &handler, nullptr) == 0;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    replacedFileSize = ::sigaction(SIGXFSZ, nullptr, &previousFileSize) == 0 &&
                       IsDefault(previousFileSize) && ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
}

InterruptionGuard::~InterruptionGuard() {
    if (--activeGuards > 0) return;
    watchedName.store(nullptr);
    for (std::size_t i = 0; i < kEndingCount; ++i) {
        if (replacedEnding[i]) ::sigaction(kEndingSignals[i], &previousEnding[i], nullptr);
    }
    if (replacedFileSize) ::sigaction(SIGXFSZ, &previousFileSize, nullptr);
}

void InterruptionGuard::Watch(const std::string& name) {
    watchedName.store(name.c_str());
}

void InterruptionGuard::Unwatch() {
    watchedName.store(nullptr);
}

}  // namespace zelvor
