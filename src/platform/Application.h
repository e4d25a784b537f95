#pragma once
// The process's event loop: it runs for as long as at least one form is loaded and ends when the
// last one is unloaded. Forms report their load and unload here.

#include <windows.h>

namespace velmorant {

class Application {
public:
    static void FormLoaded(HWND form, bool wantsDialogKeys);
    static void FormUnloaded(HWND form);
    static int LoadedForms();
    // Runs the loop until the last form is unloaded; returns the exit code.
    static int Run();
    // Gives keyboard navigation (Tab, access keys) to forms that want it. True if consumed.
    static bool PreTranslate(MSG& msg);
};

} // namespace velmorant
