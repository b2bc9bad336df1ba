/*
 * Turns the command line into CliOptions and writes the usage texts, both from the one table
 * kOptions, so that parser and help agree on names, letters and values. ParseArguments walks the
 * arguments once: ParseOption finds the table row and the value, Apply stores it, and the other
 * words become the command or its operands. What depends on the command is checked only after the
 * walk, by CheckCommandOptions, from the list of options given. The first error ends the parsing
 * and comes back as a text and a code in ParsedArguments.
 */
#include "cli/options.h"

#include <algorithm>
#include <string>

#include "cli/exit_status.h"
#include "cli/printable.h"
#include "formats/ascii_case.h"
#include "formats/fat_table.h"

namespace zelvor {

namespace {

// The order of the rows counts: usage lines and help list them in it, CheckCommandOptions reports
// the first misplaced option by it, and OptionInfoOf falls back on the first row. In a list of
// choices a blank must follow every word, the last one too, or ChoicesOf drops it; the words are
// in lower case, as ChoiceIndex folds only what the user typed.
constexpr OptionInfo kOptions[] = {
    {Option::Directory, "", 'C', OptionValue::Required, "DIR", "", "a directory", true, false,
     "work in DIR instead of the current folder",
     "work in DIR instead of the current folder; given\n"
     "again, each DIR is entered from the one before"},
    {Option::OnDuplicate, "--on-duplicate", 0, OptionValue::Required, "ANSWER", "ask ok cancel ",
     "", false, false, "how to answer when a file is already in the fat",
     "how to answer when a file is already in the fat\n"
     "(in any letter case):\n"
     "  ask     ask each time (a plain run without --json\n"
     "          only)\n"
     "  ok      leave the file out, go on with the archive\n"
     "          (the default); answered without a\n"
     "          question, the duplicates are summed up by\n"
     "          pair of archives\n"
     "  cancel  leave out the rest of that archive"},
    {Option::Summary, "--summary", 0, OptionValue::None, "", "", "", false, true,
     "end with a summary of the run",
     "end with a summary of the run (the default when error\n"
     "output is a terminal)"},
    {Option::Quiet, "--quiet", 'q', OptionValue::None, "", "", "", false, true,
     "show only errors, questions asked and the closing line",
     "show only errors (with their Reason and Hint\n"
     "lines), the questions of --on-duplicate=ask (with\n"
     "their Kept line, and the Answer line of one read\n"
     "from a pipe) and the closing line: no warnings,\n"
     "other answers, sums, progress nor summary (unless\n"
     "--summary)"},
    {Option::Strict, "--strict", 0, OptionValue::None, "", "", "", false, false,
     "exit with status 4 when the fat was written but a warning was shown",
     "exit with status 4 when the fat was written but a\n"
     "warning was shown (also with --json); a duplicate\n"
     "answered OK on purpose (--on-duplicate=ok given, or\n"
     "typed) is no warning"},
    {Option::JsonOutput, "--json", 0, OptionValue::None, "", "", "", false, false,
     "write every message and result as one JSON object a line",
     "write every message and result, and every failure\n"
     "(bad usage too), as one JSON object a line on\n"
     "standard output"},
    {Option::Colour, "--color", 0, OptionValue::Optional, "WHEN", "auto always never ", "", false,
     false, "colour the Warning and Error captions",
     "colour the Warning and Error captions: auto (the\n"
     "default: when error output is a terminal that shows\n"
     "colour, TERM set and not dumb, and NO_COLOR is unset\n"
     "or empty), always (--color alone) or never"},
    {Option::Archive, "--archive", 0, OptionValue::Required, "ARCHIVE", "",
     "a slot number or an archive name", true, false,
     "list: only the records of an archive (a slot or a name)",
     "list: only the records of ARCHIVE, a slot number or\n"
     "the name of an archive in a slot (in any letter\n"
     "case); given again, of those archives too"},
    {Option::Name, "--name", 0, OptionValue::Required, "PATTERN", "", "a pattern", true, false,
     "list: only the records whose names match a pattern",
     "list: only the records whose entry's name matches\n"
     "PATTERN, byte for byte: * any bytes, / too, ? one\n"
     "byte, [...] one byte of a set, \\ quotes the byte\n"
     "after it; given again, also those that match it"},
    {Option::Output, "", 'o', OptionValue::Required, "FILE", "", "a file", false, false,
     "report: write the page to FILE",
     "report: write the page to FILE (- for standard\n"
     "output) instead of zelvor-report.html"},
    {Option::Help, "--help", 'h', OptionValue::None, "", "", "", false, false,
     "show the help and exit",
     "show this help and exit; after a command, that\n"
     "command's help"},
    {Option::Version, "--version", 0, OptionValue::None, "", "", "", false, false,
     "show the version and exit", "show the version and exit"},
};

// Ends with a line feed, as UsageText puts the list of commands right after it.
constexpr char kUsageAbout[] =
    "Regenerates fifa.fat from the *.big archives of the current folder.\n"
    "Archives are read in name order, letter case aside; of a name several hold,\n"
    "the first read wins: name a mod !mymod.big to win over data.big.\n"
    "\n"
    "Commands, which write no fat:\n";

constexpr char kUsageNotes[] =
    "\n"
    "A value may also be the next argument (--on-duplicate ok, --archive ARCHIVE,\n"
    "-C DIR) or, after -C and -o, follow at once (-CDIR, -oFILE); that of --color\n"
    "only follows its '='. Options may come before or after the command; given\n"
    "again, the last counts, but -C, --archive and --name add up. -- ends the\n"
    "options: every argument after it is one for the command (which -- -a.fsh).\n"
    "\n"
    "Messages with information go to standard output, warnings, errors, answers\n"
    "and the summary to standard error. When fifa.fat cannot be written, or no\n"
    "archive can be read, Reason and Hint lines there say why and what to do.\n"
    "\n"
    "Exit status:\n";

// Where the second column of the usage text starts.
constexpr std::size_t kHelpColumn = 25;
// The widest line of a usage line.
constexpr std::size_t kUsageWidth = 80;
// Serves for its length too: its 18 characters are the indent of a usage line's continuation, and
// its first 7 are "Usage: ".
constexpr std::string_view kUsage = "Usage: zelvor-cli ";

// `term`, padded to the second column, and `help` there, a line at a time.
void AppendColumns(std::string& text, std::string term, std::string_view help) {
    // "  -q, --quiet" has 13 characters and gets 12 blanks; a term of 25 or more gets a single
    // one, and its help starts further right.
    term.append(term.size() < kHelpColumn ? kHelpColumn - term.size() : 1, ' ');
    // The last line may have no line feed, so end + 1 can lie one past the end; std::min keeps
    // remove_prefix within `help`. An empty help adds nothing, not even the term.
    for (std::size_t end; !help.empty(); help.remove_prefix(std::min(end + 1, help.size()))) {
        end = help.find('\n');
        if (end == std::string_view::npos) end = help.size();
        text += term;
        text.append(help.substr(0, end));
        text += '\n';
        // The term stands before the first line only; the later ones get blanks as wide as the
        // column.
        term.assign(kHelpColumn, ' ');
    }
}

// The option as the usage line shows it: "[-C DIR]", "[--color[=WHEN]]".
std::string UsageWord(const OptionInfo& info) {
    // The letter goes before the long name where an option has both: "[-q]", not "[--quiet]".
    if (info.shortName != 0) {
        std::string word = "[-" + std::string(1, info.shortName);
        if (info.value != OptionValue::None) word += " " + std::string(info.valueName);
        return word + "]";
    }
    std::string word = "[" + std::string(info.name);
    if (info.value == OptionValue::Required) word += "=" + std::string(info.valueName);
    if (info.value == OptionValue::Optional) word += "[=" + std::string(info.valueName) + "]";
    return word + "]";
}

// The option as --help lists it: "-C DIR", "-q, --quiet", "--color[=WHEN]".
std::string HelpTerm(const OptionInfo& info) {
    std::string term = "  ";
    if (info.shortName != 0) {
        term += "-" + std::string(1, info.shortName);
        if (!info.name.empty()) term += ", ";
    }
    term += info.name;
    // An option with only a letter shows its value after a blank; one with a long name shows it
    // after '=', the form in which ParseOption accepts it in the same argument.
    if (info.value != OptionValue::None && info.name.empty()) {
        term += " " + std::string(info.valueName);
    } else if (info.value == OptionValue::Required) {
        term += "=" + std::string(info.valueName);
    } else if (info.value == OptionValue::Optional) {
        term += "[=" + std::string(info.valueName) + "]";
    }
    return term;
}

// Whether `option` is one of `info`'s own: one that no other command accepts.
// The usage line shows it after the command word.
bool OwnOption(const CommandInfo& info, Option option) {
    const std::vector<const CommandInfo*> accepting = CommandsAccepting(option);
    // Compares addresses, so `info` must be the entry of the command table itself; a copy of it
    // would own no option.
    return accepting.size() == 1 && accepting.front() == &info;
}

}  // namespace

std::span<const OptionInfo> OptionTable() {
    return kOptions;
}

const OptionInfo& OptionInfoOf(Option option) {
    for (const OptionInfo& info : kOptions) {
        if (info.option == option) return info;
    }
    // Reached only for an option without a row: the reference has to name something, so it names
    // the first row.
    return kOptions[0];
}

std::string OptionTitle(const OptionInfo& info) {
    return info.name.empty() ? "-" + std::string(1, info.shortName) : std::string(info.name);
}

std::vector<std::string_view> ChoicesOf(const OptionInfo& info) {
    std::vector<std::string_view> choices;
    std::string_view rest = info.choices;
    // A word counts only up to a blank: "ask ok cancel " gives three choices and "" none. The
    // views point into the table's own strings.
    for (std::size_t blank; (blank = rest.find(' ')) != std::string_view::npos;) {
        choices.push_back(rest.substr(0, blank));
        rest.remove_prefix(blank + 1);
    }
    return choices;
}

// The pointers lead into the command table, in its order; OwnOption relies on that to compare
// them.
std::vector<const CommandInfo*> CommandsAccepting(Option option) {
    std::vector<const CommandInfo*> commands;
    for (const CommandInfo& info : CommandTable()) {
        if (info.options.Has(option)) commands.push_back(&info);
    }
    return commands;
}

// Collects the words first and breaks them into lines afterwards, so that a word such as
// "[--archive=ARCHIVE]" is never split.
std::string UsageLine(const CommandInfo& info) {
    std::vector<std::string> words = {"zelvor-cli"};
    // The options of several commands before the command word, its own after
    // it; those of the plain run in the table's order.
    for (const bool own : {false, true}) {
        if (own && !info.name.empty()) words.emplace_back(info.name);
        for (const OptionInfo& option : kOptions) {
            // A named command takes its shared options in the first pass and its own in the
            // second. The plain run has no command word to put them around, so it takes all in the
            // first pass and none in the second. Help and version are left out for every command.
            if (info.options.Has(option.option) && option.option != Option::Help &&
                option.option != Option::Version &&
                (info.name.empty() ? !own : own == OwnOption(info, option.option))) {
                words.push_back(UsageWord(option));
            }
        }
    }
    if (!info.operands.empty()) words.emplace_back(info.operands);
    if (info.command == Command::Run) words.emplace_back("[COMMAND [ARGUMENT...]]");
    // Lines of at most kUsageWidth columns after "Usage: ", the later ones
    // under the first word after the program's name.
    std::string line = words.front();
    // Counts the columns already used, "Usage: " included although the caller adds it: 17 with the
    // program's name.
    std::size_t width = kUsage.size() - 1;
    for (std::size_t i = 1; i < words.size(); ++i) {
        // The 1 is the blank before the word: at width 70 a word of 9 fills the line to 80, while
        // one of 10 goes to the next line. A word too wide even for a line of its own is still put
        // there whole.
        if (width + 1 + words[i].size() > kUsageWidth) {
            line += "\n" + std::string(kUsage.size(), ' ') + words[i];
            width = kUsage.size() + words[i].size();
        } else {
            line += " " + words[i];
            width += 1 + words[i].size();
        }
    }
    return line;
}

std::string UsageText() {
    // Only "Usage: " is taken from kUsage, because UsageLine starts with the program's name
    // itself.
    std::string text = std::string(kUsage.substr(0, 7)) + UsageLine(InfoOf(Command::Run)) + "\n";
    text += kUsageAbout;
    for (const CommandInfo& info : CommandWords()) {
        std::string term = "  " + std::string(info.name);
        if (!info.operands.empty()) term += " " + std::string(info.operands);
        AppendColumns(text, term, info.help);
    }
    text += "\n";
    for (const OptionInfo& option : kOptions) AppendColumns(text, HelpTerm(option), option.help);
    text += kUsageNotes;
    for (const ExitStatusHelp& status : kExitStatusHelp) {
        std::string number = std::to_string(status.status);
        // Pads the number to four columns, so that the texts line up: status 4 gives "  4   " and
        // then its text.
        number.append(number.size() < 4 ? 4 - number.size() : 0, ' ');
        text += "  " + number + status.text + "\n";
    }
    return text;
}

std::string CommandUsageText(const CommandInfo& info) {
    std::string text = std::string(kUsage.substr(0, 7)) + UsageLine(info) + "\n";
    text.append(info.help);
    text += "\n";
    bool first = true;
    for (const OptionInfo& option : kOptions) {
        // Lists just the options that no other command accepts; the closing line points to the
        // general help for the shared ones.
        if (!OwnOption(info, option.option)) continue;
        // The blank line comes with the first option found, so a command without options of its
        // own gets none.
        if (first) text += "\n";
        first = false;
        AppendColumns(text, HelpTerm(option), option.help);
    }
    text += "\nThe options and exit statuses: zelvor-cli --help\n";
    return text;
}

namespace {

// `code` is a view and owns nothing: it must refer to a string that outlives the error, as the
// literals used below do.
struct UsageError {
    std::string text;
    std::string_view code;
};

// The name must match in full and in the same case: no shortened form is accepted. Null means
// unknown, which ParseOption turns into an error.
const OptionInfo* OptionNamed(std::string_view name) {
    for (const OptionInfo& info : kOptions) {
        if (!info.name.empty() && info.name == name) return &info;
    }
    return nullptr;
}

const OptionInfo* OptionLettered(char letter) {
    for (const OptionInfo& info : kOptions) {
        // The test for 0 keeps the rows without a letter from matching a zero byte.
        if (info.shortName != 0 && info.shortName == letter) return &info;
    }
    return nullptr;
}

// "unknown option: ARG", with "(did you mean --NAME?)" when one is near.
UsageError UnknownOption(std::string_view arg) {
    std::string text = "unknown option: " + PrintableUtf8(arg);
    std::vector<std::string> names;
    for (const OptionInfo& info : kOptions) {
        if (!info.name.empty()) names.emplace_back(info.name);
        if (info.shortName != 0) names.push_back("-" + std::string(1, info.shortName));
    }
    // The views point into `names`, so they are taken only once it is complete: a string added
    // later could move the others.
    const std::vector<std::string_view> candidates(names.begin(), names.end());
    // Only the part before '=' is compared, so that a long value does not hide a near name:
    // "--colour=never" is looked up as "--colour". Without '=' the whole argument is used.
    const std::string_view nearest = NearestWord(arg.substr(0, arg.find('=')), candidates);
    if (!nearest.empty()) text += " (did you mean " + std::string(nearest) + "?)";
    return {text, "unknown-option"};
}

// `value` of `info` in the table's choices, in any letter case: its index.
std::optional<std::size_t> ChoiceIndex(const OptionInfo& info, std::string_view value) {
    // The index is returned rather than the word, as Apply uses it to pick from arrays that are in
    // the order of the choices.
    const std::vector<std::string_view> choices = ChoicesOf(info);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].size() != value.size()) continue;
        bool same = true;
        for (std::size_t j = 0; j < value.size(); ++j) {
            // Folds A to Z by hand, whatever the locale: "OK" becomes "ok" and matches, while
            // bytes beyond ASCII must be equal.
            const char c = value[j] >= 'A' && value[j] <= 'Z'
                               ? static_cast<char>(value[j] - 'A' + 'a')
                               : value[j];
            same = same && c == choices[i][j];
        }
        if (same) return i;
    }
    return std::nullopt;
}

// "ask, ok or cancel".
std::string ChoicesText(const OptionInfo& info) {
    const std::vector<std::string_view> choices = ChoicesOf(info);
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
        text += choices[i];
    }
    return text;
}

// What is wrong with --archive=`value`, if anything: a slot number must be one.
std::string CheckArchive(std::string_view value) {
    // Must come first: an empty value has no character that is not a digit, so it would reach
    // std::stoi, which throws on it.
    if (value.empty()) return "option --archive needs a slot number or an archive name";
    // A single character that is no digit makes the value an archive name, which passes here
    // without a look at whether such an archive exists; "-1" is a name too.
    if (value.find_first_not_of("0123456789") != std::string_view::npos) return {};
    // The length is tested before the conversion, so a long row of digits cannot make std::stoi
    // throw for being out of range. It also refuses "007", while "07" is slot 7.
    if (value.size() > 2 || std::stoi(std::string(value)) >= FatLayout::kSlotCount) {
        return "invalid slot for --archive: '" + PrintableUtf8(value) + "' (slots are 0 to " +
               std::to_string(FatLayout::kSlotCount - 1) + ")";
    }
    return {};
}

// Sets what `info` with `value` (that of a choice: its index) says in `options`.
std::optional<UsageError> Apply(const OptionInfo& info, std::string_view value,
                                std::optional<std::size_t> choice, CliOptions& options) {
    // Both arrays follow the order of the words in their rows of kOptions ("ask ok cancel", "auto
    // always never"). A choice added or moved there needs the same change here, or the index picks
    // another meaning.
    constexpr QuestionPolicy kPolicies[] = {QuestionPolicy::Ask, QuestionPolicy::Ok,
                                            QuestionPolicy::Cancel};
    constexpr ColourWhen kWhens[] = {ColourWhen::Auto, ColourWhen::Always, ColourWhen::Never};
    switch (info.option) {
        case Option::Directory:
            // Added to the list, not replaced: the folders are entered in the order given, so "-C
            // a -C b" ends in a/b.
            options.directories.emplace_back(value);
            break;
        case Option::OnDuplicate:
            // `choice` holds an index here: the row requires a value and has choices, so
            // ParseOption has either found one or returned an error. A later --on-duplicate
            // replaces the earlier.
            options.onDuplicate = kPolicies[*choice];
            break;
        case Option::Summary:
            options.summary = true;
            break;
        case Option::Quiet:
            options.quiet = true;
            break;
        case Option::Strict:
            options.strict = true;
            break;
        case Option::JsonOutput:
            options.json = true;
            break;
        case Option::Colour:
            // No choice means --color without a value, which stands for always.
            options.colour = choice ? kWhens[*choice] : ColourWhen::Always;
            break;
        case Option::Archive: {
            std::string error = CheckArchive(value);
            // Returns before the value is stored, so `archives` holds only values that passed the
            // check.
            if (!error.empty()) return UsageError{error, "invalid-value"};
            options.archives.emplace_back(value);
            break;
        }
        case Option::Name:
            options.namePatterns.emplace_back(value);
            break;
        case Option::Output:
            // An empty value can be given as an argument of its own (-o ""), which ParseOption
            // takes for a value like any other; only here is it refused.
            if (value.empty())
                return UsageError{"-o needs a file name (- for the output)", "invalid-value"};
            options.output.emplace(value);
            break;
        case Option::Help:
            options.showHelp = true;
            break;
        case Option::Version:
            options.showVersion = true;
            break;
    }
    return std::nullopt;
}

// "a plain run", "report", "plan and check".
std::string CommandsText(const std::vector<const CommandInfo*>& commands) {
    std::string text;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) text += i + 1 == commands.size() ? " and " : ", ";
        text += CommandTitle(*commands[i]);
    }
    return text;
}

// What is wrong with the options `given` for the command, if anything.
std::optional<UsageError> CheckCommandOptions(const CliOptions& options,
                                              const std::vector<Option>& given) {
    // Needs the whole command line read: the command word may come after its options. The operands
    // are checked first, then the ask policy, then the options one by one.
    const CommandInfo& info = InfoOf(options.command);
    const std::string error = CheckOperands(options.command, options.operands.size());
    if (!error.empty()) return UsageError{error, "operands"};
    // Looks at the value that counted in the end, so --on-duplicate=ask followed by
    // --on-duplicate=ok passes. It stands before the loop so that this case gets its advice on
    // what to use instead of the general text.
    if (options.onDuplicate == QuestionPolicy::Ask &&
        (options.command != Command::Run || options.json)) {
        return UsageError{options.json
                              ? "--json asks no question: use --on-duplicate=ok or cancel"
                              : "this command asks no question: use --on-duplicate=ok or cancel",
                          "not-accepted"};
    }
    for (const OptionInfo& option : kOptions) {
        // Goes by the table and not by the command line: of two misplaced options, the one whose
        // row comes first is reported, and an option given twice is reported once.
        if (std::find(given.begin(), given.end(), option.option) == given.end()) continue;
        // Tested before the general rule, whose text would not name plan --json as the way to the
        // same data.
        if (option.option == Option::JsonOutput && options.command == Command::Report) {
            return UsageError{"report writes HTML; plan --json gives the same as JSON",
                              "not-accepted"};
        }
        // A textOnly option is refused beside --json even for a command that accepts it; the text
        // then ends with "without --json".
        if (!info.options.Has(option.option) || (option.textOnly && options.json)) {
            return UsageError{OptionTitle(option) + " is for " +
                                  CommandsText(CommandsAccepting(option.option)) +
                                  (option.textOnly ? " without --json" : ""),
                              "not-accepted"};
        }
    }
    return std::nullopt;
}

// Parses `args[i]`, an option, and its value (moving `i` on to the next
// argument when that is the value).
std::optional<UsageError> ParseOption(const std::vector<std::string_view>& args, std::size_t& i,
                                      CliOptions& options, std::vector<Option>& given) {
    // The caller has made sure that the argument starts with '-', has at least two characters and
    // is not "--" alone, so arg[1] below exists.
    const std::string_view arg = args[i];
    const OptionInfo* info = nullptr;
    std::optional<std::string_view> value;  // given in the same argument
    if (arg.starts_with("--")) {
        // Only the first '=' separates: "--name=a=b" has the value "a=b". Without one, `equals` is
        // npos and substr takes the whole argument as the name.
        const std::size_t equals = arg.find('=');
        info = OptionNamed(arg.substr(0, equals));
        if (equals != std::string_view::npos) value = arg.substr(equals + 1);
    } else {
        info = OptionLettered(arg[1]);
        // All that follows the letter is the value, an '=' too: "-oFILE" gives "FILE", but
        // "-o=FILE" gives "=FILE".
        if (arg.size() > 2) value = arg.substr(2);
    }
    // Letters cannot be joined: "-qh" reads as -q with the value "h" and is reported whole as an
    // unknown option. The long form, "--quiet=h", goes on to the next check, which says that the
    // option takes no value.
    if (info == nullptr || (value && info->value == OptionValue::None && !arg.starts_with("--"))) {
        return UnknownOption(arg);
    }
    const std::string title = OptionTitle(*info);
    if (value && info->value == OptionValue::None) {
        return UsageError{"option " + title + " takes no value", "invalid-value"};
    }
    // Only a required value is looked for in the next argument. An optional one must follow its
    // '=', so in "--color never" the word "never" is left to be read as an operand.
    if (!value && info->value == OptionValue::Required) {
        if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, one that starts with '-' included
            // ("-o -" depends on it), and moves `i` so that the caller's loop does not read it
            // again.
            value = args[++i];
        } else {
            const std::string what =
                info->choices.empty() ? std::string(info->missing) : ChoicesText(*info);
            return UsageError{"option " + title + " needs " + what, "missing-value"};
        }
    }
    std::optional<std::size_t> choice;
    // A value given but empty is still checked: "--color=" matches no choice and is an error,
    // unlike "--color".
    if (value && !info->choices.empty()) {
        choice = ChoiceIndex(*info, *value);
        if (!choice) {
            return UsageError{"invalid value for " + title + ": '" + PrintableUtf8(*value) +
                                  "' (use " + ChoicesText(*info) + ")",
                              "invalid-value"};
        }
    }
    // Noted for CheckCommandOptions, since CliOptions alone does not tell which options were
    // typed.
    given.push_back(info->option);
    return Apply(*info, value.value_or(""), choice, options);
}

}  // namespace

// Looks at the raw arguments, because after a usage error the parsed options may not have got as
// far as --json, and the error itself has to be written in the form asked for. After "--" the word
// would be an operand, so the search ends there.
bool AsksForJson(const std::vector<std::string_view>& args) {
    for (const std::string_view arg : args) {
        if (arg == "--") return false;
        if (arg == "--json") return true;
    }
    return false;
}

ParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
    ParsedArguments parsed;
    CliOptions& options = parsed.options;
    std::vector<Option> given;
    // Returns a copy of `parsed` with the error filled in; its options keep what was read before
    // the error.
    const auto failed = [&parsed](const UsageError& error) {
        parsed.error = error.text;
        parsed.code = error.code;
        return parsed;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-" alone and an empty argument count as operands, so "-" can name something to a
        // command. After "--" every argument does.
        const bool operand = optionsEnded || arg.size() < 2 || arg[0] != '-';
        // Once a command is set, further words are its operands, even one that is itself a
        // command's name, as in "help plan". Their number is checked after the walk.
        if (operand && options.command != Command::Run) {
            options.operands.emplace_back(arg);
            continue;
        }
        // After "--" a word is no longer taken for a command: "-- plan" ends in the "unexpected
        // argument" error below.
        if (operand && !optionsEnded && FindCommand(arg)) {
            options.command = FindCommand(arg)->command;
            continue;
        }
        // Comes after the exact match and before the general error, so that a word close to a
        // command is answered as a mistyped one.
        if (operand && !optionsEnded && NearestCommand(arg)) {
            return failed({UnknownCommandText(arg), "unknown-command"});
        }
        if (operand) {
            return failed({"unexpected argument: " + PrintableUtf8(arg) +
                               " (zelvor-cli reads the archives of the current folder; for "
                               "another folder, use -C DIR)",
                           "unexpected-argument"});
        }
        // Only the first "--" gets here; a second one already counts as an operand.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (const std::optional<UsageError> error = ParseOption(args, i, options, given)) {
            return failed(*error);
        }
    }
    // The help of a command is shown whatever else it is given.
    if (options.showHelp || options.showVersion) return parsed;
    // Left until here because "--archive=3 list" names the command last: checked at once, the
    // option would be judged against the plain run. An error found during the walk has already
    // returned, even when --help was given.
    if (const std::optional<UsageError> error = CheckCommandOptions(options, given)) {
        return failed(*error);
    }
    return parsed;
}

}  // namespace zelvor
