/*
 * Turns help text into sets of words that tests can compare. FromHelp goes through the lines,
 * remembers the last heading and lets it decide how an indented line is read; the option part of a
 * line goes on to AddOptions, which adds to the set it is given.
 */
#include "tests/cli/cli_help_words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace zelvor {

std::string Contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

void AddOptions(const std::string& text, std::set<std::string>& options) {
    // The character before the dash is matched too, so the hyphen inside a word starts no option;
    // group 2 leaves it out.
    static const std::regex option(R"((^|[\s",])(--?[A-Za-z][A-Za-z-]*))");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
        options.insert((*it)[2]);
    }
}

HelpWords FromHelp(const std::string& help) {
    HelpWords words;
    std::string section;
    for (const std::string& line : LinesOf(help)) {
        if (!line.empty() && line[0] != ' ') {
            section = line;
            continue;
        }
        std::smatch match;
        if (section.starts_with("Commands") &&
            std::regex_search(line, match, std::regex(R"(^  ([a-z]+))"))) {
            words.commands.insert(match[1]);
        } else if (section.starts_with("Exit status") &&
                   std::regex_search(line, match, std::regex(R"(^  (\d+) +(.*)$)"))) {
            // Only the start of the line is taken: "  -h, --help  Text" yields "-h, --help", so
            // dashes in the description add nothing.
            words.statuses[match[1]] = match[2];
        } else if (std::regex_search(line, match, std::regex(R"(^  (-[^ ,]*(, -[^ ]*)?))"))) {
            AddOptions(match[1], words.options);
        }
    }
    return words;
}

}  // namespace zelvor
