// Where report puts its page, and how: never over a file that a run reads or
// writes, and in one step, so that the old page stays whole until the new one
// is.
#pragma once

#include <string>
#include <vector>

#include "formats/file_system.h"

namespace zelvor {

// Why the page may not go to `path` (as -o names it): a file that
// a run of the current folder reads or writes (an archive of its search,
// fifa.fat, a temporary file of the fat), by its name in the folder, or when
// it exists as the same file as fifa.fat or one of `runFiles` (the matches
// of the search), whatever the path or link that leads to it. Empty when it
// may.
std::string ReportTargetRefusal(const std::string& path,
                                const std::vector<std::string>& runFiles = {});

// Writes `page` to `path` (a system path, as FilePathOf gives it; `shown` as
// the user named it) through `files`. Throws CommandFailure with
// kExitOutputFailed when it cannot, said as the fat's writer says it: why,
// and whether the old file was left unchanged or is incomplete and must be
// written again.
void WriteReportFile(FileSystem& files, const std::string& path, const std::string& shown,
                     const std::string& page);

}  // namespace zelvor
