#pragma once
// Base class of the program's top-level windows (its forms). It does what every form does the
// same way: registers the class, creates the window bound to the object, reports it loaded to the
// event loop, and reports it unloaded at WM_DESTROY, so that no form can keep the process alive
// with no window. A form may also have every paint drawn off screen and copied in one go.

#include "platform/Failure.h"
#include "platform/Window.h"

#include <windows.h>

namespace velmorant {

class Form : public Window {
public:
    void Unload();

protected:
    struct FormClass {
        const wchar_t* name;
        HBRUSH background;
        HICON icon;
        HICON smallIcon;
        HCURSOR cursor;
    };
    struct FormPlace {
        DWORD exStyle;
        DWORD style;
        const wchar_t* title;
        RECT outer; // screen coordinates of the whole window
    };

    // `what` names the form in the failure's description ("setup window"). Messages from
    // WM_CREATE (the form's own load) arrive in FormMessage before this returns.
    [[nodiscard]] Status CreateForm(const FormClass& windowClass, const FormPlace& place, bool wantsDialogKeys,
                                    const wchar_t* what);

    // The form's own messages; what it does not handle goes to DefaultHandling.
    virtual LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // An unhandled error is about to be reported (ErrorReport.h): stop whatever the form does on
    // its own (timers, work in the background), since the process ends after the report.
    virtual void StopForReport() {}

    // Back-buffered painting: the form draws everything in PaintForm, WM_PAINT draws it off screen
    // and copies the dirty part in one go, WM_PRINTCLIENT draws into the DC it brings, and there
    // is no separate erase, so nothing flickers.
    void PaintBackBuffered() { backBuffered_ = true; }
    virtual void PaintForm(HDC) {}

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) final;
    void OnPaint();

    bool backBuffered_ = false;
    bool wantsDialogKeys_ = false;
};

} // namespace velmorant
