#include "platform/ErrorReport.h"

#include "platform/AppTitle.h"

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

void ReportUnhandledError(const Failure& failure) {
    if (CurrentHandler()) {
        CurrentHandler()(failure);
        return;
    }
    // The cursor may be hidden by the saver; a report nobody can click would be no report.
    while (ShowCursor(TRUE) < 0) {
    }
    MessageBoxW(nullptr, UnhandledErrorText(failure).c_str(), kAppTitle,
                MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
    ExitProcess(ExitCodeFor(failure));
}

} // namespace velmorant
