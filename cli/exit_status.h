// The exit statuses of zelvor-cli, each with the words that --help and the
// manual page give it (kExitStatusHelp).
#pragma once

#include <cstdint>

#include "run/regeneration.h"

namespace zelvor {

constexpr int kExitOk = 0;             // fifa.fat was written; a command found what it looked for
constexpr int kExitNothingRead = 1;    // no archive could be read; nothing was written
constexpr int kExitWriteFailed = 2;    // "fifa.fat" could not be written
constexpr int kExitOutOfMemory = 3;    // the run ran out of memory; nothing was written
constexpr int kExitStrictWarning = 4;  // --strict: the fat was written, but a warning was shown
// The commands:
constexpr int kExitMismatch = 5;       // check: fifa.fat is not what a run would write now;
                                       // which: a name that no record of the fat serves
constexpr int kExitNoFat = 6;          // check, list, which: no fat, or none that can be read
constexpr int kExitRefused = 7;        // inspect: an archive that a run would refuse
constexpr int kExitUsage = 64;         // bad command line, or a -C folder that cannot be entered
constexpr int kExitOutputFailed = 74;  // --help, --version or a command could not write its output

struct ExitStatusHelp {
    int status;
    const char* text;
};

// Every status, in the order --help lists them.
inline constexpr ExitStatusHelp kExitStatusHelp[] = {
    {kExitOk, "fifa.fat was written; a command found what it looked for"},
    {kExitNothingRead, "no archive could be read; nothing was written"},
    {kExitWriteFailed, "fifa.fat could not be written"},
    {kExitOutOfMemory, "out of memory; nothing was written"},
    {kExitStrictWarning, "with --strict: fifa.fat was written, but a warning was shown"},
    {kExitMismatch, "check: fifa.fat is stale; which: a name is not in fifa.fat"},
    {kExitNoFat, "check, list, which: there is no fat, or it cannot be read"},
    {kExitRefused, "inspect: an archive is one that a run refuses"},
    {kExitUsage, "bad usage"},
    {kExitOutputFailed, "the help, the version or a command's output could not be written"},
};

constexpr int ExitStatusOf(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::FatWritten:
            return kExitOk;
        case RunOutcome::NothingRead:
            return kExitNothingRead;
        case RunOutcome::WriteFailed:
            return kExitWriteFailed;
        case RunOutcome::OutOfMemory:
            return kExitOutOfMemory;
    }
    return kExitOutOfMemory;
}

// The status of a plain run that showed `warnings` warnings (a duplicate
// answered OK on purpose is none): with --strict (`strict`), a fat written with
// a warning has a status of its own.
constexpr int RunExitStatus(RunOutcome outcome, bool strict, std::uint64_t warnings) {
    if (strict && outcome == RunOutcome::FatWritten && warnings > 0) return kExitStrictWarning;
    return ExitStatusOf(outcome);
}

}  // namespace zelvor
