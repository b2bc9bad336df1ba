#include "ui/fat_regen_app.h"

#include <windows.h>

#include <commctrl.h>

#include "ui/fat_regen_dlg.h"

namespace zelvor {

bool CFatRegenApp::InitInstance() {
    InitCommonControls();
    CFatRegenDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();  // ends with IDCANCEL (Exit, Escape, the close box); -1 if it failed
    m_pMainWnd = nullptr;
    return false;
}

}  // namespace zelvor
