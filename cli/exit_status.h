// The exit statuses of zelvor-cli (listed in its usage text and the README).
#pragma once

#include "run/regeneration.h"

constexpr int kExitFatWritten = 0;
constexpr int kExitNothingRead = 1;    // no archive could be read; nothing was written
constexpr int kExitWriteFailed = 2;    // "fifa.fat" could not be written
constexpr int kExitOutOfMemory = 3;    // the run ran out of memory; nothing was written
constexpr int kExitStrictWarning = 4;  // --strict: the fat was written, but a warning was shown
constexpr int kExitUsage = 64;         // bad command line, or a -C folder that cannot be entered
constexpr int kExitOutputFailed = 74;  // --help or --version could not write its text

constexpr int ExitStatusOf(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::FatWritten:
            return kExitFatWritten;
        case RunOutcome::NothingRead:
            return kExitNothingRead;
        case RunOutcome::WriteFailed:
            return kExitWriteFailed;
        case RunOutcome::OutOfMemory:
            return kExitOutOfMemory;
    }
    return kExitOutOfMemory;
}
