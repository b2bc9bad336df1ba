#include "ui/fat_regen_dlg.h"

#include <array>

#include "resources/resource_ids.h"
#include "run/regeneration.h"
#include "ui/about_dlg.h"
#include "ui/message_box_style.h"
#include "ui/minimised_icon.h"

namespace zelvor {

CFatRegenDlg::CFatRegenDlg(HWND parent)
    : CModalDialog(IDD_MAIN_WINDOW, parent),
      m_hAppIcon(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP_ICON))) {}

BOOL CFatRegenDlg::OnInitDialog() {
    CModalDialog::OnInitDialog();

    // The About item goes at the end of the window's own system menu, after a
    // separator, unless its text is missing.
    if (HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE); systemMenu != nullptr) {
        std::array<char, 256> text{};
        if (LoadStringA(GetModuleHandleA(nullptr), IDS_ABOUT_MENU_ITEM, text.data(),
                        static_cast<int>(text.size())) > 0) {
            AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuA(systemMenu, MF_STRING, IDM_ABOUT_COMMAND, text.data());
        }
    }

    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hAppIcon));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hAppIcon));
    return TRUE;  // the focus goes to the first tab stop, Process
}

std::optional<INT_PTR> CFatRegenDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            if (OnSysCommand(static_cast<UINT>(wParam), lParam)) return TRUE;
            return std::nullopt;
        case WM_PAINT:
            if (OnPaint()) return TRUE;
            return std::nullopt;
        case WM_QUERYDRAGICON:
            // One of the messages whose result the dialog procedure returns itself.
            return reinterpret_cast<INT_PTR>(OnQueryDragIcon());
    }
    return CModalDialog::OnMessage(message, wParam, lParam);
}

bool CFatRegenDlg::OnButtonClicked(int id) {
    switch (id) {
        case IDC_EXIT:
            OnExit();
            return true;
        case IDC_PROCESS:
            OnProcess();
            return true;
        case IDC_ABOUT:
            OnAbout();
            return true;
    }
    return CModalDialog::OnButtonClicked(id);
}

bool CFatRegenDlg::OnSysCommand(UINT id, LPARAM /*lParam*/) {
    // The system keeps the low four bits of a command for itself.
    if ((id & 0xFFF0) != IDM_ABOUT_COMMAND) return false;
    OnAbout();
    return true;
}

bool CFatRegenDlg::OnPaint() {
    if (!IsIconic(m_hWnd)) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const POINT origin =
        MinimisedIconOrigin(client.right - client.left, client.bottom - client.top,
                            GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    DrawIcon(dc, origin.x, origin.y, m_hAppIcon);
    EndPaint(m_hWnd, &paint);
    return true;
}

HICON CFatRegenDlg::OnQueryDragIcon() const {
    return m_hAppIcon;
}

void CFatRegenDlg::OnExit() {
    OnCancel();
}

void CFatRegenDlg::OnProcess() {
    m_hArchiveValue = GetDlgItem(m_hWnd, IDC_ARCHIVE_VALUE);
    m_hFileValue = GetDlgItem(m_hWnd, IDC_FILE_VALUE);
    RunRegeneration(*this);  // the user has been told the outcome
    m_hArchiveValue = nullptr;
    m_hFileValue = nullptr;
}

void CFatRegenDlg::OnAbout() {
    CAboutDlg about;
    about.DoModal();
}

void CFatRegenDlg::SetArchiveLabel(const std::string& text) {
    SetWindowTextA(m_hArchiveValue, text.c_str());
}

void CFatRegenDlg::SetFileLabel(const std::string& text) {
    SetWindowTextA(m_hFileValue, text.c_str());
}

void CFatRegenDlg::RepaintFileLabel() {
    // Invalidate, erase and paint the label before returning: the run processes
    // no window messages until it is over.
    RedrawWindow(m_hFileValue, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

MessageAnswer CFatRegenDlg::ShowMessage(const std::string& text, const std::string& caption,
                                        MessageIcon icon, MessageButtons buttons) {
    const int result =
        MessageBoxA(m_hWnd, text.c_str(), caption.c_str(), MessageBoxStyle(icon, buttons));
    return AnswerOf(buttons, result);
}

}  // namespace zelvor
