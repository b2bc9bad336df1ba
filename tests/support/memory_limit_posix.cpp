/*
 * Forks a child, caps its address space at what the parent has mapped plus an allowance, runs the
 * given function there and turns the way the child ended into one number.
 */
#include "tests/support/memory_limit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace zelvor {

std::size_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    // Without a readable /proc/self/statm the result is 0.
    if (!(statm >> pages)) return 0;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

int RunUnderMemoryLimit(std::size_t extra, const std::function<int()>& body) {
    const std::size_t mapped = MappedBytes();
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(mapped + extra);
        // Exit code 126 means the limit could not be set and body never ran.
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        int status = 125;
        try {
            status = body();
        } catch (...) {
            status = 124;
        }
        ::_exit(status);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace zelvor
