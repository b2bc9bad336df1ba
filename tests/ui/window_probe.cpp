/*
 * Starts a dialog program as a separate process, finds its windows by process id, reads and works
 * them from outside, and ends the process. DialogProgram holds the process handles, the main
 * window and the address space reserved in the process. The free functions need only a window
 * handle, so tests pass them what DialogProgram finds. Waits on windows share one polling loop
 * with a deadline, because posted input takes effect only when the program gets to it. A test
 * therefore posts a click or key first, and then waits for what it should cause.
 */
#include "tests/ui/window_probe.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace zelvor {

namespace {

constexpr DWORD kPollMs = 20;
// A shown message box has painted its icon long before this.
constexpr DWORD kPaintDeadlineMs = 3000;

// Tests the condition before the clock, so it is tried at least once, and a change during the last
// sleep still counts. With the default deadline that is at most about 1000 tries, 20 ms apart. The
// time `done` itself takes is not cut short.
template <typename Predicate>
bool PollUntil(Predicate done, DWORD deadlineMs = kDeadlineMs) {
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(kPollMs);
    }
}

bool IsDialogOf(HWND window, DWORD processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // "#32770" is the window class the system gives to dialogs, message boxes included, so both
    // pass this test.
    return owner == processId && IsWindowVisible(window) && ClassName(window) == "#32770";
}

struct DialogSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    if (IsDialogOf(window, search->processId)) search->found.push_back(window);
    // TRUE keeps the enumeration going; FALSE would stop it at this window.
    return TRUE;
}

std::vector<HWND> DialogsOf(DWORD processId) {
    DialogSearch search{processId, {}};
    // EnumWindows returns only after the last callback, so passing the address of the local
    // `search` is sound. It visits top-level windows only, so child controls do not turn up here.
    EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

INT_PTR CALLBACK IgnoreMessages(HWND, UINT, WPARAM, LPARAM) {
    // FALSE leaves each message to the dialog manager's default handling.
    return FALSE;
}

// The base units of a dialog in the program's font, from a hidden dialog of
// our own built on the same font.
RECT MapWithShellFont(RECT rect) {
    // DLGTEMPLATE: style, extended style, no items, position and size, no menu,
    // the standard class, no title; then the point size and the face name.
    std::vector<WORD> words;
    // Without WS_VISIBLE the dialog is created but not shown. DS_SETFONT is what makes the dialog
    // manager read the point size and face name after the title.
    const DWORD style = DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | WS_POPUP | WS_CAPTION;
    words.push_back(LOWORD(style));
    words.push_back(HIWORD(style));
    // In order: two words of extended style, the item count, x and y, a size of 100 by 100, three
    // empty entries for menu, class and title, and 8 points. The size has no effect on the units.
    words.insert(words.end(), {0, 0, 0, 0, 0, 100, 100, 0, 0, 0, 8});
    for (const char* c = "MS Shell Dlg"; *c != '\0'; ++c) words.push_back(static_cast<WORD>(*c));
    words.push_back(0);
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                             nullptr, &IgnoreMessages, 0);
    if (dialog == nullptr) throw std::runtime_error("cannot create a dialog to measure units");
    // Scales left and right by the font's horizontal base unit and top and bottom by the vertical
    // one, each field rounded by itself. This must happen while the dialog still exists.
    MapDialogRect(dialog, &rect);
    DestroyWindow(dialog);
    return rect;
}

struct Pixel {
    int r, g, b;
};

std::vector<Pixel> ScreenPixels(const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    std::vector<Pixel> pixels;
    // An empty or inverted rectangle gives no pixels, and returning here comes before there is a
    // GDI object to release.
    if (width <= 0 || height <= 0) return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so the old one
    // goes back first.
    SelectObject(memory, previous);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for the rows from top to bottom.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so width times height entries hold the picture
    // exactly.
    std::vector<RGBQUAD> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), raw.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    pixels.reserve(raw.size());
    for (const RGBQUAD& q : raw) pixels.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue});
    return pixels;
}

// The warning sign is a yellow to orange triangle, the information sign a blue
// disc; what is neither shows as Other, a blank picture as None.
BoxIcon ClassifyIcon(const std::vector<Pixel>& pixels) {
    int warm = 0, blue = 0;
    for (const Pixel& p : pixels) {
        // Yellow (255, 255, 0) and orange (255, 165, 0) count as warm, while white fails on its
        // blue part. No pixel counts twice, since warm needs red of at least 200 and blue at most
        // 110.
        if (p.r >= 200 && p.g >= 100 && p.b <= 90) ++warm;
        if (p.b >= 150 && p.r <= 110 && p.b - p.r >= 80) ++blue;
    }
    // A tenth of the picture must have the colour: 102 pixels of a 32 by 32 icon. The strict
    // comparison of the two counts sends a tie to neither sign.
    const int enough = static_cast<int>(pixels.size() / 10);
    if (warm >= enough && warm > blue) return BoxIcon::Warning;
    if (blue >= enough && blue > warm) return BoxIcon::Information;
    // With no pixels at all this is true without calling front(), so an empty picture gives None.
    const bool blank = std::all_of(pixels.begin(), pixels.end(), [&](const Pixel& p) {
        return p.r == pixels.front().r && p.g == pixels.front().g && p.b == pixels.front().b;
    });
    return blank ? BoxIcon::None : BoxIcon::Other;
}

std::optional<HWND> IconControl(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        // The control type is a number in the low bits of the style, not a set of flags, so it has
        // to be masked out and compared as a whole.
        if (ClassName(child) == "Static" && (style & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child)) {
            return child;
        }
    }
    return std::nullopt;
}

// Reserves all the address space that `process` could still get but `left`
// bytes in one piece, and returns the blocks taken. It asks the process's own
// allocator for ever smaller blocks, as its heap would, rather than trusting a
// map of the free space: Wine keeps parts of that for itself.
std::vector<void*> ReserveAllBut(HANDLE process, std::size_t left) {
    // Taken first, so that the piece to be left free is certain to be in one part. If it does not
    // fit, the function throws before it has reserved anything else.
    void* kept = VirtualAllocEx(process, nullptr, left, MEM_RESERVE, PAGE_NOACCESS);
    if (kept == nullptr) throw std::runtime_error("cannot reserve address space in the program");
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::size_t smallest = system.dwAllocationGranularity;
    const auto span = reinterpret_cast<std::uintptr_t>(system.lpMaximumApplicationAddress) -
                      reinterpret_cast<std::uintptr_t>(system.lpMinimumApplicationAddress);
    std::vector<void*> blocks;
    // Only a starting point, the largest power of two within the span: for just under 2 GB it is 1
    // GB. The loop finds out by failing what really fits.
    std::size_t size = std::bit_floor(span);
    while (size >= smallest) {
        // After a success the same size is tried again; only a failure halves it. The loop ends
        // once the size is below the allocation granularity, the smallest step at which
        // reservations can start.
        if (void* block = VirtualAllocEx(process, nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) {
            blocks.push_back(block);
        } else {
            size /= 2;
        }
    }
    // Released last, so that the loop cannot take this piece as well. MEM_RELEASE demands a size
    // of 0 and frees the whole reservation.
    VirtualFreeEx(process, kept, 0, MEM_RELEASE);
    return blocks;
}

}  // namespace

std::string WindowText(HWND window) {
    // Text beyond 1023 characters is cut off. The zeroed buffer makes a failed call read as an
    // empty string.
    std::array<char, 1024> text{};
    GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

std::string ClassName(HWND window) {
    std::array<char, 256> name{};
    GetClassNameA(window, name.data(), static_cast<int>(name.size()));
    return name.data();
}

RECT RectInClient(HWND window, HWND parent) {
    RECT rect;
    GetWindowRect(window, &rect);
    // Treats the RECT as two points, its top left and bottom right corners; the null source window
    // stands for screen coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT DialogUnitsToPixels(int x, int y, int width, int height) {
    // Like the dialog manager, convert position and size each on its own.
    const RECT mapped = MapWithShellFont(RECT{x, y, width, height});
    // `mapped.right` and `mapped.bottom` hold a width and a height here. With a horizontal base
    // unit of 6, x = 7 and width = 7 both become 11, so the right edge is 22; mapping 14 in one go
    // would give 21.
    return RECT{mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
}

std::vector<ControlInfo> ChildControls(HWND dialog) {
    std::vector<ControlInfo> controls;
    // Visits direct children only, hidden ones included. The dialog should be at rest meanwhile,
    // as windows that come, go or change order can upset the walk.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back({child, GetDlgCtrlID(child), ClassName(child), WindowText(child),
                            static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)),
                            RectInClient(child, dialog)});
    }
    return controls;
}

const char* ToString(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None:
            return "no icon";
        case BoxIcon::Warning:
            return "warning icon";
        case BoxIcon::Information:
            return "information icon";
        case BoxIcon::Other:
            return "some other icon";
    }
    return "?";
}

MessageBoxView ReadMessageBox(HWND box, bool lookAtIcon) {
    MessageBoxView view;
    view.caption = WindowText(box);
    std::array<char, 4096> text{};
    // 0xFFFF is the id of the text control in a standard message box.
    GetDlgItemTextA(box, 0xFFFF, text.data(), static_cast<int>(text.size()));
    view.text = text.data();

    std::vector<std::pair<LONG, std::string>> buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) == "Button" && IsWindowVisible(child)) {
            buttons.emplace_back(RectInClient(child, box).left, WindowText(child));
        }
    }
    // Sorts by left edge, with the text only breaking ties: (90, "Cancel") and (10, "OK") come out
    // as OK, Cancel.
    std::sort(buttons.begin(), buttons.end());
    for (auto& button : buttons) view.buttons.push_back(std::move(button.second));

    // The box paints itself soon after it is shown: look until the picture
    // shows a sign or the deadline passes.
    if (!lookAtIcon) return view;
    if (const std::optional<HWND> icon = IconControl(box)) {
        RECT rect;
        GetWindowRect(*icon, &rect);
        // The result is not needed, since view.icon keeps the last reading. A box with another
        // sign therefore costs the full three seconds and ends as Other. The rectangle is read
        // once and the pixels come from the screen, so the box must stay in place and uncovered.
        PollUntil(
            [&] {
                view.icon = ClassifyIcon(ScreenPixels(rect));
                return view.icon == BoxIcon::Warning || view.icon == BoxIcon::Information;
            },
            kPaintDeadlineMs);
    }
    return view;
}

HWND WaitForFocus(DWORD threadId, HWND expected) {
    HWND focus = nullptr;
    PollUntil([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        // Overwritten on each try, so after the deadline the caller gets the window last seen with
        // the focus, or null, which helps to explain a failed test.
        focus = GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
        return focus == expected;
    });
    return focus;
}

void ClickButton(HWND dialog, int id) {
    // Posts the notification a button sends its dialog when clicked. The button takes no part, so
    // whether it is enabled makes no difference.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void PressKey(HWND window, UINT key) {
    // Bits 16 to 23 carry the scan code and the low word the repeat count of 1. Key up also sets
    // bit 30, the key was down, and bit 31, it is being released. Enter, scan code 0x1C, gives
    // 0x001C0001 and then 0xC01C0001.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(window, WM_KEYDOWN, key, scan | 1);
    PostMessageA(window, WM_KEYUP, key, scan | 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

void PressAltKey(HWND window, UINT key) {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    // Bit 29 says that Alt is held, so no Alt key message of its own is posted. F4, scan code
    // 0x3E, gives 0x203E0001 and then 0xE03E0001.
    const LPARAM altDown = LPARAM{1} << 29;
    PostMessageA(window, WM_SYSKEYDOWN, key, scan | altDown | 1);
    PostMessageA(window, WM_SYSKEYUP, key,
                 scan | altDown | 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

void PostSystemCommand(HWND window, WPARAM command) {
    PostMessageA(window, WM_SYSCOMMAND, command, 0);
}

DialogProgram::DialogProgram(const std::filesystem::path& program,
                             const std::filesystem::path& folder) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    const std::string programPath = program.string();
    const std::string folderPath = std::filesystem::absolute(folder).string();
    if (!CreateProcessA(programPath.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                        folderPath.c_str(), &startup, &info_)) {
        throw std::runtime_error("cannot start " + programPath);
    }
    // The program can be idle before its dialog is visible, so the polling below is still needed.
    WaitForInputIdle(info_.hProcess, kDeadlineMs);
    PollUntil([&] {
        const std::vector<HWND> dialogs = DialogsOf(info_.dwProcessId);
        if (dialogs.empty()) return false;
        mainWindow_ = dialogs.front();
        return true;
    });
}

DialogProgram::~DialogProgram() {
    if (IsRunning()) {
        TerminateProcess(info_.hProcess, 1);
        // TerminateProcess only starts the ending; the wait lets the process be gone before the
        // test goes on, for instance to clear its folder.
        WaitForSingleObject(info_.hProcess, kDeadlineMs);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

std::vector<HWND> DialogProgram::OtherDialogs() const {
    std::vector<HWND> dialogs = DialogsOf(info_.dwProcessId);
    // Does nothing while mainWindow_ is null, so then all the dialogs are returned.
    std::erase(dialogs, mainWindow_);
    return dialogs;
}

HWND DialogProgram::WaitForOwnedDialog() const {
    HWND found = nullptr;
    PollUntil([&] {
        for (HWND dialog : OtherDialogs()) {
            if (GetWindow(dialog, GW_OWNER) == mainWindow_) found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

bool DialogProgram::WaitUntilGone(HWND window) {
    // A destroyed window counts as gone just like a hidden one.
    return PollUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

bool DialogProgram::WaitUntilEnabled(HWND window) {
    return PollUntil([&] { return IsWindowEnabled(window) != FALSE; });
}

bool DialogProgram::WaitForExit(DWORD* exitCode) const {
    if (WaitForSingleObject(info_.hProcess, kDeadlineMs) != WAIT_OBJECT_0) return false;
    // The exit code is written only when the program ended in time; otherwise the caller's
    // variable keeps its value.
    if (exitCode != nullptr) GetExitCodeProcess(info_.hProcess, exitCode);
    return true;
}

void DialogProgram::LeaveFreeAddressSpace(std::size_t bytes) {
    std::vector<void*> blocks = ReserveAllBut(info_.hProcess, bytes);
    // Appends, so the blocks of repeated calls are all given back together. If ReserveAllBut
    // throws, the list is unchanged.
    reserved_.insert(reserved_.end(), blocks.begin(), blocks.end());
}

void DialogProgram::GiveBackAddressSpace() {
    for (void* block : reserved_) VirtualFreeEx(info_.hProcess, block, 0, MEM_RELEASE);
    // Emptied so that a second call does not release the same addresses again, which the program
    // may have reused by then.
    reserved_.clear();
}

bool DialogProgram::IsRunning() const {
    // A zero timeout only looks at the state. Unlike the exit code, this cannot take a program
    // that ended with 259, STILL_ACTIVE, for a running one.
    return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

int RunConsoleProgram(const std::filesystem::path& program, const std::string& arguments,
                      const std::filesystem::path& folder) {
    // The handle must be inheritable, and CreateProcessA below must be told to inherit, or the
    // child could not use it as its standard streams.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    // The quotes keep a program path with spaces in one piece. `arguments` goes in as it is, so
    // the caller quotes what needs it.
    std::string commandLine = "\"" + program.string() + "\" " + arguments;
    const std::string folderPath = std::filesystem::absolute(folder).string();
    PROCESS_INFORMATION info{};
    int status = -1;
    if (CreateProcessA(program.string().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, folderPath.c_str(), &startup, &info)) {
        DWORD code = 0;
        if (WaitForSingleObject(info.hProcess, kDeadlineMs) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(info.hProcess, &code)) {
            status = static_cast<int>(code);
        } else {
            // The forced exit code of 1 is not reported; status stays -1.
            TerminateProcess(info.hProcess, 1);
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(nul);
    return status;
}

}  // namespace zelvor
