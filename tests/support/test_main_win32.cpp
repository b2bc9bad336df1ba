// The main of every test program of the Windows build.
//
// GoogleTest's Windows build keeps its per-thread values (the SCOPED_TRACE
// stack, where a failed assertion is reported) in a registry that starts a
// watcher thread the first time a thread uses one of them. Wine sometimes kills
// a process that ends while one of its threads is still being set up (SIGSEGV
// after main has returned), so a test whose last statement is such a first use
// would now and then fail after it passed. This main therefore has GoogleTest
// start that thread for the main thread before the first test and waits until
// it has started; and before it returns it waits until no thread of the
// process is still starting, whoever made it.
//
// A thread has started once the loader has told the program about it: the TLS
// callback below is called on every new thread (DLL_THREAD_ATTACH) after the
// DLLs have been told, right before the thread's own function runs.

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

namespace zelvor {

namespace {

// The threads the loader has told about and that have not ended yet. Fixed
// storage: the callback can run before any constructor of this program has.
constexpr std::size_t kTrackedThreads = 1024;
SRWLOCK lock = SRWLOCK_INIT;
CONDITION_VARIABLE threadStarted = CONDITION_VARIABLE_INIT;
DWORD startedThreads[kTrackedThreads];
std::size_t startedCount = 0;
bool tooManyThreads = false;

void NTAPI OnThreadNotice(PVOID, DWORD reason, PVOID) noexcept {
    if (reason != DLL_THREAD_ATTACH && reason != DLL_THREAD_DETACH) return;
    const DWORD self = GetCurrentThreadId();
    AcquireSRWLockExclusive(&lock);
    if (reason == DLL_THREAD_ATTACH) {
        if (startedCount < kTrackedThreads)
            startedThreads[startedCount++] = self;
        else
            tooManyThreads = true;
    } else {
        for (std::size_t i = 0; i < startedCount; ++i) {
            if (startedThreads[i] == self) {
                startedThreads[i] = startedThreads[--startedCount];
                break;
            }
        }
    }
    ReleaseSRWLockExclusive(&lock);
    if (reason == DLL_THREAD_ATTACH) WakeAllConditionVariable(&threadStarted);
}

}  // namespace

// The loader calls every callback listed between the C runtime's .CRT$XLA and
// .CRT$XLZ markers.
extern "C" __attribute__((used, section(".CRT$XLB")))
const PIMAGE_TLS_CALLBACK zelvorThreadNoticeCallback = OnThreadNotice;

namespace {

// The other threads of this process, as the system lists them now.
std::vector<DWORD> OtherThreads() {
    std::vector<DWORD> threads;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() &&
            entry.th32ThreadID != GetCurrentThreadId())
            threads.push_back(entry.th32ThreadID);
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return threads;
}

bool HasEnded(DWORD threadId) {
    const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, threadId);
    if (thread == nullptr) return true;
    const bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

// Needs the lock held.
bool HasStarted(DWORD threadId) {
    return std::find(startedThreads, startedThreads + startedCount, threadId) !=
           startedThreads + startedCount;
}

// Waits until every other thread of the process has started or ended. False,
// with the reason on stderr, if that cannot be told or takes unreasonably long.
bool WaitUntilNoThreadIsStarting() {
    const ULONGLONG deadline = GetTickCount64() + 30'000;
    for (;;) {
        std::vector<DWORD> starting = OtherThreads();
        AcquireSRWLockExclusive(&lock);
        const bool untracked = tooManyThreads;
        std::erase_if(starting, HasStarted);
        ReleaseSRWLockExclusive(&lock);
        if (untracked) {
            std::fprintf(stderr, "test main: too many threads to tell which have started\n");
            return false;
        }
        std::erase_if(starting, HasEnded);
        if (starting.empty()) return true;

        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            std::fprintf(stderr, "test main: thread %lu is still starting after 30 s\n",
                         static_cast<unsigned long>(starting.front()));
            return false;
        }
        // A thread that starts wakes this up; a thread that ends before it has
        // started (possible only when it is terminated) is seen on the next look.
        AcquireSRWLockExclusive(&lock);
        if (!std::all_of(starting.begin(), starting.end(), HasStarted))
            SleepConditionVariableSRW(&threadStarted, &lock,
                                      static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 100)),
                                      0);
        ReleaseSRWLockExclusive(&lock);
    }
}

}  // namespace

}  // namespace zelvor

using namespace zelvor;

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The first per-thread value of the main thread: GoogleTest starts the
    // main thread's watcher here rather than in whichever test uses one first.
    { SCOPED_TRACE("starting GoogleTest's thread watcher"); }
    if (!WaitUntilNoThreadIsStarting()) return 1;
    const int result = RUN_ALL_TESTS();
    if (!WaitUntilNoThreadIsStarting()) return 1;
    return result;
}
