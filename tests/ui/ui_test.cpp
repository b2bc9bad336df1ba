// The window code in this process: the small rules it is built from, the
// dialog layer, and what only the window's own process can see of the main
// window (its system menu, its icons, its painting when minimised).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "ui/fat_regen_app.h"
#include "ui/fat_regen_dlg.h"
#include "ui/message_box_style.h"
#include "ui/minimised_icon.h"
#include "ui/modal_dialog.h"

namespace zelvor {

namespace {

// The expected styles are written as numbers, so the test does not repeat the constants it checks.
// Icon and buttons add up: 0x30 (MB_ICONWARNING) and 1 (MB_OKCANCEL) give 0x31.
TEST(MessageBoxStyleTest, StyleWordForEveryIconAndButtons) {
    const struct {
        MessageIcon icon;
        MessageButtons buttons;
        UINT style;
    } cases[] = {
        {MessageIcon::IconWarning, MessageButtons::ButtonsOk, 0x30},
        {MessageIcon::IconWarning, MessageButtons::ButtonsOkCancel, 0x31},
        {MessageIcon::IconInformation, MessageButtons::ButtonsOk, 0x40},
        {MessageIcon::IconInformation, MessageButtons::ButtonsOkCancel, 0x41},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageBoxStyle(c.icon, c.buttons), c.style)
            << "icon " << static_cast<int>(c.icon) << ", buttons " << static_cast<int>(c.buttons);
    }
}

// A box result of 0 is how MessageBox reports that it could not show the box; it must not count as
// Cancel. IDCANCEL from a box with OK alone must not either, as the user was offered no choice.
TEST(MessageBoxStyleTest, OnlyABoxWithCancelAnswersCancel) {
    const struct {
        MessageButtons buttons;
        int boxResult;
        bool cancel;
    } cases[] = {
        {MessageButtons::ButtonsOkCancel, IDOK, false},
        {MessageButtons::ButtonsOkCancel, IDCANCEL, true},
        {MessageButtons::ButtonsOkCancel, 0, false},
        {MessageButtons::ButtonsOk, IDOK, false},
        {MessageButtons::ButtonsOk, IDCANCEL, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnswerOf(c.buttons, c.boxResult) == MessageAnswer::AnswerCancel, c.cancel)
            << "answer Cancel? buttons " << static_cast<int>(c.buttons) << ", box result "
            << c.boxResult;
    }
}

// The values fit (client - 32 + 1) / 2 in C++ integer division: 36 gives 5 / 2 = 2, and 20 gives
// -11 / 2 = -5. Rounding down instead would give -6, so the two small client areas pin the
// direction of the rounding.
TEST(MinimisedIconTest, CentredWithTruncationTowardZero) {
    const struct {
        int client;
        int origin;
    } cases[] = {{36, 2}, {33, 1}, {32, 0}, {20, -5}, {0, -15}};
    for (const auto& c : cases) {
        const POINT origin = MinimisedIconOrigin(c.client, c.client, 32, 32);
        EXPECT_EQ(origin.x, c.origin) << "x in a client area " << c.client << " wide";
        EXPECT_EQ(origin.y, c.origin) << "y in a client area " << c.client << " high";
    }
}

// Runs `whileOpen` from the modal loop of the dialog that `run` shows, once
// that dialog is up; `whileOpen` must end the dialog.
std::function<void()> g_whileOpen;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // A timer repeats until it is killed. It goes first because whileOpen may itself let messages
    // through, and the timer must not fire again meanwhile.
    KillTimer(nullptr, id);
    // The function is taken out of the global before it runs, and the global is cleared because a
    // moved-from std::function has no defined content.
    std::function<void()> whileOpen = std::move(g_whileOpen);
    g_whileOpen = nullptr;
    if (whileOpen) whileOpen();
}

// A modal dialog keeps its caller waiting, so the test's steps must run from inside the dialog's
// own message loop. A timer without a window does that: any loop of this thread that dispatches
// its message calls OnTimer. Timer messages come after other waiting messages, which lets the
// dialog finish opening first. The function must be stored before run() starts, since run()
// returns only when the dialog has ended.
void WhileModal(std::function<void()> whileOpen, const std::function<void()>& run) {
    g_whileOpen = std::move(whileOpen);
    SetTimer(nullptr, 0, 10, &OnTimer);
    run();
}

// A dialog of the layer on the About box's template, with hooks for the tests.
class ProbeDialog : public CModalDialog {
  public:
    ProbeDialog() : CModalDialog(IDD_ABOUT_BOX) {}
    // Called while the dialog initialises, before it is shown and before the layer's centring is
    // judged by the tests; may stay empty.
    std::function<void(HWND)> onInit;
    bool throwOnAppMessage = false;

  protected:
    BOOL OnInitDialog() override {
        if (onInit) onInit(m_hWnd);
        return TRUE;
    }
    std::optional<INT_PTR> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Just WM_APP throws, so the dialog can still open, take OK and close as usual; other
        // messages go on to the base class.
        if (message == WM_APP && throwOnAppMessage) throw std::runtime_error("handler failed");
        return CModalDialog::OnMessage(message, wParam, lParam);
    }
};

RECT WindowRectOf(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return rect;
}

TEST(ModalDialogTest, CentresInTheWorkAreaUnlessInitialisationMovedIt) {
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const struct {
        const char* name;
        bool moves;
    } cases[] = {{"left where the template put it", false}, {"moved to 13, 17", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDialog dialog;
        if (c.moves) {
            dialog.onInit = [](HWND hwnd) {
                // With SWP_NOSIZE the two zeros for width and height are ignored, so the window
                // moves and keeps its size.
                SetWindowPos(hwnd, nullptr, 13, 17, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            };
        }
        RECT shown{};
        WhileModal(
            [&] {
                // Measured while the dialog is open, because its window no longer exists once
                // DoModal() has returned. Cancel is posted, not sent, so it is handled after this
                // function has returned to the modal loop.
                shown = WindowRectOf(dialog.GetSafeHwnd());
                PostMessageA(dialog.GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
            },
            [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "result of Cancel"; });
        if (c.moves) {
            EXPECT_EQ(shown.left, 13) << "x";
            EXPECT_EQ(shown.top, 17) << "y";
        } else {
            // Left plus right is twice the centre, so comparing the sums avoids a division that
            // would drop half pixels. A difference of 2 in the sums is one pixel at the centre.
            EXPECT_LE(std::abs((shown.left + shown.right) - (area.left + area.right)), 2) << "x";
            EXPECT_LE(std::abs((shown.top + shown.bottom) - (area.top + area.bottom)), 2) << "y";
        }
    }
}

TEST(ModalDialogTest, ExceptionInAHandlerStaysInsideTheDialog) {
    ProbeDialog dialog;
    dialog.throwOnAppMessage = true;
    bool survived = false;
    WhileModal(
        [&] {
            // SendMessageA returns after the handler has run, so the next line is reached only if
            // the exception did not travel out through the dialog procedure. The OK that follows
            // shows that the dialog still works.
            SendMessageA(dialog.GetSafeHwnd(), WM_APP, 0, 0);
            survived = true;
            PostMessageA(dialog.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
        },
        [&] { EXPECT_EQ(dialog.DoModal(), IDOK) << "result of OK after the failed handler"; });
    EXPECT_TRUE(survived) << "the exception left the dialog procedure";
}

// Sees WM_ICONERASEBKGND, which the main window sends itself when it paints
// while minimised.
std::vector<WPARAM> g_iconErases;

// A WH_CALLWNDPROC hook sees messages sent to windows of the thread before their window procedures
// do. For WM_ICONERASEBKGND the wParam is the device context, which is kept for the check in
// InspectMainWindow().
LRESULT CALLBACK WatchMessages(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_ICONERASEBKGND) {
        g_iconErases.push_back(message->wParam);
    }
    // Other hooks in the chain must still get the message.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs inside the main window's modal loop. A failed ASSERT leaves just this function, so the
// caller still posts the Cancel that closes the window.
void InspectMainWindow(HWND main) {
    HMENU menu = GetSystemMenu(main, FALSE);
    ASSERT_NE(menu, nullptr) << "system menu";
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2) << "system menu: items";
    EXPECT_NE(GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR, 0u)
        << "system menu: the item before the last is not a separator";
    char text[100] = "";
    GetMenuStringA(menu, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About Zelvor...") << "system menu: text of the last item";
    // Windows uses the low four bits of a system command itself, so an item of a program's own
    // needs a multiple of 16 as its id.
    EXPECT_EQ(GetMenuItemID(menu, count - 1), 16u) << "system menu: command of the last item";

    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP_ICON));
    ASSERT_NE(icon, nullptr) << "icon 135";
    // LoadIconA gives a shared icon: loading the same resource again returns the same handle, so
    // handles can be compared instead of pictures.
    const auto expected = reinterpret_cast<LRESULT>(icon);
    EXPECT_EQ(SendMessageA(main, WM_GETICON, ICON_BIG, 0), expected) << "main window: large icon";
    EXPECT_EQ(SendMessageA(main, WM_GETICON, ICON_SMALL, 0), expected) << "main window: small icon";
    EXPECT_EQ(SendMessageA(main, WM_QUERYDRAGICON, 0, 0), expected) << "main window: drag icon";

    // The window belongs to this thread, so a hook on this thread alone is enough and needs no
    // module handle.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, &WatchMessages, nullptr, GetCurrentThreadId());
    const struct {
        const char* state;
        int show;
        bool iconic;
    } states[] = {{"minimised", SW_MINIMIZE, true}, {"restored", SW_RESTORE, false}};
    for (const auto& s : states) {
        ShowWindow(main, s.show);
        EXPECT_EQ(IsIconic(main) != FALSE, s.iconic) << s.state << ": IsIconic";
        // Cleared after the change of state, so that messages sent while minimising or restoring
        // are not counted as painting.
        g_iconErases.clear();
        // Wine leaves a minimised window no client area, so the system never
        // asks it to paint: the paint handler is called directly.
        SendMessageA(main, WM_PAINT, 0, 0);
        EXPECT_EQ(g_iconErases.size(), s.iconic ? 1u : 0u)
            << s.state << ": WM_ICONERASEBKGND sent while painting";
        if (!g_iconErases.empty()) {
            EXPECT_NE(g_iconErases.front(), 0u)
                << s.state << ": WM_ICONERASEBKGND without the paint device context";
        }
    }
    UnhookWindowsHookEx(hook);
}

TEST(MainWindowInProcessTest, SystemMenuIconsAndMinimisedPainting) {
    CFatRegenApp app;
    WhileModal(
        [&] {
            // Read inside the loop, because the main window exists only while InitInstance() is
            // running. "#32770" is the system's class for dialogs.
            HWND main = app.m_pMainWnd != nullptr ? app.m_pMainWnd->GetSafeHwnd() : nullptr;
            EXPECT_EQ(main, FindWindowA("#32770", "Zelvor (v1.3)")) << "main window";
            if (main == nullptr) return;
            InspectMainWindow(main);
            PostMessageA(main, WM_COMMAND, IDCANCEL, 0);
        },
        [&] { EXPECT_FALSE(app.InitInstance()) << "InitInstance asks for a message loop"; });
}

}  // namespace

}  // namespace zelvor
