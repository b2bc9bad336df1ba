// The generated seeds of the fuzz corpus: for the reader, the archives that
// the unit tests build byte by byte (the table of damaged archives among
// them); for the whole run, folders that take every path of a run once (the
// foreign archives of the corpus among them); for the layout target, large and
// cut archives. The files are committed (fuzz/corpus); make_fuzz_seeds writes
// them, and a test checks that the committed ones are what it writes.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "fuzz/fuzz_support.h"

namespace zelvor {

// The seeds by path within the corpus folder ("big_archive/fixture-typical"),
// with `corpus` the folder whose big_archive/foreign-* files are the foreign
// archives.
std::map<std::string, Bytes> GeneratedSeeds(const std::filesystem::path& corpus);

}  // namespace zelvor
