// zelvor-cli.exe under the ANSI code pages 1252, 1251, 932 and 65001: a folder
// with Western, Cyrillic and Japanese archive names gives slots in that code
// page's bytes, as Windows stores them, and refuses the names it cannot hold
// with the warning that names the character. Its output, to a file or a pipe,
// is UTF-8, and --json holds the characters, with the slot's bytes in "_hex"
// where they are not those of the UTF-8. The test runs under whatever code
// page the process has (under Wine: its locale, see tests/cli/CMakeLists.txt)
// and says so when it has none of these.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/entry_name_table.h"
#include "tests/support/big_builder.h"
#include "tests/support/bytes.h"
#include "tests/support/child_process_win32.h"
#include "tests/support/fat_image.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wide_file_win32.h"

namespace zelvor {

namespace {

const std::wstring kCli = Quoted(Widened(ZELVOR_CLI_EXE_PATH));

// The archives, in the order Windows returns them.
const std::wstring kSport = L"sport\u20ac.big";                  // €: 1252, 1251, 65001
const std::wstring kStade = L"stad\u00e9.big";                   // é: 1252, 65001
const std::wstring kCyrillic = L"\u0441\u0442\u0430\u0434.big";  // стад: 1251, 932, 65001
const std::wstring kJapanese = L"\u8a66\u5408.big";              // 試合: 932, 65001

struct CodePageCase {
    unsigned codePage;
    std::vector<std::string> slots;     // the bytes of the named slots, in order
    std::vector<std::string> lines;     // lines that `plan` prints, UTF-8
    std::vector<std::string> json;      // parts of the lines of `plan --json`
    std::vector<std::string> warnings;  // lines of a run's error stream, UTF-8
};

std::string Warning(const std::string& shown, const char* code, unsigned codePage) {
    return "File \"" + shown + "\" has a character in its name (" + code + ") that code page " +
           std::to_string(codePage) +
           " cannot hold, which is not supported by the fat format and therefore will not be "
           "added.";
}

std::string Refusal(const std::string& shown, const char* code, unsigned codePage) {
    return "  " + shown + ": " + Warning(shown, code, codePage);
}

// The names in UTF-8, as the lines show them.
const std::string kSportText = "sport\xE2\x82\xAC.big";
const std::string kStadeText = "stad\xC3\xA9.big";
const std::string kCyrillicText = "\xD1\x81\xD1\x82\xD0\xB0\xD0\xB4.big";
const std::string kJapaneseText = "\xE8\xA9\xA6\xE5\x90\x88.big";

// A name that the code page cannot hold is refused under its own characters,
// in text and in JSON (the "name" of its refusal, without "_hex").
const std::vector<CodePageCase> kCases = {
    {1252,
     {"sport\x80.big", "stad\xE9.big"},
     {"  slot 0  " + kSportText, "  slot 1  " + kStadeText, Refusal(kCyrillicText, "U+0441", 1252),
      Refusal(kJapaneseText, "U+8A66", 1252)},
     {R"("name":"sport\u20ac.big","name_hex":"73706f7274802e626967")",
      R"("name":"stad\u00e9.big","name_hex":"73746164e92e626967")",
      R"("type":"refused","name":"\u0441\u0442\u0430\u0434.big","reason":)",
      R"("type":"refused","name":"\u8a66\u5408.big","reason":)"},
     {"Warning: " + Warning(kCyrillicText, "U+0441", 1252),
      "Warning: " + Warning(kJapaneseText, "U+8A66", 1252)}},
    {1251,
     {"sport\x88.big", "\xF1\xF2\xE0\xE4.big"},
     {"  slot 0  " + kSportText, "  slot 1  " + kCyrillicText, Refusal(kStadeText, "U+00E9", 1251),
      Refusal(kJapaneseText, "U+8A66", 1251)},
     {R"("name":"sport\u20ac.big","name_hex":"73706f7274882e626967")",
      R"("name":"\u0441\u0442\u0430\u0434.big","name_hex":"f1f2e0e42e626967")",
      R"("type":"refused","name":"stad\u00e9.big","reason":)",
      R"("type":"refused","name":"\u8a66\u5408.big","reason":)"},
     {"Warning: " + Warning(kStadeText, "U+00E9", 1251),
      "Warning: " + Warning(kJapaneseText, "U+8A66", 1251)}},
    {932,
     {"\x84\x83\x84\x84\x84\x70\x84\x74.big", "\x8E\x8E\x8D\x87.big"},
     {"  slot 0  " + kCyrillicText, "  slot 1  " + kJapaneseText,
      Refusal(kSportText, "U+20AC", 932), Refusal(kStadeText, "U+00E9", 932)},
     {R"("name":"\u0441\u0442\u0430\u0434.big","name_hex":"84838484847084742e626967")",
      R"("name":"\u8a66\u5408.big","name_hex":"8e8e8d872e626967")",
      R"("type":"refused","name":"sport\u20ac.big","reason":)",
      R"("type":"refused","name":"stad\u00e9.big","reason":)"},
     {"Warning: " + Warning(kSportText, "U+20AC", 932),
      "Warning: " + Warning(kStadeText, "U+00E9", 932)}},
    // UTF-8 as the ANSI code page holds every name; the JSON strings are then
    // the bytes themselves, without "_hex".
    {65001,
     {"sport\xE2\x82\xAC.big", "stad\xC3\xA9.big", "\xD1\x81\xD1\x82\xD0\xB0\xD0\xB4.big",
      "\xE8\xA9\xA6\xE5\x90\x88.big"},
     {"  slot 0  sport\xE2\x82\xAC.big", "  slot 1  stad\xC3\xA9.big",
      "  slot 2  \xD1\x81\xD1\x82\xD0\xB0\xD0\xB4.big", "  slot 3  \xE8\xA9\xA6\xE5\x90\x88.big"},
     {R"("name":"sport\u20ac.big","slot_name":"sport\u20ac.big","entries")",
      R"("name":"\u8a66\u5408.big","slot_name":"\u8a66\u5408.big","entries")"},
     {}},
};

// Whether a file made under `name` is found under that name again: under
// Wine a locale that the system lacks turns names into other bytes.
bool NamesRoundTrip(const std::wstring& name) {
    if (!PutFile(name, ToBytes("probe"))) return false;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(L"*.probe", &found);
    const bool same = search != INVALID_HANDLE_VALUE && name == found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    DeleteFileW(name.c_str());
    return same;
}

// Every line of `command` run by zelvor-cli.exe, up to the end of its output.
std::vector<std::string> LinesOf(const std::wstring& command, int& status) {
    ChildProcess run(kCli + L" " + command);
    std::vector<std::string> lines;
    if (!run.started()) return lines;
    run.CloseInput();
    for (std::string line = run.ReadLine(); !line.empty(); line = run.ReadLine()) {
        lines.push_back(line);
    }
    status = run.Wait();
    return lines;
}

// The lines of `bytes` without their CR LF or LF.
std::vector<std::string> LinesIn(const Bytes& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (const unsigned char byte : bytes) {
        if (byte == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(byte);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Runs zelvor-cli.exe with `arguments`, its output and error streams to the
// files `out` and `err`; returns its exit status.
int RunToFiles(const std::wstring& arguments, const wchar_t* out, const wchar_t* err) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE outFile = CreateFileW(out, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE errFile = CreateFileW(err, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = outFile;
    startup.hStdError = errFile;
    std::wstring line = kCli + L" " + arguments;
    PROCESS_INFORMATION process{};
    DWORD status = static_cast<DWORD>(-1);
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (HANDLE handle : {outFile, errFile, nul}) {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    return static_cast<int>(status);
}

bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines) {
        if (line.compare(0, start.size(), start) == 0) return true;
    }
    return false;
}

bool HasLineHolding(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(CliCodePageTest, NamesAsTheCodePageHoldsThem) {
    const unsigned codePage = GetACP();
    const CodePageCase* expected = nullptr;
    for (const CodePageCase& c : kCases) {
        if (c.codePage == codePage) expected = &c;
    }
    if (expected == nullptr) {
        GTEST_SKIP() << "the ANSI code page is " << codePage
                     << ", none of 1252, 1251, 932 and 65001";
    }
    ScopedTempDir dir;
    if (!NamesRoundTrip(kCyrillic + L".probe") || !NamesRoundTrip(kJapanese + L".probe")) {
        GTEST_SKIP() << "file names beyond ASCII do not round-trip: the system lacks the "
                        "locale behind code page "
                     << codePage;
    }
    ASSERT_TRUE(PutFile(kSport, BigBuilder().Add("a/sport.fsh").Build()));
    ASSERT_TRUE(PutFile(kStade, BigBuilder().Add("a/stade.fsh").Build()));
    ASSERT_TRUE(PutFile(kCyrillic, BigBuilder().Add("a/cyrillic.fsh").Build()));
    ASSERT_TRUE(PutFile(kJapanese, BigBuilder().Add("a/japanese.fsh").Build()));

    int status = -1;
    const std::vector<std::string> plan = LinesOf(L"plan", status);
    EXPECT_EQ(status, 0);
    for (const std::string& line : expected->lines) {
        EXPECT_TRUE(HasLineStartingWith(plan, line)) << line << "\nin:\n"
                                                     << testing::PrintToString(plan);
    }
    const std::vector<std::string> json = LinesOf(L"plan --json", status);
    EXPECT_EQ(status, 0);
    for (const std::string& part : expected->json) {
        EXPECT_TRUE(HasLineHolding(json, part)) << part << "\nin:\n"
                                                << testing::PrintToString(json);
    }

    EXPECT_EQ(RunToFiles(L"", L"run.out", L"run.err"), 0);
    EXPECT_EQ(LinesIn(ReadFile("run.out")),
              std::vector<std::string>{"Zelvor: Fat Regeneration Complete."});
    EXPECT_EQ(LinesIn(ReadFile("run.err")), expected->warnings);
    const FatImage fat = ReadFatImage(ReadFile("fifa.fat"));
    ASSERT_TRUE(fat.wellFormed);
    EXPECT_EQ(fat.NamedSlots(), expected->slots);

    // The fat is opened through the same conversion, in every code page.
    const std::vector<std::string> list = LinesOf(L"list", status);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].substr(0, 10), "fifa.fat: ");
}

// Entry names are bytes of the ANSI code page to the game: shown as its
// characters in text and JSON, found when typed, refused with the character
// named when the code page cannot hold what is typed. Under 1252 the lines
// are those of zelvor-cli on Linux for every name that is not also UTF-8.
TEST(CliCodePageTest, EntryNamesAsTheCodePageReadsThem) {
    const unsigned codePage = GetACP();
    if (codePage != 1252 && codePage != 1251) {
        GTEST_SKIP() << "the ANSI code page is " << codePage << ", neither 1252 nor 1251";
    }
    ScopedTempDir dir;
    BigBuilder names;
    for (const EntryNameCase& c : kEntryNameCases) names.Add(c.bytes);
    ASSERT_TRUE(PutFile(Widened(kEntryNamesArchive), names.Build()));
    ASSERT_EQ(RunToFiles(L"", L"run.out", L"run.err"), 0);

    EXPECT_EQ(RunToFiles(L"list", L"list.out", L"list.err"), 0);
    const std::vector<std::string> list = LinesIn(ReadFile("list.out"));
    EXPECT_EQ(RunToFiles(L"--json list", L"json.out", L"json.err"), 0);
    std::vector<std::string> jsonNames;
    for (const std::string& line : LinesIn(ReadFile("json.out"))) {
        const nlohmann::json object = nlohmann::json::parse(line);
        if (object["type"] == "record") jsonNames.push_back(object["entry_name"]);
    }
    std::vector<std::string> expectedJson;
    for (const EntryNameCase& c : kEntryNameCases) {
        const std::string& shown = codePage == 1252 ? c.shown1252 : c.shown1251;
        expectedJson.push_back(codePage == 1252 ? c.json1252 : c.json1251);
        bool listed = false;
        for (const std::string& line : list) {
            listed = listed || (line.size() > shown.size() &&
                                line.compare(line.size() - shown.size() - 1, std::string::npos,
                                             " " + shown) == 0);
        }
        EXPECT_TRUE(listed) << c.label << "\n" << testing::PrintToString(list);
        if (codePage != 1252) continue;

        const std::wstring typed = Quoted(Widened(c.typed));
        const int status = RunToFiles(L"which " + typed, L"which.out", L"which.err");
        const std::vector<std::string> which = LinesIn(ReadFile("which.out"));
        if (c.typedHeldIn1252) {
            EXPECT_EQ(status, 0) << c.label;
            ASSERT_EQ(which.size(), 1u) << c.label;
            EXPECT_EQ(which[0].rfind(shown + ": hash ", 0), 0u) << which[0];
            EXPECT_NE(which[0].find("; record "), std::string::npos) << which[0];
        } else {
            EXPECT_EQ(status, 64) << c.label;
            const std::vector<std::string> err = LinesIn(ReadFile("which.err"));
            ASSERT_EQ(err.size(), 1u) << c.label;
            EXPECT_NE(err[0].find("a name that code page 1252 cannot hold (U+202E)"),
                      std::string::npos)
                << err[0];
        }
    }
    EXPECT_EQ(jsonNames, expectedJson);
}

// `wide` in UTF-8.
std::string Utf8(const std::wstring& wide) {
    std::string text;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        }
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Names typed on the command line: in every code page, in 1252 alone, in
// 1251 alone, in none of 1252, 1251 and 932.
struct TypedName {
    const char* label;
    std::wstring name;
};

const TypedName kTypedNames[] = {
    {"Ascii", L"jeux"},
    {"Western", L"Jeux \u00e9"},
    {"Cyrillic", L"\u0418\u0433\u0440\u044b"},
    {"Latvian", L"sp\u0113les \u0101"},
};

// Every path typed on the command line is opened under the name typed,
// whatever the ANSI code page lacks of it: the folder of -C, the archive of
// inspect, the fat of list and the page of report -o; each is shown as typed.
TEST(CliCodePageTest, OpensEveryTypedPathUnderItsName) {
    ScopedTempDir dir;
    if (!NamesRoundTrip(kTypedNames[2].name + L".probe") ||
        !NamesRoundTrip(kTypedNames[3].name + L".probe")) {
        GTEST_SKIP() << "file names beyond ASCII do not round-trip: the system lacks the "
                        "locale behind code page "
                     << GetACP();
    }
    for (const TypedName& typed : kTypedNames) {
        SCOPED_TRACE(typed.label);
        const std::wstring& name = typed.name;
        const std::string text = Utf8(name);

        ASSERT_TRUE(CreateDirectoryW(name.c_str(), nullptr));
        ASSERT_TRUE(PutFile(name + L"\\a.big", BigBuilder().Add("x.fsh").Build()));
        EXPECT_EQ(RunToFiles(L"-C " + Quoted(name), L"c.out", L"c.err"), 0);
        EXPECT_EQ(LinesIn(ReadFile("c.out")),
                  std::vector<std::string>{"Zelvor: Fat Regeneration Complete."});
        EXPECT_EQ(LinesIn(ReadFile("c.err")), std::vector<std::string>{});
        EXPECT_TRUE(Exists(name + L"\\fifa.fat"));

        // In a folder of its own: not a match of the current folder, which a
        // run would refuse by its name where the code page lacks it.
        const std::wstring archive = name + L"\\" + name + L".big";
        ASSERT_TRUE(PutFile(archive, BigBuilder().Add("x.fsh").Build()));
        EXPECT_EQ(RunToFiles(L"inspect " + Quoted(archive), L"i.out", L"i.err"), 0);
        const std::vector<std::string> inspected = LinesIn(ReadFile("i.out"));
        ASSERT_FALSE(inspected.empty());
        EXPECT_EQ(inspected[0].rfind(Utf8(archive) + ": BIGF, 1 entry,", 0), 0u) << inspected[0];

        ASSERT_TRUE(PutFile(name + L".fat", LayOutFat({"a.big"}, {})));
        EXPECT_EQ(RunToFiles(L"list " + Quoted(name + L".fat"), L"l.out", L"l.err"), 0);
        const std::vector<std::string> listed = LinesIn(ReadFile("l.out"));
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed[0], text + ".fat: 1612 bytes, 1 archive slots named, 0 records");
        EXPECT_EQ(RunToFiles(L"list --json " + Quoted(name + L".fat"), L"j.out", L"j.err"), 0);
        const std::vector<std::string> json = LinesIn(ReadFile("j.out"));
        ASSERT_FALSE(json.empty());
        const nlohmann::json head = nlohmann::json::parse(json[0]);
        EXPECT_EQ(head["path"], text + ".fat");
        EXPECT_FALSE(head.contains("path_hex"));

        const std::wstring page = L"rapport-" + name + L".html";
        RunToFiles(L"report -o " + Quoted(page), L"r.out", L"r.err");
        EXPECT_TRUE(Exists(page));
        EXPECT_EQ(LinesIn(ReadFile("r.out")),
                  std::vector<std::string>{"Report written to rapport-" + text + ".html."});
    }
}

// An archive whose name the ANSI code page cannot hold is refused with the
// warning that names the character, under the name the folder holds: on the
// console, in the run's JSON, in the plan's and by inspect. Where the code page holds it
// (1251), it is read into a slot of those bytes.
TEST(CliCodePageTest, RefusesANameBeyondTheCodePageUnderItsOwnName) {
    const unsigned codePage = GetACP();
    if (codePage != 1252 && codePage != 1251) {
        GTEST_SKIP() << "the ANSI code page is " << codePage << ", neither 1252 nor 1251";
    }
    ScopedTempDir dir;
    const std::wstring stadium = L"\u0441\u0442\u0430\u0434\u0438\u043e\u043d.big";
    if (!NamesRoundTrip(stadium + L".probe")) {
        GTEST_SKIP() << "file names beyond ASCII do not round-trip under code page " << codePage;
    }
    const std::string text = Utf8(stadium);
    ASSERT_TRUE(PutFile(L"a.big", BigBuilder().Add("a/a.fsh").Build()));
    ASSERT_TRUE(PutFile(stadium, BigBuilder().Add("a/b.fsh").Build()));

    EXPECT_EQ(RunToFiles(L"inspect " + stadium, L"inspect.out", L"inspect.err"),
              codePage == 1252 ? 7 : 0);
    const std::vector<std::string> inspected = LinesIn(ReadFile("inspect.out"));
    ASSERT_FALSE(inspected.empty());
    EXPECT_EQ(RunToFiles(L"", L"run.out", L"run.err"), 0);
    EXPECT_EQ(RunToFiles(L"--json", L"json.out", L"json.err"), 0);
    std::vector<nlohmann::json> refusals;
    for (const std::string& line : LinesIn(ReadFile("json.out"))) {
        const nlohmann::json object = nlohmann::json::parse(line);
        if (object.value("kind", "") == "refused") refusals.push_back(object);
    }
    EXPECT_EQ(RunToFiles(L"plan --json", L"plan.out", L"plan.err"), 0);
    std::vector<nlohmann::json> planned;
    for (const std::string& line : LinesIn(ReadFile("plan.out"))) {
        const nlohmann::json object = nlohmann::json::parse(line);
        if (object["type"] == "refused" || object["type"] == "archive") planned.push_back(object);
    }
    const FatImage fat = ReadFatImage(ReadFile("fifa.fat"));
    ASSERT_TRUE(fat.wellFormed);

    if (codePage == 1252) {
        const std::string warning = Warning(text, "U+0441", 1252);
        EXPECT_EQ(LinesIn(ReadFile("run.err")), std::vector<std::string>{"Warning: " + warning});
        EXPECT_EQ(inspected[0], text + ": refused: " + warning);
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0]["archive"], text);
        EXPECT_EQ(refusals[0]["text"], warning);
        EXPECT_FALSE(refusals[0].contains("archive_hex"));
        EXPECT_FALSE(refusals[0].contains("text_hex"));
        ASSERT_EQ(planned.size(), 2u);
        EXPECT_EQ(planned[1]["type"], "refused");
        EXPECT_EQ(planned[1]["name"], text);
        EXPECT_FALSE(planned[1].contains("name_hex"));
        EXPECT_EQ(fat.NamedSlots(), std::vector<std::string>{"a.big"});
    } else {
        EXPECT_EQ(LinesIn(ReadFile("run.err")), std::vector<std::string>{});
        EXPECT_EQ(inspected[0].rfind(text + ": BIGF, 1 entry,", 0), 0u) << inspected[0];
        EXPECT_TRUE(refusals.empty());
        ASSERT_EQ(planned.size(), 2u);
        EXPECT_EQ(planned[1]["name"], text);
        EXPECT_EQ(fat.NamedSlots(),
                  (std::vector<std::string>{"a.big", "\xF1\xF2\xE0\xE4\xE8\xEE\xED.big"}));
    }
}

}  // namespace

}  // namespace zelvor
