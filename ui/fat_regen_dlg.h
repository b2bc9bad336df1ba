// The main window: the banner, the two progress labels and the Process, Exit and
// About buttons. It is the view of the regeneration run that Process starts.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "run/run_view.h"
#include "ui/modal_dialog.h"

namespace zelvor {

class CFatRegenDlg : public CModalDialog, public RunView {
  public:
    explicit CFatRegenDlg(HWND parent = nullptr);

    // The run's view: the labels beside "Big File:" and "Filename:" and message
    // boxes owned by this window.
    void SetArchiveLabel(const std::string& text) override;
    void SetFileLabel(const std::string& text) override;
    void RepaintFileLabel() override;
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;

  protected:
    BOOL OnInitDialog() override;
    std::optional<INT_PTR> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnButtonClicked(int id) override;

  private:
    // Each returns whether it handled the message; if not, the default
    // processing follows.
    bool OnSysCommand(UINT id, LPARAM lParam);
    bool OnPaint();
    HICON OnQueryDragIcon() const;
    void OnExit();
    void OnProcess();
    void OnAbout();

    // Shared, so never destroyed explicitly.
    HICON m_hAppIcon;
    // The two value labels, looked up when a run starts and used until it ends.
    HWND m_hArchiveValue = nullptr;
    HWND m_hFileValue = nullptr;
};

}  // namespace zelvor
