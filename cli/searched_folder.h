// The folder that a run searches for archives, and what the console says when
// no archive of it could be read.
#pragma once

#include <cstdint>
#include <string>

namespace zelvor {

// The current folder, in UTF-8 (as the console prints names).
std::string SearchedFolder();

// What to do when a run read no archive of the current folder, of which
// `refused` were refused: "FOLDER holds no *.big archive; ..." or "none of
// the N archives of FOLDER could be read ...". The folder is printable.
// `shownAbove`: the warnings that refused them were shown (not so with -q).
std::string NothingReadHint(std::uint64_t refused, bool shownAbove = true);

}  // namespace zelvor
