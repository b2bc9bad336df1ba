/*
 * Names the folder a run searches and words the advice given when no archive of it was read.
 */
#include "cli/searched_folder.h"

#include "cli/printable.h"

namespace zelvor {

std::string SearchedFolder(FileSystem& files) {
    return files.CurrentDirectory();
}

std::string NothingReadHint(FileSystem& files, std::uint64_t refused, bool shownAbove) {
    const std::string folder = PrintableUtf8(SearchedFolder(files));
    const std::string why = shownAbove ? " (see above)" : " (run without -q to see why)";
    // The caller must know that nothing was read: a count of 0 refused is taken to mean that there
    // were no archives.
    if (refused == 0) {
        return folder +
               " holds no *.big archive; to work in the game's folder, give it with -C DIR";
    }
    if (refused == 1) return "the one archive of " + folder + " could not be read" + why;
    return "none of the " + std::to_string(refused) + " archives of " + folder + " could be read" +
           why;
}

}  // namespace zelvor
