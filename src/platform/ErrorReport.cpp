#include "platform/ErrorReport.h"

#include "platform/AppTitle.h"
#include "platform/Application.h"
#include "platform/ProcessEnd.h"

#include <windows.h>

namespace velmorant {

namespace {
UnhandledErrorHandler& CurrentHandler() {
    static UnhandledErrorHandler handler;
    return handler;
}

// The exit code tells a caller why the process ended: the error number, never 0.
UINT ExitCodeFor(const Failure& failure) {
    return failure.number != 0 ? static_cast<UINT>(failure.number) : 1u;
}
} // namespace

std::wstring UnhandledErrorText(const Failure& failure) {
    return L"Run-time error '" + std::to_wstring(failure.number) + L"':\n\n" + failure.description;
}

UnhandledErrorHandler SetUnhandledErrorHandler(UnhandledErrorHandler handler) {
    UnhandledErrorHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

void ShowUnhandledErrorBox(const Failure& failure) {
    // The cursor may be hidden by the saver; a report nobody can click would be no report.
    while (ShowCursor(TRUE) < 0) {
    }
    MessageBoxW(nullptr, UnhandledErrorText(failure).c_str(), kAppTitle,
                MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
}

void ReportUnhandledError(const Failure& failure) {
    // The box's own message loop runs the forms' messages: their timers and pictures stop first,
    // so that nothing moves the pointer away from the box.
    Application::StopFormsForReport();
    if (CurrentHandler()) {
        CurrentHandler()(failure);
        return;
    }
    ShowUnhandledErrorBox(failure);
    EndProcess(ExitCodeFor(failure));
}

} // namespace velmorant
