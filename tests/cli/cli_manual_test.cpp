// The manual page says what --help says: the same commands, the same options
// and the same exit statuses with the same words; it and README name the
// options of the option table and the statuses of the exit status table.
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
#include "cli/options.h"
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

// The names of the option table: "-C", "--quiet", "-q", ...
std::set<std::string> TableOptions() {
    std::set<std::string> names;
    for (const OptionInfo& info : OptionTable()) {
        if (!info.name.empty()) names.emplace(info.name);
        if (info.shortName != 0) names.insert("-" + std::string(1, info.shortName));
    }
    return names;
}

// How the plain run's options stand in a synopsis: "-C", "-q", "--json", ...
std::set<std::string> RunSynopsisOptions() {
    std::set<std::string> names;
    for (const OptionInfo& info : OptionTable()) {
        if (!InfoOf(Command::Run).options.Has(info.option) || info.option == Option::Help ||
            info.option == Option::Version) {
            continue;
        }
        names.insert(info.shortName != 0 ? "-" + std::string(1, info.shortName)
                                         : std::string(info.name));
    }
    return names;
}

// The lines of `text` from the one that starts with `head` up to the next
// one that starts with `end`.
std::vector<std::string> Section(const std::string& text, const std::string& head,
                                 const std::string& end) {
    std::vector<std::string> lines;
    bool in = false;
    for (const std::string& line : LinesOf(text)) {
        if (in && line.starts_with(end)) break;
        if (in) lines.push_back(line);
        in = in || line.starts_with(head);
    }
    return lines;
}

// Each option of the manual page with the value the table names: "-C DIR",
// "--on-duplicate=ANSWER"; its synopsis shows the plain run's options.
TEST(CliManualTest, SaysWhatTheOptionTableSays) {
    const std::string manual = Contents(ZELVOR_MAN_PAGE);
    EXPECT_EQ(FromManual(manual).options, TableOptions());
    const std::vector<std::string> lines = LinesOf(manual);
    for (const OptionInfo& info : OptionTable()) {
        const std::string name = OptionTitle(info);
        bool found = false;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string tag = Unescaped(lines[i + 1]);
            std::set<std::string> named;
            if (lines[i] == ".TP") AddOptions(tag, named);
            if (!named.contains(name)) continue;
            found = true;
            if (info.value != OptionValue::None) {
                EXPECT_NE(tag.find(info.valueName), std::string::npos) << tag;
            }
        }
        EXPECT_TRUE(found) << name;
    }
    std::set<std::string> synopsis;
    for (const std::string& line : Section(manual, ".SH SYNOPSIS", ".SH ")) {
        AddOptions(Unescaped(line), synopsis);
    }
    EXPECT_EQ(synopsis, RunSynopsisOptions());
}

// README's table of options names those of the option table, its synopsis
// the plain run's, and its table of exit statuses the statuses of the exit
// status table.
TEST(CliManualTest, ReadmeSaysWhatTheTablesSay) {
    const std::string readme = Contents(ZELVOR_README);
    std::set<std::string> options;
    static const std::regex span("`([^`]*)`");
    for (const std::string& line : Section(readme, "| Option |", "\n")) {
        if (line.starts_with("|---")) continue;
        if (!line.starts_with("| ")) break;
        const std::string cell = line.substr(2, line.find(" |", 2) - 2);
        for (std::sregex_iterator it(cell.begin(), cell.end(), span), end; it != end; ++it) {
            std::string name = (*it)[1].str();
            name = name.substr(0, name.find_first_of(" =["));
            // -CDIR, -oFILE: a short option with its value.
            if (name.size() > 2 && name[1] != '-') name.resize(2);
            if (name != "--" && name != "-") options.insert(name);
        }
    }
    EXPECT_EQ(options, TableOptions());

    std::set<std::string> synopsis;
    for (const std::string& line : Section(readme, "## zelvor-cli", "| Option |")) {
        static const std::regex option(R"(\[(--?[A-Za-z][A-Za-z-]*))");
        if (!line.starts_with("zelvor-cli ") && !line.starts_with("  ")) continue;
        for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it) {
            synopsis.insert((*it)[1]);
        }
    }
    EXPECT_EQ(synopsis, RunSynopsisOptions());

    std::set<int> statuses;
    for (const std::string& line : Section(readme, "| Exit status |", "\n")) {
        if (line.starts_with("|---")) continue;
        if (!line.starts_with("| ")) break;
        statuses.insert(std::stoi(line.substr(2)));
    }
    std::set<int> table;
    for (const ExitStatusHelp& status : kExitStatusHelp) table.insert(status.status);
    EXPECT_EQ(statuses, table);
}

}  // namespace

}  // namespace zelvor
