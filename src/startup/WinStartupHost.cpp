/*
 * Maps start-up steps to process calls and to two windows sharing one settings store; a failed
 * Show is raised as an error.
 */
#include "startup/WinStartupHost.h"

#include "platform/ProcessEnd.h"
#include "platform/ProgramCursor.h"
#include "saver/frmScreenSaver.h"
#include "setup/frmSetup.h"
#include "startup/CommandLine.h"

#include <windows.h>

namespace velmorant {

// Both are defined here because unique_ptr needs the complete window classes to delete them.
WinStartupHost::WinStartupHost() = default;
WinStartupHost::~WinStartupHost() = default;

void WinStartupHost::EndProcessAtOnce() {
    EndProcess(0);
}

std::wstring WinStartupHost::ArgumentText() {
    // Qualified, because the member of the same name hides the free function.
    return velmorant::ArgumentText(GetCommandLineW());
}

void WinStartupHost::HideMouseCursor() {
    HideProgramCursor();
}

void WinStartupHost::ShowScreenSaver() {
    if (!screenSaver_) {
        screenSaver_ = std::make_unique<frmScreenSaver>(store_);
    }
    RaiseOnFailure(screenSaver_->Show());
}

void WinStartupHost::ShowSetup() {
    if (!setup_) {
        setup_ = std::make_unique<frmSetup>(store_);
    }
    RaiseOnFailure(setup_->Show());
}

} // namespace velmorant
