// The completions for bash, zsh and fish: each knows every command and option
// that --help prints, and offers what an option or a command takes. Each shell
// that is installed completes command lines for real (zsh on a pseudo-terminal
// of its own); every script is also checked as text against the help.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "tests/cli/cli_help_words.h"
#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

using Matches = std::set<std::string>;

const fs::path kCompletions = ZELVOR_COMPLETION_DIR;

HelpWords Help() {
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    const HelpWords words = FromHelp(help.out);
    EXPECT_GE(words.commands.size(), 4u);
    EXPECT_GE(words.options.size(), 9u);
    return words;
}

// A match as the value or name it offers: "--color=" and "--color" are the
// option, "--color=always" is the value "always", "game/" is "game".
std::string Normalized(std::string match) {
    if (match.ends_with('=') || match.ends_with('/')) {
        match.pop_back();
    } else if (match.starts_with("--") && match.find('=') != std::string::npos) {
        match.erase(0, match.find('=') + 1);
    }
    return match;
}

// Output of the form "== LINE" followed by the matches of LINE (after a tab,
// a description), one a line.
std::map<std::string, Matches> MatchesOf(const std::string& output) {
    std::map<std::string, Matches> matches;
    Matches* current = nullptr;
    for (const std::string& line : LinesOf(output)) {
        if (line.starts_with("== ")) {
            current = &matches[line.substr(3)];
        } else if (current != nullptr && !line.empty()) {
            current->insert(Normalized(line.substr(0, line.find('\t'))));
        }
    }
    return matches;
}

// What bash puts in COMP_WORDS for `line` with its default COMP_WORDBREAKS:
// words split at blanks, '=' a word of its own.
std::vector<std::string> BashWords(const std::string& line) {
    std::vector<std::string> words(1);
    for (char c : line) {
        if (c != ' ' && c != '=') {
            words.back() += c;
            continue;
        }
        if (!words.back().empty()) words.emplace_back();
        if (c == '=') {
            words.back() = "=";
            words.emplace_back();
        }
    }
    return words;
}

using Completer = std::map<std::string, Matches> (*)(const std::vector<std::string>& lines);

std::map<std::string, Matches> BashCompletes(const std::vector<std::string>& lines) {
    std::string output;
    for (const std::string& line : lines) {
        CliRun run;
        run.program = *FindOnPath("bash");
        run.args = {"--norc", "--noprofile", "-c",
                    "source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _zelvor_cli; "
                    "printf '%s\\n' \"${COMPREPLY[@]}\"",
                    (kCompletions / "zelvor-cli.bash").string()};
        for (const std::string& word : BashWords(line)) run.args.push_back(word);
        const CliResult result = RunProgram(run);
        EXPECT_EQ(result.status, 0) << line << "\n" << Describe(result);
        output += "== " + line + "\n" + result.out;
    }
    return MatchesOf(output);
}

std::map<std::string, Matches> FishCompletes(const std::vector<std::string>& lines) {
    CliRun run;
    run.directory = fs::current_path();
    ScopedTempDir home;  // for whatever fish keeps there
    run.program = *FindOnPath("fish");
    run.args = {"--no-config", "-c",
                "source $argv[1]; for line in $argv[2..]; echo \"== $line\"; complete -C $line; "
                "end",
                "--", (kCompletions / "zelvor-cli.fish").string()};
    run.args.insert(run.args.end(), lines.begin(), lines.end());
    run.environment = {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + home.path().string(),
                       "XDG_DATA_HOME=" + home.path().string()};
    const CliResult result = RunProgram(run);
    EXPECT_EQ(result.status, 0) << Describe(result);
    return MatchesOf(result.out);
}

std::map<std::string, Matches> ZshCompletes(const std::vector<std::string>& lines) {
    CliRun run;
    run.program = *FindOnPath("zsh");
    run.args = {"-f", ZSH_COMPLETE_DRIVER, kCompletions.string()};
    run.args.insert(run.args.end(), lines.begin(), lines.end());
    const CliResult result = RunProgram(run);
    EXPECT_EQ(result.status, 0) << Describe(result);
    return MatchesOf(result.out);
}

struct ShellCase {
    const char* name;
    const char* program;
    Completer complete;
};

void PrintTo(const ShellCase& c, std::ostream* os) {
    *os << c.name;
}

class CliCompletionTest : public ::testing::TestWithParam<ShellCase> {};

TEST_P(CliCompletionTest, OffersWhatTheCommandLineTakes) {
    const ShellCase& c = GetParam();
    if (!FindOnPath(c.program)) GTEST_SKIP() << c.program << " is not installed";
    const HelpWords help = Help();
    // In the folder: a folder, a fat and an archive.
    ScopedTempDir dir;
    fs::create_directory("game");
    dir.Put("x.fat", {});
    dir.Put("a.big", {});
    dir.Put("game/b.BIG", {});
    dir.Put("game/!mod.big", {});

    const std::map<std::string, Matches> expected = {
        {"zelvor-cli ", help.commands},
        {"zelvor-cli -", help.options},
        {"zelvor-cli --on-duplicate=", {"ask", "ok", "cancel"}},
        {"zelvor-cli --on-duplicate ", {"ask", "ok", "cancel"}},
        {"zelvor-cli --color=", {"auto", "always", "never"}},
        {"zelvor-cli -C ", {"game"}},
        {"zelvor-cli list ", {"x.fat", "game"}},
        {"zelvor-cli inspect ", {"a.big", "game"}},
        {"zelvor-cli help ", help.commands},
        // Options and their values before the command are passed over.
        {"zelvor-cli -C game --on-duplicate ok --color=never pl", {"plan"}},
        // Options after the command too.
        {"zelvor-cli check --j", {"--json"}},
        // The archives of the folder, which name the slots of its fat; those of
        // the -C folder when one is given.
        {"zelvor-cli list --archive=", {"a.big"}},
        {"zelvor-cli -C game list --archive ", {"!mod.big", "b.BIG"}},
    };
    std::vector<std::string> lines;
    for (const auto& [line, matches] : expected) lines.push_back(line);
    const std::map<std::string, Matches> offered = c.complete(lines);
    for (const auto& [line, matches] : expected) {
        const auto found = offered.find(line);
        ASSERT_NE(found, offered.end()) << line;
        EXPECT_EQ(found->second, matches) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Shells, CliCompletionTest,
                         ::testing::Values(ShellCase{"Bash", "bash", BashCompletes},
                                           ShellCase{"Fish", "fish", FishCompletes},
                                           ShellCase{"Zsh", "zsh", ZshCompletes}),
                         [](const auto& p) { return std::string(p.param.name); });

// Whether `word` stands in `text` with no letter, digit or '-' on either side.
bool HasWord(const std::string& text, const std::string& word) {
    const auto partOfWord = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !partOfWord(text[at - 1])) &&
            (end == text.size() || !partOfWord(text[end])))
            return true;
    }
    return false;
}

// Also where a shell is not installed: each script names every command and
// option of the help (fish as `-s C` and `-l name`).
TEST(CliCompletionTest, EveryScriptNamesEveryWordOfTheHelp) {
    const HelpWords help = Help();
    for (const char* script : {"zelvor-cli.bash", "_zelvor-cli", "zelvor-cli.fish"}) {
        const bool fish = std::string(script).ends_with(".fish");
        const std::string text = Contents(kCompletions / script);
        for (const std::string& command : help.commands) {
            EXPECT_TRUE(HasWord(text, command)) << script << ": " << command;
        }
        for (const std::string& option : help.options) {
            const std::string word = !fish                      ? option
                                     : option.starts_with("--") ? "-l " + option.substr(2)
                                                                : "-s " + option.substr(1);
            EXPECT_TRUE(HasWord(text, word)) << script << ": " << word;
        }
    }
}

// What a script says of the commands and options: each name with its
// description (bash has none: empty).
struct ScriptWords {
    std::map<std::string, std::string> commands;
    std::map<std::string, std::string> options;  // "-C", "--on-duplicate"
};

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

std::string Captured(const std::string& text, const std::string& pattern) {
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : "";
}

ScriptWords BashScriptWords(const std::string& text) {
    ScriptWords words;
    for (const std::string& name : Words(Captured(text, R"(local commands="([^"]*)\")"))) {
        words.commands[name];
    }
    for (std::string name : Words(Captured(text, R"(local options="([^"]*)\")"))) {
        if (name.ends_with('=')) name.pop_back();
        words.options[name];
    }
    return words;
}

// Between `open` (a line that ends with it) and the line ")".
std::vector<std::string> Block(const std::string& text, const std::string& open) {
    std::vector<std::string> block;
    bool in = false;
    for (const std::string& line : LinesOf(text)) {
        if (in && line == ")") break;
        if (in) block.push_back(line);
        in = in || line.ends_with(open);
    }
    return block;
}

ScriptWords ZshScriptWords(const std::string& text) {
    ScriptWords words;
    for (const std::string& line : Block(text, "commands=(")) {
        std::smatch match;
        if (std::regex_search(line, match, std::regex(R"('([a-z]+):(.*)')"))) {
            words.commands[match[1]] = match[2];
        }
    }
    static const std::regex option(R"(--?[A-Za-z][A-Za-z-]*)");
    for (const std::string& line : Block(text, "options=(")) {
        // '(-q --quiet)'{-q,--quiet}'[description]...'
        const std::size_t open = line.find("[", line.find_first_not_of("'(- *)", 4));
        const std::string names = line.substr(0, open);
        const std::string description = line.substr(open + 1, line.find(']', open) - open - 1);
        for (std::sregex_iterator it(names.begin(), names.end(), option), end; it != end; ++it) {
            words.options[it->str()] = description;
        }
    }
    return words;
}

ScriptWords FishScriptWords(const std::string& text) {
    ScriptWords words;
    for (const std::string& line : LinesOf(text)) {
        if (!line.starts_with("complete -c zelvor-cli ")) continue;
        const std::string description = Captured(line, R"( -d '([^']*)'$)");
        const std::string command = Captured(line, R"(-n \$no_command -a ([a-z]+) )");
        if (!command.empty()) words.commands[command] = description;
        const std::string letter = Captured(line, R"( -s ([A-Za-z]) )");
        if (!letter.empty()) words.options["-" + letter] = description;
        const std::string name = Captured(line, R"( -l ([a-z-]+) )");
        if (!name.empty()) words.options["--" + name] = description;
    }
    return words;
}

// Each script offers the commands of the command table and the options of the
// option table, no other, with the table's words for them and the values
// that an option takes.
TEST(CliCompletionTest, EveryScriptSaysWhatTheTablesSay) {
    std::map<std::string, std::string> commands;
    for (const CommandInfo& info : CommandWords()) commands[std::string(info.name)] = info.summary;
    std::map<std::string, std::string> options;
    for (const OptionInfo& info : OptionTable()) {
        if (!info.name.empty()) options[std::string(info.name)] = info.summary;
        if (info.shortName != 0) options["-" + std::string(1, info.shortName)] = info.summary;
    }
    const auto withoutWords = [](std::map<std::string, std::string> words) {
        for (auto& [name, description] : words) description.clear();
        return words;
    };
    const struct {
        const char* script;
        ScriptWords (*words)(const std::string&);
        bool described;
    } scripts[] = {{"zelvor-cli.bash", BashScriptWords, false},
                   {"_zelvor-cli", ZshScriptWords, true},
                   {"zelvor-cli.fish", FishScriptWords, true}};
    for (const auto& [script, wordsOf, described] : scripts) {
        const std::string text = Contents(kCompletions / script);
        const ScriptWords words = wordsOf(text);
        EXPECT_EQ(words.commands, described ? commands : withoutWords(commands)) << script;
        EXPECT_EQ(words.options, described ? options : withoutWords(options)) << script;
        for (const OptionInfo& info : OptionTable()) {
            if (info.choices.empty()) continue;
            std::string choices(info.choices);
            choices.pop_back();
            EXPECT_TRUE(HasWord(text, choices)) << script << ": " << choices;
        }
    }
}

// bash passes over the value of an option that takes one as the next word,
// and only of those.
TEST(CliCompletionTest, BashKnowsWhichOptionsTakeAValue) {
    const std::string text = Contents(kCompletions / "zelvor-cli.bash");
    for (const OptionInfo& info : OptionTable()) {
        const std::string name = OptionTitle(info);
        const bool nextWord = info.value == OptionValue::Required;
        EXPECT_EQ(HasWord(text, "$prev == " + name), nextWord) << name;
        EXPECT_EQ(HasWord(text, "$word == " + name), nextWord) << name;
    }
}

}  // namespace

}  // namespace zelvor
