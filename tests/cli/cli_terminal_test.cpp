// zelvor-cli with a terminal on stderr (a progress line may be drawn there and
// must be gone before each message) and on stdin (the question is asked).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/printable.h"
#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// `bytes` without the sequences that set colours (ESC [ digits and semicolons m),
// which a terminal does not show as characters.
std::string WithoutColour(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes.compare(i, 2, "\x1b[") == 0) {
            const std::size_t end = bytes.find_first_not_of("0123456789;", i + 2);
            if (end != std::string::npos && bytes[end] == 'm') {
                i = end;
                continue;
            }
        }
        text += bytes[i];
    }
    return text;
}

// The columns a character takes, for the characters these tests use: combining
// diacritical marks none, CJK ideographs, Hangul and fullwidth forms two.
std::size_t ColumnsOf(char32_t c) {
    if (c >= 0x300 && c <= 0x36F) return 0;
    if ((c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
        (c >= 0xFF00 && c <= 0xFF60)) {
        return 2;
    }
    return 1;
}

// What a terminal `columns` wide (0: without end) shows after receiving
// `bytes`, as xterm does: a carriage return goes back to the start of the line,
// a line feed to the start of the next; a character written into the last
// column leaves the cursor there, and the next character goes on at the start
// of the next line; a wide character that does not fit in the rest of the line
// goes there too. UTF-8 is decoded (a stray byte takes one column); a colour
// takes no column. Trailing blanks are dropped.
std::vector<std::string> Screen(const std::string& received, std::size_t columns = 0) {
    const std::string bytes = WithoutColour(received);
    std::vector<std::vector<std::string>> rows(1);  // cells; "" continues a wide character
    std::size_t row = 0, column = 0;
    bool wrapNext = false;
    std::size_t lastRow = 0, lastColumn = 0;  // the cell written last
    const auto put = [&](const std::string& glyph, std::size_t width) {
        if (width == 0) {
            if (lastColumn < rows[lastRow].size()) rows[lastRow][lastColumn] += glyph;
            return;
        }
        if (wrapNext || (columns != 0 && column + width > columns)) {
            ++row;
            column = 0;
            wrapNext = false;
        }
        if (rows.size() <= row) rows.resize(row + 1);
        std::vector<std::string>& cells = rows[row];
        if (cells.size() < column + width) cells.resize(column + width, " ");
        if (cells[column].empty() && column > 0) cells[column - 1] = " ";  // half a wide one
        cells[column] = glyph;
        if (width == 2) cells[column + 1] = "";
        if (column + width < cells.size() && cells[column + width].empty()) {
            cells[column + width] = " ";
        }
        lastRow = row;
        lastColumn = column;
        column += width;
        if (columns != 0 && column >= columns) {
            column = columns - 1;
            wrapNext = true;
        }
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '\r' || byte == '\n') {
            if (byte == '\n') ++row;
            if (rows.size() <= row) rows.resize(row + 1);
            column = 0;
            wrapNext = false;
            ++at;
            continue;
        }
        std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        char32_t c = length == 1 ? byte : byte & (0x7Fu >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next =
                at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0u;
            if ((next & 0xC0) != 0x80) {
                length = 1;  // a stray byte
                break;
            }
            c = (c << 6) | (next & 0x3Fu);
        }
        put(bytes.substr(at, length), length == 1 ? 1 : ColumnsOf(c));
        at += length;
    }
    std::vector<std::string> lines;
    for (const std::vector<std::string>& cells : rows) {
        std::string line;
        for (const std::string& cell : cells) line += cell;
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

TEST(CliTerminalTest, ProgressLineNeverShowsThroughMessages) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    ScopedTempDir dir;
    for (const auto& entry : fs::directory_iterator(SAMPLE_GAME_DIR)) {
        fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    }
    // Enough entries for the line to be redrawn while an archive is keyed, and a
    // warning in the middle of them.
    BigBuilder many;
    for (int i = 0; i < 5000; ++i) {
        many.Add(i == 2500 ? "notes.md" : "data/crowd/c" + std::to_string(i) + ".fsh");
    }
    dir.Put("many.big", many.Build());
    // A line feed in an archive name must not break the progress line.
    dir.Put("new\nline.big", BigBuilder().Add("data/misc/x.bin").Build());
    // Read last, with no message after it: only the final erasing clears its line.
    dir.Put("update.big", BigBuilder().Add("data/misc/y.bin").Build());

    CliRun run;
    run.stderrTerminal = true;
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.out, kCompleteLine);
    EXPECT_NE(result.err.find(" entries"), std::string::npos) << "no entry count was drawn";
    // On a terminal the run ends with its summary.
    const std::string lines =
        UnsupportedLine("dataini.big", "md 1") + UnsupportedLine("many.big", "md 1") +
        kDefaultOkLine + OverrideLine("data.big", 1, "patch.big") +
        "Summary: 6 archives read, 0 refused, 0 left out after the 99th\n"
        "Summary: 5012 records written to fifa.fat; left out: 1 duplicate, 2 unsupported files, 0 "
        "entries after a Cancel\n";
    EXPECT_EQ(Screen(result.err), Screen(lines));
}

// An archive with `count` entries and, in their middle, an unsupported file
// whose warning interrupts the progress line.
Bytes ArchiveWithWarning(int count) {
    BigBuilder archive;
    for (int i = 0; i < count; ++i) {
        archive.Add(i == count / 2 ? "notes.md" : "data/crowd/c" + std::to_string(i) + ".fsh");
    }
    return archive.Build();
}

std::string SummaryLines(int archives, int records, int unsupported) {
    return "Summary: " + std::to_string(archives) + (archives == 1 ? " archive" : " archives") +
           " read, 0 refused, 0 left out after the 99th\n"
           "Summary: " +
           std::to_string(records) + " records written to fifa.fat; left out: 0 duplicates, " +
           std::to_string(unsupported) + " unsupported file" + (unsupported == 1 ? "" : "s") +
           ", 0 entries after a Cancel\n";
}

// The progress lines drawn before the first message: the pieces between
// carriage returns, without trailing blanks.
std::vector<std::string> DrawnBeforeMessage(const std::string& bytes) {
    std::vector<std::string> drawn;
    std::string piece;
    for (char c : bytes.substr(0, bytes.find("Warning: "))) {
        if (c != '\r') {
            piece += c;
            continue;
        }
        piece.erase(piece.find_last_not_of(' ') + 1);
        if (!piece.empty()) drawn.push_back(piece);
        piece.clear();
    }
    return drawn;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct NarrowCase {
    const char* name;
    unsigned short columns;
    std::string archive;  // with 5000 entries: its count is drawn
    std::string shown;    // what of its progress line fits
};

void PrintTo(const NarrowCase& c, std::ostream* os) {
    *os << c.name;
}

class CliNarrowTerminalTest : public ::testing::TestWithParam<NarrowCase> {};

// The progress line is cut to the terminal's width, counted in the columns its
// characters take, short of the last column so that it never wraps; erasing it
// clears what was drawn, no more (a blank past the last column would wrap and
// leave the line above as it was).
TEST_P(CliNarrowTerminalTest, ProgressLineFitsTheWidth) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    const NarrowCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put(c.archive, ArchiveWithWarning(5000));

    CliRun run;
    run.stderrTerminal = true;
    run.terminalColumns = c.columns;
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    const std::string lines =
        UnsupportedLine(Printable(c.archive), "md 1") + SummaryLines(1, 4999, 1);
    EXPECT_EQ(Screen(result.err, c.columns), Screen(lines, c.columns)) << result.err;
    EXPECT_TRUE(Holds(DrawnBeforeMessage(result.err), c.shown)) << result.err;
}

// Names outside code page 1252 are refused before they are drawn: the wide
// and combining characters of a progress line come from cut tests elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Widths, CliNarrowTerminalTest,
    ::testing::Values(
        NarrowCase{"Ascii", 24, "manyentries.big", "manyentries.big (loadin"},
        NarrowCase{"AsciiWithCount", 26, "manyentries.big", "manyentries.big: 256 entr"},
        // Two bytes and one column each: 14 bytes, 9 columns.
        NarrowCase{"TwoByteLetters", 20, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.big",
                   "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.big: 256 entr"},
        // Three bytes and one column each: 16 bytes, 8 columns.
        NarrowCase{"ThreeByteSigns", 19, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC.big",
                   "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC.big: 256 entr"},
        // A Latin-1 byte outside UTF-8, shown as its Windows-1252 character.
        NarrowCase{"StrayByte", 16, "stad\xE9.big", "stad\xC3\xA9.big: 256"},
        // Each control byte is drawn as its escape, four columns.
        NarrowCase{"Escapes", 20, "\x1b[2J.big", "\\x1b[2J.big: 256 en"}),
    ByName());

// The progress lines drawn in `bytes`: the pieces between carriage returns,
// without trailing blanks.
std::vector<std::string> DrawnLines(const std::string& bytes) {
    std::vector<std::string> drawn;
    std::string piece;
    for (char c : bytes) {
        if (c != '\r' && c != '\n') {
            piece += c;
            continue;
        }
        piece.erase(piece.find_last_not_of(' ') + 1);
        if (!piece.empty()) drawn.push_back(piece);
        piece.clear();
    }
    return drawn;
}

struct FolderCommandCase {
    const char* name;
    std::vector<std::string> args;
    bool erasedAtEnd;  // nothing else is written on the error stream
};

void PrintTo(const FolderCommandCase& c, std::ostream* os) {
    *os << c.name;
}

class CliFolderProgressTest : public ::testing::TestWithParam<FolderCommandCase> {};

// Every command that reads the folder draws the run's progress line, with the
// archive's number among the folder's matches and its entries so far, and
// leaves the terminal as it found it: the output is the command's alone.
TEST_P(CliFolderProgressTest, ShowsTheArchiveNumberAndItsEntries) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    const FolderCommandCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put("many.big", ArchiveWithWarning(5000));
    dir.Put("small.big", BigBuilder().Add("data/misc/x.bin").Build());
    dir.Put("zz.big", ToBytes("BIGF not an archive"));
    CliRun first;  // the fat of check and list
    first.args = {"--on-duplicate=ok"};
    ASSERT_EQ(RunProgram(first).status, 0);

    CliRun run;
    run.args = c.args;
    run.stderrTerminal = true;
    run.terminalColumns = 80;
    const CliResult result = RunProgram(run);

    const std::vector<std::string> drawn = DrawnLines(result.err);
    EXPECT_TRUE(Holds(drawn, "many.big (loading) [1/3]")) << result.err;
    EXPECT_TRUE(Holds(drawn, "many.big: 256 entries [1/3]")) << result.err;
    EXPECT_TRUE(Holds(drawn, "small.big (loading) [2/3]")) << result.err;
    EXPECT_TRUE(Holds(drawn, "small.big [2/3]")) << result.err;
    EXPECT_EQ(result.out.find('\r'), std::string::npos) << result.out;
    if (c.erasedAtEnd) {
        for (const std::string& line : Screen(result.err, 80)) EXPECT_EQ(line, "") << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CliFolderProgressTest,
                         ::testing::Values(FolderCommandCase{"Run", {"--on-duplicate=ok"}, false},
                                           FolderCommandCase{"JsonRun", {"--json"}, true},
                                           FolderCommandCase{"Plan", {"plan"}, true},
                                           FolderCommandCase{"Check", {"check"}, true},
                                           FolderCommandCase{"List", {"list"}, true},
                                           FolderCommandCase{"JsonList", {"--json", "list"}, true},
                                           FolderCommandCase{
                                               "Which", {"which", "data/misc/x.bin"}, true}),
                         ByName());

// A terminal made narrower during the run (at a question): the lines drawn after
// it fit the new width.
TEST(CliTerminalTest, ProgressLineFollowsAResize) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    ScopedTempDir dir;
    PutDuplicateFolder(dir);
    dir.Put("zzlongname1.big", ArchiveWithWarning(5000));

    CliRun run;
    run.args = {"--on-duplicate=ask"};
    run.stdinTerminal = true;
    run.stderrTerminal = true;
    run.terminalColumns = 80;
    run.resize = CliRun::Resize{kPrompt, 20, "o\n"};
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    const std::size_t resizedAt = result.err.find(kPrompt);
    ASSERT_NE(resizedAt, std::string::npos) << result.err;
    // The answer is not echoed here: what follows starts on the prompt's line.
    const std::string after = result.err.substr(resizedAt + kPrompt.size());
    const std::string lines =
        UnsupportedLine("zzlongname1.big", "md 1") + kDuplicateFolderPair +
        "Summary: 3 archives read, 0 refused, 0 left out after the 99th\n"
        "Summary: 5002 records written to fifa.fat; left out: 1 duplicate, 1 unsupported file, 0 "
        "entries after a Cancel\n";
    EXPECT_EQ(Screen(after, 20), Screen(lines, 20)) << result.err;
    EXPECT_TRUE(Holds(DrawnBeforeMessage(after), "zzlongname1.big: 25")) << result.err;
}

struct TerminalAnswerCase {
    const char* name;
    std::string typed;  // 0x04 is the terminal's end of input
    Answer answer;
    std::string answerLine;  // said after the question; empty: none
};

void PrintTo(const TerminalAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kEndOfInputLine = "Answer: Cancel (end of input)\n";

class CliTerminalAnswerTest : public ::testing::TestWithParam<TerminalAnswerCase> {};

TEST_P(CliTerminalAnswerTest, AsksWhenAskedTo) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    const TerminalAnswerCase& c = GetParam();
    ScopedTempDir dir;
    PutDuplicateFolder(dir);

    CliRun run;
    run.args = {"--on-duplicate=ask"};
    run.stdinTerminal = true;
    run.stderrTerminal = true;
    run.input = c.typed;
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.out, kCompleteLine);
    const std::string shown = WithoutColour(result.err);
    EXPECT_NE(shown.find(kDuplicateQuestion + kAcceptedAnswers + kPrompt), std::string::npos)
        << result.err;
    // A person answered and saw it: no line repeats the answer, unless nothing
    // was typed.
    if (c.answerLine.empty()) {
        EXPECT_EQ(shown.find("Answer: "), std::string::npos) << result.err;
    } else {
        EXPECT_NE(shown.find(kPrompt + "\n" + c.answerLine), std::string::npos) << result.err;
    }
    // What a Cancel left out is said all the same.
    EXPECT_EQ(shown.find(kSkippedLine) != std::string::npos, c.answer == Answer::Cancel)
        << result.err;
    EXPECT_TRUE(
        SameBytes(ReadFile((dir.path() / "fifa.fat").string()), DuplicateFolderFat(c.answer)));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CliTerminalAnswerTest,
    ::testing::Values(TerminalAnswerCase{"Ok", "ok\n", Answer::Ok, ""},
                      TerminalAnswerCase{"EnterAlone", "\n", Answer::Ok, ""},
                      TerminalAnswerCase{"OkToAll", "a\n", Answer::Ok, ""},
                      TerminalAnswerCase{"CancelForAll", "N\n", Answer::Cancel, ""},
                      TerminalAnswerCase{"Cancel", "c\n", Answer::Cancel, ""},
                      TerminalAnswerCase{"EndOfInput", "\x04", Answer::Cancel, kEndOfInputLine}),
    ByName());

// Three archives, two questions: a.big holds a.fsh and aB.txt; b.big holds
// a.fsh (the first duplicate), then A.FSH; c.big holds b!.txt (a duplicate of
// aB.txt), then A.FSH, which is added only when the second answer is OK.
TEST(CliTerminalTest, EndOfInputAnswersOneQuestionOnly) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    ScopedTempDir dir;
    const Bytes plain = ToBytes("plain data");
    dir.Put("a.big", BigBuilder().Add("a.fsh", plain).Add("aB.txt", plain).Build());
    dir.Put("b.big", BigBuilder().Add("a.fsh", plain).Add("A.FSH", plain).Build());
    dir.Put("c.big", BigBuilder().Add("b!.txt", plain).Add("A.FSH", plain).Build());

    CliRun run;
    run.args = {"--on-duplicate=ask"};
    run.stdinTerminal = true;
    run.stderrTerminal = true;
    run.input = "\x04o\n";  // Ctrl+D at the first question, OK typed at the second
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    // Both questions asked, the first answered by the end of input and saying so
    // on a line of its own (the typed answer is not echoed here).
    const std::vector<std::string> screen = Screen(result.err);
    std::vector<std::size_t> promptLines;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        if (screen[i].find(kPrompt.substr(0, kPrompt.size() - 1)) != std::string::npos) {
            promptLines.push_back(i);
        }
    }
    ASSERT_EQ(promptLines.size(), 2u) << result.err;
    EXPECT_EQ(screen[promptLines[0] + 1] + "\n", kEndOfInputLine) << result.err;
    EXPECT_EQ(result.err.find("Answer: ", result.err.find(kEndOfInputLine) + 1), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Skipped: 1 entry of \"b.big\""), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Skipped: 1 entry of \"c.big\""), std::string::npos) << result.err;
    using namespace known;
    EXPECT_TRUE(SameBytes(
        ReadFile((dir.path() / "fifa.fat").string()),
        ExpectedFat({"a.big", "b.big", "c.big"}, {{kLowerFshHash, kLowerFshBucket, 0, 10, 0, 0},
                                                  {kTxtPairHash, kTxtPairBucket, 1, 10, 0, 0},
                                                  {kUpperFshHash, kUpperFshBucket, 1, 10, 2, 0}})));
}

struct UnaskedCase {
    const char* name;
    bool stdinTerminal;
    bool stderrTerminal;
};

void PrintTo(const UnaskedCase& c, std::ostream* os) {
    *os << c.name;
}

class CliUnaskedTest : public ::testing::TestWithParam<UnaskedCase> {};

// By default no question is asked, also where a person both sees it and could
// answer it: the duplicates of a modded game are its overrides. Each is
// answered OK, and the answer is said with the sum of the duplicates.
TEST_P(CliUnaskedTest, AnswersOkWithoutAsking) {
    if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    const UnaskedCase& c = GetParam();
    ScopedTempDir dir;
    PutDuplicateFolder(dir);

    CliRun run;
    run.stdinTerminal = c.stdinTerminal;
    run.stderrTerminal = c.stderrTerminal;
    run.input = "c\n";  // left unread
    const CliResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << Describe(result);
    const std::string shown = WithoutColour(result.err);
    EXPECT_EQ(shown.find(kPrompt), std::string::npos) << result.err;
    EXPECT_EQ(shown.find(kDuplicateQuestion), std::string::npos) << result.err;
    EXPECT_NE(shown.find(kDefaultOkLine + kDuplicateFolderPair), std::string::npos) << result.err;
    EXPECT_TRUE(
        SameBytes(ReadFile((dir.path() / "fifa.fat").string()), DuplicateFolderFat(Answer::Ok)));
}

INSTANTIATE_TEST_SUITE_P(Streams, CliUnaskedTest,
                         ::testing::Values(UnaskedCase{"BothTerminals", true, true},
                                           UnaskedCase{"StderrNoTerminal", true, false},
                                           UnaskedCase{"StdinNoTerminal", false, true}),
                         ByName());

}  // namespace

}  // namespace zelvor
