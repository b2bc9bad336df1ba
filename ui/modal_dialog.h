// A modal dialog on the Win32 dialog manager: built from a template in the
// program's resources, run by DoModal, its messages routed to virtual handlers.
// The object must outlive the window; DoModal returns only once the window is
// gone.
#pragma once

#include <windows.h>

#include <optional>

namespace zelvor {

class CModalDialog {
  public:
    // `parent` owns the window; with none, the application's main window does
    // (unless this dialog is the main window itself).
    explicit CModalDialog(UINT templateId, HWND parent = nullptr);
    virtual ~CModalDialog() = default;
    CModalDialog(const CModalDialog&) = delete;
    CModalDialog& operator=(const CModalDialog&) = delete;

    // Creates the window, runs its modal loop and returns the value it was ended
    // with, or -1 when the window could not be created.
    INT_PTR DoModal();

    // The window while the dialog runs, else null.
    HWND GetSafeHwnd() const { return m_hWnd; }

  protected:
    // Called once the window and its controls exist, before the window is
    // shown. Returns TRUE to have the focus set on the first tab stop. A window
    // that this has not moved is then centred (see CenterWindow).
    virtual BOOL OnInitDialog();
    // A button, or the command of Enter or Escape, with the control id `id`.
    // Returns whether it was handled; this one handles IDOK (OnOK) and
    // IDCANCEL (OnCancel). Overrides handle their own buttons and pass the
    // others on to this one.
    virtual bool OnButtonClicked(int id);
    // The OK button (IDOK): ends the dialog with IDOK.
    virtual void OnOK();
    // Escape, the close box, Alt+F4 and a Cancel button (IDCANCEL): ends the
    // dialog with IDCANCEL.
    virtual void OnCancel();

    // Every message after WM_INITDIALOG. Returns the dialog procedure's result
    // for a handled message, or nothing to leave it to the default processing.
    // Overrides handle their own messages and pass the others on to this one.
    virtual std::optional<INT_PTR> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void EndDialog(INT_PTR result);

    // Centres the window over its owner when the owner is visible and not
    // minimised, else in the work area of its monitor, and then moves it into
    // that work area where it sticks out.
    void CenterWindow();

    HWND m_hWnd = nullptr;

  private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR InitDialog();

    UINT m_templateId;
    HWND m_hWndParent;
};

}  // namespace zelvor
