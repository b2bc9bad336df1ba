// zelvor-window-cost: what the window adds to a regeneration run, per entry.
// A Windows program (it runs under Wine as well):
//
//   zelvor-window-cost ZELVOR_EXE CLI_EXE FOLDER EMPTY_FOLDER [ROUNDS]
//
// Each round times CLI_EXE (zelvor-cli.exe) in FOLDER from its start to its
// end, then starts ZELVOR_EXE in FOLDER, presses Process and times until the
// completion message box appears. The same two in EMPTY_FOLDER, a folder
// without archives, tell what the message box and the start of a process cost
// by themselves. The window's cost per entry is then
//
//   ((window on FOLDER - window on EMPTY) - (cli on FOLDER - cli on EMPTY)) / entries
//
// with the medians of the rounds, and entries the number of records in the
// fifa.fat that the runs write in FOLDER. Both programs run the same run; the
// window's surplus is what its two labels cost: setting the file label to each
// entry's name and repainting it.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace zelvor {

namespace {

constexpr int kProcessButton = 1002;  // IDC_PROCESS of the main window
constexpr int kExitButton = 1000;     // IDC_EXIT
constexpr DWORD kDeadlineMs = 600000;

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / frequency;
}

std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

struct Search {
    DWORD processId;
    HWND owner;  // null: a window without owner
    HWND found;
};

BOOL CALLBACK TakeIfMatching(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<Search*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (process == search.processId && IsWindowVisible(window) &&
        std::string(className) == "#32770" && GetWindow(window, GW_OWNER) == search.owner) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// The first visible dialog window of the process whose owner is `owner`.
HWND FindDialog(DWORD processId, HWND owner) {
    Search search{processId, owner, nullptr};
    EnumWindows(TakeIfMatching, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForDialog(DWORD processId, HWND owner) {
    // Looking for the window takes calls to the window system, which the program
    // under test needs too: the pause between looks grows from 1 ms to 50 ms.
    const double deadline = Now() + kDeadlineMs / 1000.0;
    for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 50)) {
        if (HWND found = FindDialog(processId, owner)) return found;
        if (Now() > deadline) return nullptr;
        Sleep(pause);
    }
}

void Click(HWND dialog, int id) {
    // Posted, never sent: the handler runs modal message boxes.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool Start(const std::string& commandLine, const std::string& folder, PROCESS_INFORMATION& info,
           bool quiet) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (quiet) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &inherit, OPEN_EXISTING, 0, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    }
    std::string line = commandLine;
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, quiet, 0, nullptr,
                                        folder.c_str(), &startup, &info);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    return started != FALSE;
}

void Finish(PROCESS_INFORMATION& info) {
    if (WaitForSingleObject(info.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 20000);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

// Seconds from the press of Process to the appearance of the final message
// box, whose text is `expected`; negative on failure.
double TimeWindow(const std::string& program, const std::string& folder,
                  const std::string& expected) {
    PROCESS_INFORMATION info{};
    if (!Start("\"" + program + "\"", folder, info, false)) return -1;
    WaitForInputIdle(info.hProcess, kDeadlineMs);
    double seconds = -1;
    if (HWND main = WaitForDialog(info.dwProcessId, nullptr)) {
        const double start = Now();
        Click(main, kProcessButton);
        HWND box = WaitForDialog(info.dwProcessId, main);
        const double end = Now();
        char text[512] = {};
        if (box != nullptr) GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        if (box != nullptr && expected == text) seconds = end - start;
        if (box == nullptr || seconds < 0) {
            std::fprintf(stderr, "unexpected message: %s: %s\n",
                         box ? WindowText(box).c_str() : "(none)", text);
        }
        if (box != nullptr) {
            Click(box, IDOK);
            for (int i = 0; i < 5000 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(1);
        }
        Click(main, kExitButton);
    }
    Finish(info);
    return seconds;
}

// Seconds from the start of the console program to its end.
double TimeConsole(const std::string& program, const std::string& folder) {
    PROCESS_INFORMATION info{};
    const double start = Now();
    if (!Start("\"" + program + "\"", folder, info, true)) return -1;
    WaitForSingleObject(info.hProcess, kDeadlineMs);
    const double end = Now();
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    Finish(info);
    return code <= 1 ? end - start : -1;  // 1: nothing read, as in the empty folder
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::uint32_t RecordsIn(const std::string& fat) {
    std::ifstream in(fat, std::ios::binary);
    unsigned char count[4] = {};
    in.seekg(1604);
    in.read(reinterpret_cast<char*>(count), 4);
    return std::uint32_t{count[0]} | std::uint32_t{count[1]} << 8 | std::uint32_t{count[2]} << 16 |
           std::uint32_t{count[3]} << 24;
}

}  // namespace

}  // namespace zelvor

using namespace zelvor;

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: zelvor-window-cost ZELVOR_EXE CLI_EXE FOLDER EMPTY_FOLDER [ROUNDS]\n");
        return 64;
    }
    const std::string window = argv[1], console = argv[2], folder = argv[3], empty = argv[4];
    const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;
    const std::string complete = "Fat Regeneration Complete.";
    const std::string nothing =
        "No big files were present to be added in the fat. The fat file was not generated.";

    // A first run brings the archives into the page cache; in every round the
    // console program runs first, so the window finds them there too.
    TimeConsole(console, folder);
    std::vector<double> windowFull, windowEmpty, consoleFull, consoleEmpty;
    for (int round = 0; round < rounds; ++round) {
        consoleFull.push_back(TimeConsole(console, folder));
        windowFull.push_back(TimeWindow(window, folder, complete));
        windowEmpty.push_back(TimeWindow(window, empty, nothing));
        consoleEmpty.push_back(TimeConsole(console, empty));
        std::printf("round %d: window %.3f s (empty %.3f s), console %.3f s (empty %.3f s)\n",
                    round + 1, windowFull.back(), windowEmpty.back(), consoleFull.back(),
                    consoleEmpty.back());
        std::fflush(stdout);
        for (double t :
             {windowFull.back(), consoleFull.back(), windowEmpty.back(), consoleEmpty.back()}) {
            if (t < 0) {
                std::fprintf(stderr, "a measurement failed\n");
                return 1;
            }
        }
    }
    const std::uint32_t entries = RecordsIn(folder + "\\fifa.fat");
    const double windowRun = Median(windowFull) - Median(windowEmpty);
    const double consoleRun = Median(consoleFull) - Median(consoleEmpty);
    std::printf("\nmedians of %d rounds, %u entries:\n", rounds, entries);
    std::printf("  window : %.3f s from Process to the final box (%.3f s without archives)\n",
                Median(windowFull), Median(windowEmpty));
    std::printf("  console: %.3f s from start to end (%.3f s without archives)\n",
                Median(consoleFull), Median(consoleEmpty));
    std::printf("  the run in the window %.3f s, in the console %.3f s: x%.2f\n", windowRun,
                consoleRun, windowRun / consoleRun);
    if (entries > 0) {
        std::printf("  the window's cost per entry: %.2f us\n",
                    (windowRun - consoleRun) / entries * 1e6);
    }
    // The same as a Markdown table, for docs/performance.md.
    const auto range = [](const std::vector<double>& times) {
        return std::make_pair(*std::min_element(times.begin(), times.end()),
                              *std::max_element(times.begin(), times.end()));
    };
    const auto [windowFastest, windowSlowest] = range(windowFull);
    const auto [consoleFastest, consoleSlowest] = range(consoleFull);
    std::printf("\n| %u entries | median of %d rounds |\n|---|---|\n", entries, rounds);
    std::printf("| Zelvor.exe, from Process to \"%s\" | %.2f s (%.2f to %.2f s) |\n",
                complete.c_str(), Median(windowFull), windowFastest, windowSlowest);
    std::printf("| the same without archives | %.2f s |\n", Median(windowEmpty));
    std::printf("| zelvor-cli.exe from start to end | %.2f s (%.2f to %.2f s) |\n",
                Median(consoleFull), consoleFastest, consoleSlowest);
    std::printf("| the same without archives | %.2f s |\n", Median(consoleEmpty));
    if (entries > 0) {
        std::printf("| **the window's cost per entry** | **%.3f ms** |\n",
                    (windowRun - consoleRun) / entries * 1e3);
    }
    return 0;
}
