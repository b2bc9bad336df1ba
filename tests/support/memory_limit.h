// A piece of a test run in a child process whose address space is limited
// (RLIMIT_AS), so that running out of memory is met without using up the
// machine's. POSIX only.
#pragma once

#include <cstddef>
#include <functional>

namespace zelvor {

// The bytes of address space this process has mapped now, or 0 where that
// cannot be told.
std::size_t MappedBytes();

// Runs `body` in a child process that may map `extra` bytes beyond what this
// process maps now, and returns the child's exit status: what `body`
// returned, or 128 plus the number of the signal that ended it. Only `body`
// runs in the child; it must not return into the test's own code.
int RunUnderMemoryLimit(std::size_t extra, const std::function<int()>& body);

// Whether this build runs under a sanitizer, whose shadow memory takes more
// address space than a test's limit allows.
inline bool RunsUnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace zelvor
