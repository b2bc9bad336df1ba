// Zelvor's application object: it runs the main window and ends the program
// when the window closes.
#pragma once

#include "ui/application.h"

namespace zelvor {

class CFatRegenApp : public CApplication {
  public:
    // Initialises the common controls, runs the main window modally and returns
    // false once it has closed: the program then ends. Nothing is saved.
    bool InitInstance() override;
};

}  // namespace zelvor
