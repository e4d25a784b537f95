// Process entry: starts the window toolkit (COM for the picture decoder, the common controls) and
// hands over to Main; then runs the event loop for as long as a window is loaded.

#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "platform/Handles.h"
#include "platform/PictureWorker.h"
#include "startup/WinStartupHost.h"

#include <windows.h>
#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace velmorant;
    HeapSetInformation(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0);
    SetSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);

    ComApartment com;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);

    WinStartupHost host;
    try {
        Main(host);
    } catch (const UnhandledError& e) {
        ReportUnhandledError(e.failure());
    }
    const int exitCode = Application::Run();
    if (PictureWorker::AnyDecodeRunning()) {
        // Ending never waits for a decode: one still running on the worker may hold the decoder's
        // and the heap's locks, which the library teardown of an ordinary exit would wait on.
        // Nothing is left that the system does not free itself.
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    }
    return exitCode;
}
