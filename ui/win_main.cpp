// Zelvor.exe: the one application object, and the entry point that hands the
// program over to it. The program reads no command line and sets no exit status
// of its own.
#include <windows.h>

#include "ui/fat_regen_app.h"

namespace zelvor {

namespace {

CFatRegenApp theApp;

}  // namespace

}  // namespace zelvor

using namespace zelvor;

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
    // InitInstance runs the whole program, the main window being modal, and
    // returns false when it is over: there is no message loop to run after it.
    if (CApplication* app = CApplication::Current(); app != nullptr) app->InitInstance();
    return 0;
}
