// The commands, options and exit statuses that `zelvor-cli --help` prints,
// read from its text.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zelvor {

struct HelpWords {
    std::set<std::string> commands;
    std::set<std::string> options;  // "-C", "--on-duplicate", ...
    std::map<std::string, std::string> statuses;
};

// The text of a file of the source tree (the manual, README, a completion
// script); one that cannot be opened fails the test.
std::string Contents(const std::filesystem::path& path);

std::vector<std::string> LinesOf(const std::string& text);

// Adds "-x" and "--name" in `text`, without what follows an '=' or a '['.
void AddOptions(const std::string& text, std::set<std::string>& options);

HelpWords FromHelp(const std::string& help);

}  // namespace zelvor
