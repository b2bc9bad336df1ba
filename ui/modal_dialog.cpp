/*
 * Runs a dialog object on the system's modal loop. DoModal passes the object's address as the
 * creation parameter; DialogProc stores it in the window at WM_INITDIALOG and uses it to route
 * later messages to OnMessage, which sends button clicks through OnButtonClicked to OnOK or
 * OnCancel. Those call EndDialog, whose value DoModal returns. The handlers depend on m_hWnd,
 * which is set before InitDialog runs and cleared at WM_NCDESTROY.
 */
#include "ui/modal_dialog.h"

#include "ui/application.h"

namespace zelvor {

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

CModalDialog::CModalDialog(UINT templateId, HWND parent)
    : m_templateId(templateId), m_hWndParent(parent) {}

INT_PTR CModalDialog::DoModal() {
    HWND owner = m_hWndParent;
    if (owner == nullptr) {
        const CApplication* app = CApplication::Current();
        // The main window must not look to itself for an owner: m_pMainWnd already points to it
        // before its window exists.
        if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this) {
            owner = app->m_pMainWnd->GetSafeHwnd();
        }
    }
    const INT_PTR result =
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_templateId), owner,
                        &CModalDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    return result;
}

BOOL CModalDialog::OnInitDialog() {
    return TRUE;
}

void CModalDialog::OnOK() {
    EndDialog(IDOK);
}

void CModalDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CModalDialog::OnButtonClicked(int id) {
    switch (id) {
        case IDOK:
            OnOK();
            return true;
        case IDCANCEL:
            OnCancel();
            return true;
    }
    return false;
}

std::optional<INT_PTR> CModalDialog::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    // BN_CLICKED is 0, the same high word that the Enter and Escape commands carry, so those keys
    // take this path too.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && OnButtonClicked(LOWORD(wParam))) {
        return TRUE;
    }
    return std::nullopt;
}

void CModalDialog::EndDialog(INT_PTR result) {
    ::EndDialog(m_hWnd, result);
}

void CModalDialog::CenterWindow() {
    RECT window;
    GetWindowRect(m_hWnd, &window);
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;

    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    // A hidden or minimised owner gives no useful position to centre on, so the work area serves
    // instead.
    if (owner != nullptr && (!IsWindowVisible(owner) || IsIconic(owner))) owner = nullptr;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(owner != nullptr ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST),
                    &monitor);
    const RECT& area = monitor.rcWork;
    RECT centre = area;
    if (owner != nullptr) GetWindowRect(owner, &centre);

    // An owner spanning 100 to 900 and a window 300 wide give x = 100 + (800 - 300) / 2 = 350.
    LONG x = centre.left + (centre.right - centre.left - width) / 2;
    LONG y = centre.top + (centre.bottom - centre.top - height) / 2;
    if (x + width > area.right) x = area.right - width;
    // Left is checked after right, and top after bottom, so a window larger than the work area
    // keeps its top-left corner visible.
    if (x < area.left) x = area.left;
    if (y + height > area.bottom) y = area.bottom - height;
    if (y < area.top) y = area.top;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CModalDialog::InitDialog() {
    RECT before;
    GetWindowRect(m_hWnd, &before);
    const BOOL setFocus = OnInitDialog();
    RECT after;
    GetWindowRect(m_hWnd, &after);
    if (SameRect(before, after)) CenterWindow();
    return setFocus;
}

INT_PTR CALLBACK CModalDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception may unwind through the system's code that called us: one
    // that reaches here ends the handling of this message and nothing else.
    try {
        if (message == WM_INITDIALOG) {
            auto* dialog = reinterpret_cast<CModalDialog*>(lParam);
            // Stored before InitDialog, so messages sent while OnInitDialog runs already reach
            // OnMessage.
            SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
            dialog->m_hWnd = hwnd;
            return dialog->InitDialog();
        }
        auto* dialog = reinterpret_cast<CModalDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
        if (dialog == nullptr) return FALSE;  // messages before WM_INITDIALOG
        if (message == WM_NCDESTROY) {
            // With the pointer cleared, a later message stops at the null test above instead of
            // reaching the object.
            SetWindowLongPtrA(hwnd, DWLP_USER, 0);
            dialog->m_hWnd = nullptr;
            return FALSE;
        }
        return dialog->OnMessage(message, wParam, lParam).value_or(FALSE);
    } catch (...) {
        return TRUE;
    }
}

}  // namespace zelvor
