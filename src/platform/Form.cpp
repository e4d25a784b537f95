/*
 * Carries a form from class registration to destruction and filters its messages before the
 * derived class sees them. CreateForm starts the window, and HandleMessage then tells Application
 * of loading and unloading, keeps the density current and passes the remaining messages to
 * FormMessage. Much of this runs inside CreateForm, since the system sends the first messages
 * before the creating call returns.
 */
#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/Dpi.h"

#include <string>

namespace velmorant {

void Form::Unload() {
    if (hwnd()) {
        DestroyWindow(hwnd());
    }
}

Status Form::CreateForm(const FormClass& windowClass, const FormPlace& place, bool wantsDialogKeys,
                        const wchar_t* what) {
    if (!RegisterWindowClass(windowClass.name, 0, windowClass.background, windowClass.icon, windowClass.smallIcon,
                             windowClass.cursor)) {
        return Failure::FromWin32(GetLastError(), L"The " + std::wstring(what) + L" class could not be registered");
    }
    // Must be set before the window is created, because WM_NCCREATE arrives during that call and
    // reads it.
    wantsDialogKeys_ = wantsDialogKeys;
    const RECT& r = place.outer;
    if (!CreateBound(place.exStyle, windowClass.name, place.title, place.style, r.left, r.top, r.right - r.left,
                     r.bottom - r.top, nullptr, nullptr)) {
        return Failure::FromWin32(GetLastError(), L"The " + std::wstring(what) + L" could not be created");
    }
    Application::FormCreated(hwnd());
    return Ok();
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        Application::FormLoaded(hwnd(), wantsDialogKeys_);
    }
    // Handled here alone, so a derived form reacts by overriding StopForReport and never sees the
    // message in FormMessage.
    if (message == Application::ReportMessage()) {
        StopForReport();
        return 0;
    }
    if (message == WM_CREATE) {
        // The density first, so that whatever the form makes now is made for it once.
        const int dpi = fixedDpi_ > 0 ? fixedDpi_ : DpiForWindow(hwnd());
        dpi_ = dpi > 0 ? dpi : 96;
    } else if (message == WM_DPICHANGED) {
        // The high word is the vertical density. A form with a fixed density ignores the change,
        // and OnDpiChanged runs only after dpi_ holds the new value.
        if (fixedDpi_ <= 0 && HIWORD(wParam) > 0) {
            dpi_ = HIWORD(wParam);
            OnDpiChanged(*reinterpret_cast<const RECT*>(lParam));
        }
        return 0;
    }
    const LRESULT result = FormMessage(message, wParam, lParam);
    // A window whose making failed before WM_CREATE gets only WM_NCDESTROY.
    if (message == WM_DESTROY || message == WM_NCDESTROY) {
        // Comes after FormMessage, so the form has finished its own cleanup before it is reported
        // gone. An ordinary close passes here for both messages, so the report must tolerate being
        // repeated.
        Application::FormUnloaded(hwnd());
    }
    return result;
}

} // namespace velmorant
