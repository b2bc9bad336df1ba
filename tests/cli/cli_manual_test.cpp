// The manual page says what --help says: the same commands, the same options
// and the same exit statuses with the same words.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "tests/cli/cli_help_words.h"
#include "tests/cli/cli_process.h"

namespace zelvor {

namespace {

std::string Unescaped(std::string line) {
    for (const char* escape : {"\\fB", "\\fR", "\\fI", "\\fP"}) {
        for (std::size_t at; (at = line.find(escape)) != std::string::npos;) line.erase(at, 3);
    }
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
    return line;
}

HelpWords FromManual(const std::string& manual) {
    HelpWords usage;
    std::string section;
    const std::vector<std::string> lines = LinesOf(manual);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].starts_with(".SH ")) section = lines[i].substr(4);
        if (lines[i] != ".TP") continue;
        const std::string tag = Unescaped(lines[i + 1]);
        std::smatch match;
        if (!std::regex_search(tag, match, std::regex(R"(^\.B[IR]? +(.*)$)"))) continue;
        const std::string term = match[1];
        if (section == "COMMANDS") {
            usage.commands.insert(term.substr(0, term.find(' ')));
        } else if (section == "OPTIONS") {
            AddOptions(term, usage.options);
        } else if (section == "EXIT STATUS" && i + 2 < lines.size()) {
            usage.statuses[term] = Unescaped(lines[i + 2]);
        }
    }
    return usage;
}

TEST(CliManualTest, SaysWhatHelpSays) {
    const CliResult help = RunCli({"--help"});
    ASSERT_EQ(help.status, 0);
    std::ifstream file(ZELVOR_MAN_PAGE);
    ASSERT_TRUE(file) << ZELVOR_MAN_PAGE;
    const std::string manual((std::istreambuf_iterator<char>(file)), {});

    const HelpWords fromHelp = FromHelp(help.out);
    const HelpWords fromManual = FromManual(manual);
    EXPECT_EQ(fromHelp.commands, (std::set<std::string>{"check", "help", "inspect", "list", "plan",
                                                        "report", "which"}));
    EXPECT_GE(fromHelp.options.size(), 8u);
    EXPECT_GE(fromHelp.statuses.size(), 7u);
    EXPECT_EQ(fromManual.commands, fromHelp.commands);
    EXPECT_EQ(fromManual.options, fromHelp.options);
    EXPECT_EQ(fromManual.statuses, fromHelp.statuses);
}

// The manual page names every command of the command table and gives every
// exit status the words the table gives it.
TEST(CliManualTest, SaysWhatTheTablesSay) {
    std::ifstream file(ZELVOR_MAN_PAGE);
    ASSERT_TRUE(file) << ZELVOR_MAN_PAGE;
    const HelpWords fromManual =
        FromManual(std::string((std::istreambuf_iterator<char>(file)), {}));
    std::set<std::string> commands;
    for (const CommandInfo& info : CommandWords()) commands.emplace(info.name);
    EXPECT_EQ(fromManual.commands, commands);
    std::map<std::string, std::string> statuses;
    for (const ExitStatusHelp& status : kExitStatusHelp) {
        statuses[std::to_string(status.status)] = status.text;
    }
    EXPECT_EQ(fromManual.statuses, statuses);
}

}  // namespace

}  // namespace zelvor
