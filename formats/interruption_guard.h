// Keeps a run that is stopped while it writes a file from leaving a temporary
// file behind. While a guard lives, SIGINT, SIGTERM and SIGHUP (where they
// would end the process) first remove the file that is being watched and then
// end the process as they would have; SIGXFSZ is ignored, so that a file-size
// limit fails the write (EFBIG) instead of ending the process without a word.
// On Windows a console control handler does the same for Ctrl+C, Ctrl+Break,
// the closing of the console, logoff and shutdown, and ends the process with
// STATUS_CONTROL_C_EXIT (interruption_guard_win32.h).
// One source file a platform (interruption_guard_posix.cpp,
// interruption_guard_win32.cpp), picked by CMake.
#pragma once

#include <string>

namespace zelvor {

class InterruptionGuard {
  public:
    InterruptionGuard();
    // Puts every signal back as it was.
    ~InterruptionGuard();
    InterruptionGuard(const InterruptionGuard&) = delete;
    InterruptionGuard& operator=(const InterruptionGuard&) = delete;

    // The file to remove if the process is stopped from now on; `name` must
    // live until Unwatch. Set before the file is made, so that no moment is
    // left in which it exists unwatched.
    void Watch(const std::string& name);
    void Unwatch();
};

}  // namespace zelvor
