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

std::string NothingReadHint(std::uint64_t refused) {
    const std::string folder = PrintableUtf8(SearchedFolder());
    if (refused == 0) {
        return folder +
               " holds no *.big archive; to work in the game's folder, give it with -C DIR";
    }
    if (refused == 1) return "the one archive of " + folder + " could not be read (see above)";
    return "none of the " + std::to_string(refused) + " archives of " + folder +
           " could be read (see above)";
}

}  // namespace zelvor
