#pragma once
// Base class of the program's top-level windows (its forms). It does what every form does the
// same way: registers the class, creates the window bound to the object, reports it loaded to the
// event loop, and reports it unloaded at WM_DESTROY, so that no form can keep the process alive
// with no window. It knows the density it is drawn at and follows its changes (WM_DPICHANGED).

#include "platform/Failure.h"
#include "platform/Window.h"

#include <windows.h>

namespace velmorant {

class Form : public Window {
public:
    void Unload();
    // The density the form is drawn at: its monitor's from WM_CREATE on, or the one fixed for it.
    int Dpi() const { return dpi_; }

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

    // A density the form keeps whatever its monitor's (tests build a layout at another); 0: the
    // monitor's, followed as it changes. Takes effect at the next WM_CREATE.
    void FixDpi(int dpi) { fixedDpi_ = dpi; }
    // The monitor's density has changed to Dpi(); `suggested` is where the system would put the
    // window at it. By default nothing moves.
    virtual void OnDpiChanged(const RECT& /*suggested*/) {}

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) final;

    int fixedDpi_ = 0;
    int dpi_ = 96;
    bool wantsDialogKeys_ = false;
};

} // namespace velmorant
