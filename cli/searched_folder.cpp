#include "cli/searched_folder.h"

#include <filesystem>
#include <system_error>

#include "cli/printable.h"

namespace zelvor {

std::string SearchedFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return ".";
    const std::u8string name = folder.u8string();
    return std::string(name.begin(), name.end());
}

std::string NothingReadHint(std::uint64_t refused, bool shownAbove) {
    const std::string folder = PrintableUtf8(SearchedFolder());
    const std::string why = shownAbove ? " (see above)" : " (run without -q to see why)";
    if (refused == 0) {
        return folder +
               " holds no *.big archive; to work in the game's folder, give it with -C DIR";
    }
    if (refused == 1) return "the one archive of " + folder + " could not be read" + why;
    return "none of the " + std::to_string(refused) + " archives of " + folder + " could be read" +
           why;
}

}  // namespace zelvor
