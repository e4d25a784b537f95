#pragma once
// The process's event loop: it runs for as long as at least one form is loaded and ends when the
// last one is unloaded. Forms report their load and unload here.

#include <windows.h>

namespace velmorant {

namespace Application {
// Called by the form base (Form.h): when a form's window exists (WM_NCCREATE, so that an error
// while it is made stops it like any other form), once CreateWindowEx has returned it, and when it
// is destroyed.
void FormLoaded(HWND form, bool wantsDialogKeys);
void FormCreated(HWND form);
void FormUnloaded(HWND form);
int LoadedForms();
// Runs the loop until the last form is unloaded; returns the exit code.
int Run();
// An unhandled error is about to be reported: every loaded form gets the report's message
// (ReportMessage) at once, so that it stops whatever moves on its own while the report is up.
// Allocates nothing.
void StopFormsForReport();
UINT ReportMessage();
// Gives keyboard navigation (Tab, access keys) to forms that want it. True if consumed.
bool PreTranslate(MSG& msg);
} // namespace Application

} // namespace velmorant
