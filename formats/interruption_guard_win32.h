// The console control handler through which InterruptionGuard works on
// Windows. Windows only.
#pragma once

#include <windows.h>

namespace zelvor {

// For Ctrl+C, Ctrl+Break, the closing of the console, logoff and shutdown:
// removes the watched file (one that is still open goes when the process
// ends) and ends the process with STATUS_CONTROL_C_EXIT, as the system's own
// handler ends it for Ctrl+C. Any other event is left to the next handler
// (returns FALSE).
BOOL WINAPI EndOnConsoleEvent(DWORD event);

}  // namespace zelvor
