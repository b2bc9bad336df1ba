// The folder that a run searches for archives, and what the console says when
// no archive of it could be read.
#pragma once

#include <cstdint>
#include <string>

#include "formats/file_system.h"

namespace zelvor {

// The current folder as `files` tells it, in UTF-8 (as the console prints names).
std::string SearchedFolder(FileSystem& files);

// What to do when a run read no archive of the current folder, of which
// `refused` were refused: "FOLDER holds no *.big archive; ..." or "none of
// the N archives of FOLDER could be read ...". The folder is printable.
// `shownAbove`: the warnings that refused them were shown (not so with -q).
std::string NothingReadHint(FileSystem& files, std::uint64_t refused, bool shownAbove = true);

}  // namespace zelvor
