#include "formats/interruption_guard_win32.h"

#include <atomic>
#include <string>

#include "formats/interruption_guard.h"

namespace zelvor {

// Windows has no hang-up signal and no file-size limit. The console control
// handler runs on a thread of its own while the run goes on; it removes the
// watched file and ends the process, as the POSIX signal handler does.
namespace {

// Guards do not nest in practice; the outermost one does the work.
int activeGuards = 0;
bool handlerAdded = false;

// The watched name (UTF-8, as ReplacementFile names files) for the wide API,
// made before it is watched: the handler only reads it.
std::wstring watchedWide;
std::atomic<const wchar_t*> watchedName{nullptr};
static_assert(std::atomic<const wchar_t*>::is_always_lock_free);

}  // namespace

BOOL WINAPI EndOnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            break;
        default:
            return FALSE;
    }
    // The temporary file is opened sharing deletion: removed now, it is gone
    // once the process ends, and it can no longer be renamed over the fat.
    if (const wchar_t* name = watchedName.exchange(nullptr)) DeleteFileW(name);
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

InterruptionGuard::InterruptionGuard() {
    if (activeGuards++ > 0) return;
    handlerAdded = SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE) != 0;
}

InterruptionGuard::~InterruptionGuard() {
    if (--activeGuards > 0) return;
    watchedName.store(nullptr);
    if (handlerAdded) SetConsoleCtrlHandler(EndOnConsoleEvent, FALSE);
    handlerAdded = false;
}

void InterruptionGuard::Watch(const std::string& name) {
    watchedName.store(nullptr);
    const int length = static_cast<int>(name.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, name.data(), length, nullptr, 0);
    watchedWide.assign(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.data(), length, watchedWide.data(), size);
    watchedName.store(watchedWide.c_str());
}

void InterruptionGuard::Unwatch() {
    watchedName.store(nullptr);
}

}  // namespace zelvor
