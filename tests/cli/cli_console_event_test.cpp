// Ctrl+C, Ctrl+Break and the closing of the console while the fat is written:
// the temporary file goes, the old fat stays byte for byte and the process
// ends with STATUS_CONTROL_C_EXIT, as Ctrl+C ends a console program. The
// event is handed to the handler by console_event_child.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/bytes.h"
#include "tests/support/child_process_win32.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

const Bytes kOldFat = ToBytes("the previous fat, which must survive");

// The names in the current directory that match `pattern`.
int CountOf(const wchar_t* pattern) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 1;
    while (FindNextFileW(search, &found)) ++count;
    FindClose(search);
    return count;
}

struct EventCase {
    const char* name;
    DWORD event;
};

void PrintTo(const EventCase& c, std::ostream* out) {
    *out << c.name;
}

class ConsoleEventTest : public testing::TestWithParam<EventCase> {};

TEST_P(ConsoleEventTest, RemovesTheTemporaryFileAndEndsAsInterrupted) {
    ScopedTempDir dir;
    dir.Put("fifa.fat", kOldFat);
    ChildProcess child(Quoted(Widened(CONSOLE_EVENT_CHILD_PATH)) + L" " +
                       std::to_wstring(GetParam().event));
    ASSERT_TRUE(child.started());
    child.CloseInput();
    const int status = child.Wait();
    // Wine keeps only the low 8 bits of an exit status.
    EXPECT_TRUE(status == static_cast<int>(STATUS_CONTROL_C_EXIT) ||
                status == static_cast<int>(STATUS_CONTROL_C_EXIT & 0xFF))
        << status;
    EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    EXPECT_EQ(CountOf(L"fifa.fat.new-*"), 0);
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleEventTest,
                         testing::Values(EventCase{"CtrlC", CTRL_C_EVENT},
                                         EventCase{"CtrlBreak", CTRL_BREAK_EVENT},
                                         EventCase{"Close", CTRL_CLOSE_EVENT}),
                         [](const testing::TestParamInfo<EventCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace

}  // namespace zelvor
