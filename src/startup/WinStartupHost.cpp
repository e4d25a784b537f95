#include "startup/WinStartupHost.h"

#include "saver/frmScreenSaver.h"
#include "setup/frmSetup.h"
#include "startup/CommandLine.h"
#include "startup/ProgramCursor.h"

#include <windows.h>

namespace velmorant {

void WinStartupHost::EndProcessAtOnce() {
    ExitProcess(0);
}

std::wstring WinStartupHost::ArgumentText() {
    return velmorant::ArgumentText(GetCommandLineW());
}

void WinStartupHost::HideMouseCursor() {
    HideProgramCursor();
}

void WinStartupHost::ShowScreenSaver() {
    RaiseOnFailure(frmScreenSaver::Instance().Show());
}

void WinStartupHost::ShowSetup() {
    RaiseOnFailure(frmSetup::Instance().Show());
}

} // namespace velmorant
