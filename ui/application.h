// The application object: one global instance, whose InitInstance the entry
// point calls once. InitInstance runs the program (here: the modal main window)
// and returns false when it is over, which ends the program.
#pragma once

namespace zelvor {

class CModalDialog;

class CApplication {
  public:
    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    virtual bool InitInstance() = 0;

    // The one application object, or null before it is constructed.
    static CApplication* Current();

    // The main window while it runs: dialogs created without a parent are
    // owned by it.
    CModalDialog* m_pMainWnd = nullptr;
};

}  // namespace zelvor
