// The command line as the option table reads it, in process: what each form
// of an option sets, what is refused and why, and each command's usage line
// against what parsing lets it take.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"

namespace zelvor {

namespace {

// Feeds argument lists to `ParseArguments` and checks the options that come out, or the error text
// and its code; an empty error means that the line was accepted. Accepted forms are written out
// one by one, and refusals are a table with one case for each kind of mistake. The last test takes
// no list of its own: it tries each option of `OptionTable` with each command of `CommandTable`,
// and holds the parser's verdict against both the command's option set and its usage line.
ParsedArguments Parse(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    return ParseArguments(views);
}

TEST(OptionsTest, TakesEachFormOfAValue) {
    // One line mixes the forms: a value as the next argument (`-C game`), joined to a short option
    // (`-Cdata`) or after `=`. Choices are read without regard to case (`CANCEL`, `Never`), and
    // options may stand before or after the command.
    const ParsedArguments parsed =
        Parse({"-C", "game", "-Cdata", "--on-duplicate", "CANCEL", "list", "--archive", "1",
               "--archive=b.big", "--name", "*.fsh", "--color=Never", "saved.fat"});
    ASSERT_EQ(parsed.error, "");
    const CliOptions& options = parsed.options;
    // A repeated `-C` adds to the list in the order given, unlike `-o` below, where a later value
    // replaces the earlier one.
    EXPECT_EQ(options.directories, (std::vector<std::string>{"game", "data"}));
    EXPECT_EQ(options.onDuplicate, QuestionPolicy::Cancel);
    EXPECT_EQ(options.command, Command::List);
    // Slot numbers and archive names share one list and both stay text here.
    EXPECT_EQ(options.archives, (std::vector<std::string>{"1", "b.big"}));
    EXPECT_EQ(options.namePatterns, (std::vector<std::string>{"*.fsh"}));
    EXPECT_EQ(options.colour, ColourWhen::Never);
    EXPECT_EQ(options.operands, (std::vector<std::string>{"saved.fat"}));

    const ParsedArguments report = Parse({"report", "-opage.html", "--on-duplicate=ok", "-o-"});
    ASSERT_EQ(report.error, "");
    EXPECT_EQ(report.options.output, "-");  // the last counts
    EXPECT_EQ(report.options.onDuplicate, QuestionPolicy::Ok);

    // --color's value only follows its '=': the next argument is no value.
    const ParsedArguments colour = Parse({"--color", "plan"});
    ASSERT_EQ(colour.error, "");
    // Without a value `--color` means always, and `plan` is still free to be read as the command.
    EXPECT_EQ(colour.options.colour, ColourWhen::Always);
    EXPECT_EQ(colour.options.command, Command::Plan);

    // -- ends the options; --strict goes with --json.
    const ParsedArguments which = Parse({"--json", "--strict", "which", "--", "-a.fsh", "--json"});
    // `--json` does not rescue `--strict` here, because `which` makes this no plain run. Without a
    // command the same two options are accepted, as the last check shows.
    EXPECT_EQ(which.error, "--strict is for a plain run");
    const ParsedArguments names = Parse({"which", "--json", "--", "-a.fsh", "--json"});
    ASSERT_EQ(names.error, "");
    // After `--` even `--json` is a name to look up; the `--json` before it was still read as the
    // option.
    EXPECT_EQ(names.options.operands, (std::vector<std::string>{"-a.fsh", "--json"}));
    EXPECT_EQ(Parse({"--json", "--strict"}).error, "");
}

// `error` is the full text for the user. `code` names the kind of refusal and is shared by
// different texts: an option without its directory and one without its choice are both
// "missing-value".
struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    std::string error;
    std::string code;
};

// gtest calls this to print the parameter of a test, so a failure shows the case's name and not
// its fields.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionsRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Text and code are compared separately, so a reworded message cannot hide a changed code.
TEST_P(OptionsRefusalTest, SaysWhatIsWrong) {
    const RefusalCase& c = GetParam();
    const ParsedArguments parsed = Parse(c.args);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(parsed.code, c.code);
}

// Each line holds one mistake: `inspect` gets its operand, for instance, so that only
// `--on-duplicate` is left to refuse. A suggestion appears only for a near miss: `--jsn` gets one,
// `--bogus` does not. With a value attached, the message repeats the whole argument but suggests
// the bare option: `--on-duplicates=ok` gives `--on-duplicate`. Short switches cannot be run
// together, so `-qv` is unknown as a whole.
INSTANTIATE_TEST_SUITE_P(
    Refusals, OptionsRefusalTest,
    ::testing::Values(
        RefusalCase{"NearAnOption",
                    {"--jsn"},
                    "unknown option: --jsn (did you mean --json?)",
                    "unknown-option"},
        RefusalCase{"NearWithAValue",
                    {"--on-duplicates=ok"},
                    "unknown option: --on-duplicates=ok (did you mean --on-duplicate?)",
                    "unknown-option"},
        RefusalCase{"OneDash",
                    {"-strict"},
                    "unknown option: -strict (did you mean --strict?)",
                    "unknown-option"},
        RefusalCase{"FarFromAll", {"--bogus"}, "unknown option: --bogus", "unknown-option"},
        RefusalCase{"ShortUnknown", {"-x"}, "unknown option: -x", "unknown-option"},
        RefusalCase{"ShortWithMore", {"-qv"}, "unknown option: -qv", "unknown-option"},
        RefusalCase{
            "ValueForASwitch", {"--json=yes"}, "option --json takes no value", "invalid-value"},
        RefusalCase{"MissingValue", {"-C"}, "option -C needs a directory", "missing-value"},
        RefusalCase{"MissingChoice",
                    {"--on-duplicate"},
                    "option --on-duplicate needs ask, ok or cancel",
                    "missing-value"},
        RefusalCase{"BadChoice",
                    {"--color=blue"},
                    "invalid value for --color: 'blue' (use auto, always or never)",
                    "invalid-value"},
        RefusalCase{"SlotBeyond",
                    {"list", "--archive=99"},
                    "invalid slot for --archive: '99' (slots are 0 to 98)",
                    "invalid-value"},
        RefusalCase{"NearACommand",
                    {"lsit"},
                    "unknown command: lsit (did you mean list?)",
                    "unknown-command"},
        RefusalCase{"OptionOfAnother",
                    {"plan", "--archive=a.big"},
                    "--archive is for list",
                    "not-accepted"},
        RefusalCase{"OutputForList", {"list", "-o", "x"}, "-o is for report", "not-accepted"},
        RefusalCase{"StrictForACommand",
                    {"check", "--strict"},
                    "--strict is for a plain run",
                    "not-accepted"},
        RefusalCase{"QuietWithJson",
                    {"--json", "-q"},
                    "--quiet is for a plain run without --json",
                    "not-accepted"},
        RefusalCase{"JsonForReport",
                    {"report", "--json"},
                    "report writes HTML; plan --json gives the same as JSON",
                    "not-accepted"},
        RefusalCase{"AnswersForInspect",
                    {"inspect", "a.big", "--on-duplicate=ok"},
                    "--on-duplicate is for a plain run, plan, check, list, which and report",
                    "not-accepted"},
        RefusalCase{"AskForACommand",
                    {"plan", "--on-duplicate=ask"},
                    "this command asks no question: use --on-duplicate=ok or cancel",
                    "not-accepted"},
        RefusalCase{"Operands", {"which"}, "which needs at least one name", "operands"}),
    [](const auto& p) { return std::string(p.param.name); });

// COMMAND --help is that command's help, whatever the command lacks.
TEST(OptionsTest, HelpAfterACommandIsItsHelp) {
    // Both lines would be refused without the help option: `which` lacks its name, and `report`
    // does not take `--json`. The first element spells out its type because the type of the list
    // is deduced from it; the bare braces of the second give none.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"which", "--help"}, {"report", "--json", "-h"}}) {
        const ParsedArguments parsed = Parse(args);
        EXPECT_EQ(parsed.error, "") << args[0];
        EXPECT_TRUE(parsed.options.showHelp) << args[0];
        // Help must not lose the command; `args[0]` is its name in both lines.
        EXPECT_EQ(parsed.options.command, FindCommand(args[0])->command);
    }
}

// Arguments that `option` takes in a command line: itself and a value.
std::vector<std::string> Given(const OptionInfo& option) {
    const std::string name = OptionTitle(option);
    switch (option.option) {
        // The value must be one that parsing accepts, or the refusal would be about the value and
        // not about the command. `ask` would not do: commands refuse it.
        case Option::OnDuplicate:
            return {name + "=ok"};
        case Option::Archive:
            return {name + "=1"};
        default:
            break;
    }
    // Only a required value is added, as an argument of its own. An option whose value is optional
    // goes alone, since it would not take the next argument.
    if (option.value == OptionValue::Required) return {name, "value"};
    return {name};
}

// Each command's usage line shows exactly the options that it takes (but
// --help and --version, which all take) and its operands; its help starts
// with that line.
TEST(OptionsTest, EachUsageLineShowsWhatItsCommandTakes) {
    for (const CommandInfo& info : CommandTable()) {
        const std::string usage = UsageLine(info);
        const std::string title(CommandTitle(info));
        EXPECT_TRUE(usage.starts_with("zelvor-cli ")) << usage;
        // Lines of at most 80 columns after "Usage: ".
        std::size_t width = std::string_view("Usage: ").size();
        for (const char c : usage) {
            // The prefix counts for the first line only: 7 columns are used, so 73 remain. A line
            // feed sets the count back to 0, and each later line has the full 80.
            width = c == '\n' ? 0 : width + 1;
            EXPECT_LE(width, 80u) << usage;
        }
        // The plain run has an empty name, so there is no word to look for in its usage line.
        if (!info.name.empty()) {
            EXPECT_NE(usage.find(" " + std::string(info.name)), std::string::npos) << usage;
            EXPECT_TRUE(CommandUsageText(info).starts_with("Usage: " + usage + "\n")) << title;
        }
        if (!info.operands.empty()) {
            EXPECT_NE(usage.find(" " + std::string(info.operands)), std::string::npos) << usage;
        }
        for (const OptionInfo& option : OptionTable()) {
            std::vector<std::string> args;
            if (!info.name.empty()) args.emplace_back(info.name);
            // Fills in as many operands as the command needs at least, so that a missing operand
            // cannot be the reason for a refusal. For `which` and `--json` the line becomes `which
            // x.big --json`.
            args.resize(args.size() + info.minOperands, "x.big");
            for (const std::string& arg : Given(option)) args.push_back(arg);
            const ParsedArguments parsed = Parse(args);
            const bool taken = parsed.error.empty();
            // A refusal counts only with this code. Any other would mean that the line built here
            // is wrong in itself, and would say nothing about the command.
            EXPECT_TRUE(taken || parsed.code == "not-accepted") << title << ": " << parsed.error;
            // The table's claim against the parser's verdict, in both directions: an option listed
            // but refused fails, and so does one accepted but not listed.
            EXPECT_EQ(info.options.Has(option.option), taken) << title << ": " << parsed.error;
            if (option.option == Option::Help || option.option == Option::Version) {
                EXPECT_TRUE(taken) << title;
                // The usage lines need not show these two, so the search below is skipped.
                continue;
            }
            // The text is searched with its opening bracket, so `[-o` cannot match inside another
            // word. The closing bracket is left off because the name of a value may come first. An
            // option with a short name is looked for by that name.
            const std::string shown = option.shortName != 0
                                          ? "[-" + std::string(1, option.shortName)
                                          : "[" + std::string(option.name);
            EXPECT_EQ(usage.find(shown) != std::string::npos, taken)
                << title << ": " << OptionTitle(option) << "\n"
                << usage;
        }
    }
    // `report` refuses `--json` with a message of its own, which points to `plan --json`; its
    // usage line must not offer the option either.
    EXPECT_EQ(UsageLine(InfoOf(Command::Report)).find("--json"), std::string::npos);
}

}  // namespace

}  // namespace zelvor
