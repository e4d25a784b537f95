// Process entry: starts the window toolkit (the common controls) and hands over to Main; then runs
// the event loop for as long as a window is loaded.

#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "platform/Handles.h"
#include "platform/ProcessEnd.h"
#include "platform/TerminateReport.h"
#include "startup/ExitGuard.h"
#include "startup/WinStartupHost.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace velmorant;
    HeapSetInformation(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0);
    SetSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
    // Every way out of the process (EndProcess) never waits for a worker thread still reading,
    // decoding or not yet gone, nor for the threads a file dialog leaves.
    SetExitGuard(&ProgramExitGuard);
    // An exception that nothing catches, on any thread, ends in the one report too.
    InstallTerminateReport();

    // No COM here: this thread gets its apartment with the first file dialog, the decoding
    // threads their own, so that the window appears without waiting for COM to start. The common
    // controls are started by the setup dialog, the only window that has them.

    WinStartupHost host;
    ReportErrorsOf([&] { Main(host); });
    EndProcess(static_cast<UINT>(Application::Run()));
}
