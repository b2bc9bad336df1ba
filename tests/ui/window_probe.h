// Looking at and working another process's dialog windows the way a user's
// input does: posted clicks and keys, and reading back texts, styles, positions
// and what the screen shows.
#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zelvor {

// How long a wait for the program may take before the test gives up on it.
constexpr DWORD kDeadlineMs = 20000;

std::string WindowText(HWND window);
std::string ClassName(HWND window);

// A rectangle in the client coordinates of `parent`.
RECT RectInClient(HWND window, HWND parent);
// A rectangle in dialog units turned into pixels the way the dialog manager
// does it for the "MS Shell Dlg" 8-point font of the program's templates.
RECT DialogUnitsToPixels(int x, int y, int width, int height);

struct ControlInfo {
    HWND window;
    int id;
    std::string className;
    std::string text;
    DWORD style;
    RECT rect;  // in the dialog's client coordinates
};

// The child windows of `dialog` in their z-order, which is template order.
std::vector<ControlInfo> ChildControls(HWND dialog);

// What the picture of a message box's icon looks like on the screen.
enum class BoxIcon { None, Warning, Information, Other };
const char* ToString(BoxIcon icon);

struct MessageBoxView {
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;  // the visible buttons' texts, left to right
    BoxIcon icon = BoxIcon::None;
};
// Without `lookAtIcon`, the icon is left as None and not waited for.
MessageBoxView ReadMessageBox(HWND box, bool lookAtIcon = true);

// The window that has the keyboard focus in the thread `threadId`, once it is
// `expected` or the deadline has passed: a dialog shows before its activation
// has moved the focus into it.
HWND WaitForFocus(DWORD threadId, HWND expected);

// Posted input, as the user's clicks and keys arrive: never sent, since the
// handlers run modal loops of their own.
void ClickButton(HWND dialog, int id);
void PressKey(HWND window, UINT key);
void PressAltKey(HWND window, UINT key);
void PostSystemCommand(HWND window, WPARAM command);

// A running Zelvor.exe (or any dialog program), started in a folder of its own;
// ended by force if a test leaves it running.
class DialogProgram {
  public:
    DialogProgram(const std::filesystem::path& program, const std::filesystem::path& folder);
    ~DialogProgram();
    DialogProgram(const DialogProgram&) = delete;
    DialogProgram& operator=(const DialogProgram&) = delete;

    // The main window; null when it did not appear before the deadline.
    HWND MainWindow() const { return mainWindow_; }
    DWORD ThreadId() const { return info_.dwThreadId; }

    // The visible dialog windows of the program other than the main window.
    std::vector<HWND> OtherDialogs() const;
    // Waits for the one dialog window (message box or About box) that the main
    // window owns; null after the deadline.
    HWND WaitForOwnedDialog() const;
    // Waits until `window` is no longer shown; false after the deadline.
    static bool WaitUntilGone(HWND window);
    // Waits until `window` takes input again; false after the deadline. A
    // dialog may hide before its owner is enabled again.
    static bool WaitUntilEnabled(HWND window);
    // Waits for the program to end; false after the deadline.
    bool WaitForExit(DWORD* exitCode = nullptr) const;
    bool IsRunning() const;
    // Reserves (never commits) all of the program's free address space but
    // `bytes` of one piece, so that from now on it runs out of memory soon and
    // at the same point whatever the machine has. Meant for a 32-bit program
    // idle in its window: Wine takes minutes over a 64-bit address space.
    void LeaveFreeAddressSpace(std::size_t bytes);
    // Frees what LeaveFreeAddressSpace reserved. Under Wine the drawing of the
    // program's windows needs address space of its own, which the program's
    // heap may hold on to after it has run out.
    void GiveBackAddressSpace();

  private:
    PROCESS_INFORMATION info_{};
    HWND mainWindow_ = nullptr;
    std::vector<void*> reserved_;
};

// Runs a console program in `folder` with its output thrown away; returns its
// exit code, or -1 when it could not be started or did not end in time.
int RunConsoleProgram(const std::filesystem::path& program, const std::string& arguments,
                      const std::filesystem::path& folder);

}  // namespace zelvor
