// Begins the replacement of "fifa.fat" in the current directory and, with
// its temporary file open and half written, hands the console control event
// whose number is the argument to the handler that the system would call.
// Under Wine no such event can be sent to a console program; this is the
// handler's own path. Exits 7 when the handler returns.
#include <windows.h>

#include <cstdlib>

#include "formats/interruption_guard_win32.h"
#include "formats/replacement_file.h"

using namespace zelvor;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    ReplacementFile file("fifa.fat");
    if (!file.isOpen() || !file.Write("half a fat", 10)) return 3;
    EndOnConsoleEvent(static_cast<DWORD>(std::atoi(argv[1])));
    return 7;
}
