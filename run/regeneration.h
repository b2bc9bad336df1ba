// One regeneration run: every "*.big" archive of the current directory into a
// new "fifa.fat" there, with every message told through the view.
#pragma once

#include "run/run_view.h"

// How a run ended. The window ignores it (the user has been told everything);
// the console front end turns it into its exit status.
enum class RunOutcome {
    FatWritten,   // "fifa.fat" was written
    NothingRead,  // no archive could be read; nothing was written
    WriteFailed,  // "fifa.fat" could not be written; any old one is intact
    OutOfMemory,  // the run ran out of memory; nothing was written
};

RunOutcome RunRegeneration(RunView& view);
