// zelvor-cli.exe on a console: every character of a name reaches the console
// as that character, through the wide API, whatever the console's code page
// (437 or 850 on Western systems, where the ANSI bytes of "é" or "€" would
// show as other letters). The test gives itself a console of its own, runs
// zelvor-cli.exe on it and reads the characters back from the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/big_builder.h"
#include "tests/support/child_process_win32.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wide_file_win32.h"

namespace zelvor {

namespace {

const std::wstring kCli = Quoted(Widened(ZELVOR_CLI_EXE_PATH));

// A console of the test's own for its lifetime.
class OwnConsole {
  public:
    OwnConsole() {
        FreeConsole();
        if (!AllocConsole()) return;
        screen_ =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (screen_ == INVALID_HANDLE_VALUE) return;
        // A console that shows nothing (under Wine: one without a display) is
        // no console to test on; the probe's character is wiped again.
        DWORD count = 0;
        wchar_t probe = 0;
        usable_ = WriteConsoleW(screen_, L"\u00e9", 1, &count, nullptr) &&
                  ReadConsoleOutputCharacterW(screen_, &probe, 1, COORD{0, 0}, &count) &&
                  probe == L'\u00e9';
        FillConsoleOutputCharacterW(screen_, L' ', 1, COORD{0, 0}, &count);
        SetConsoleCursorPosition(screen_, COORD{0, 0});
    }
    ~OwnConsole() {
        if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
        FreeConsole();
    }
    OwnConsole(const OwnConsole&) = delete;
    OwnConsole& operator=(const OwnConsole&) = delete;

    bool ready() const { return usable_; }

    // The rows of the screen from the top, trailing spaces cut.
    std::vector<std::wstring> Rows(short count) const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        std::vector<std::wstring> rows;
        for (short y = 0; y < count; ++y) {
            std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(screen_, row.data(), static_cast<DWORD>(row.size()),
                                        COORD{0, y}, &read);
            row.resize(read);
            row.erase(row.find_last_not_of(L' ') + 1);
            rows.push_back(row);
        }
        return rows;
    }

  private:
    HANDLE screen_ = INVALID_HANDLE_VALUE;
    bool usable_ = false;
};

// Runs `command` on the test's console and waits for it to end.
int RunOnConsole(const std::wstring& command) {
    std::wstring line = command;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

TEST(CliConsoleTest, ShowsNamesAsTheirCharacters) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    ScopedTempDir dir;
    ASSERT_TRUE(PutFile(L"sport\u20ac.big", BigBuilder().Add("a/sport.fsh").Build()));
    ASSERT_TRUE(PutFile(L"stad\u00e9.big", BigBuilder().Add("a/stade.fsh").Build()));
    ASSERT_TRUE(PutFile(L"\u0441\u0442\u0430\u0434.big", BigBuilder().Add("a/c.fsh").Build()));
    OwnConsole console;
    if (!console.ready()) GTEST_SKIP() << "no console that shows what is written can be made here";

    EXPECT_EQ(RunOnConsole(kCli + L" plan"), 0);
    const std::vector<std::wstring> rows = console.Rows(5);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], L"Archives, in the order a run reads them:");
    EXPECT_EQ(rows[1].substr(0, 20), L"  slot 0  sport\u20ac.big");
    EXPECT_EQ(rows[2].substr(0, 19), L"  slot 1  stad\u00e9.big");
    EXPECT_EQ(rows[3], L"Refused:");
    // Refused under the name the folder holds, which code page 1252 lacks.
    EXPECT_EQ(rows[4].substr(0, 35),
              L"  \u0441\u0442\u0430\u0434.big: File \"\u0441\u0442\u0430\u0434.big\" has a c");
}

}  // namespace

}  // namespace zelvor
