// The About box: template IDD_ABOUT_BOX and nothing of its own; OK ends it with
// IDOK, Escape and the close box with IDCANCEL.
#pragma once

#include "resources/resource_ids.h"
#include "ui/modal_dialog.h"

namespace zelvor {

class CAboutDlg : public CModalDialog {
  public:
    CAboutDlg() : CModalDialog(IDD_ABOUT_BOX) {}
};

}  // namespace zelvor
