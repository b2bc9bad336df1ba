// One regeneration run: every "*.big" archive of the current directory into a
// new "fifa.fat" there, with every message told through the view.
#pragma once

#include <string>
#include <vector>

#include "formats/file_system.h"
#include "run/directory_search.h"
#include "run/run_observer.h"
#include "run/run_view.h"

namespace zelvor {

// The file that a run writes, in the current directory.
inline constexpr char kFatPath[] = "fifa.fat";

// How a run ended. The window ignores it (the user has been told everything);
// the console front end turns it into its exit status.
enum class RunOutcome {
    FatWritten,   // "fifa.fat" was written
    NothingRead,  // no archive could be read; nothing was written
    WriteFailed,  // "fifa.fat" could not be written; any old one is intact
    OutOfMemory,  // the run ran out of memory; nothing was written
};

// The directory is searched, the archives are read and "fifa.fat" is written
// through `files`.
RunOutcome RunRegeneration(RunView& view, FileSystem& files = FileSystem::Default());

// The same run, with all it knows told to `observer` as well (run_observer.h).
RunOutcome RunRegeneration(RunView& view, RunObserver& observer,
                           FileSystem& files = FileSystem::Default());

// A dry run: the same run, but it writes nothing. The bytes that it would
// write as "fifa.fat" go to `fat` (left empty when it would write none), and
// all it knows is told to `observer`. The view sees what it would see in a run
// that writes.
RunOutcome DryRunRegeneration(RunView& view, RunObserver& observer, std::vector<unsigned char>& fat,
                              FileSystem& files = FileSystem::Default());

// A dry run that makes no bytes: what the fat would hold is told to
// `observer` (TableComplete) alone.
RunOutcome DryRunRegeneration(RunView& view, RunObserver& observer,
                              FileSystem& files = FileSystem::Default());

// The warning with which a run refuses the match `found` by its name alone:
// too long for a slot, or with a character that the slots' code page cannot
// hold; empty when the name can take a slot.
std::string NameRefusal(const FoundName& found);

// The same warning as text (FoundName::text), as the observer of a run is
// told it: the name as the folder holds it.
std::string NameRefusalText(const FoundName& found);

// The warning with which a run refuses the match `name` because its slot would
// name the same file as that of `earlierName`, read before it.
std::string TwinRefusal(const std::string& name, const std::string& earlierName);

}  // namespace zelvor
