#include "platform/Application.h"

#include <algorithm>
#include <vector>

namespace velmorant {

namespace {
struct LoadedForm {
    HWND hwnd;
    bool dialogKeys;
    // CreateWindowEx has returned it: only such a form's unload can end the loop (a window that
    // fails while it is made never ran in one).
    bool created;
    // The last report that stopped it (StopFormsForReport).
    unsigned stoppedBy;
};
// Counts the reports, so that each stops every form once.
unsigned reports = 0;
std::vector<LoadedForm>& Forms() {
    static std::vector<LoadedForm> forms;
    return forms;
}
} // namespace

namespace Application {

void FormLoaded(HWND form, bool wantsDialogKeys) {
    // Not stopped yet by any report, not even one under way.
    Forms().push_back({form, wantsDialogKeys, false, reports - 1});
}

void FormCreated(HWND form) {
    for (LoadedForm& f : Forms()) {
        if (f.hwnd == form) {
            f.created = true;
        }
    }
}

void FormUnloaded(HWND form) {
    auto& forms = Forms();
    bool createdOneGone = false;
    std::erase_if(forms, [form, &createdOneGone](const LoadedForm& f) {
        if (f.hwnd != form) {
            return false;
        }
        createdOneGone = createdOneGone || f.created;
        return true;
    });
    if (createdOneGone && forms.empty()) {
        PostQuitMessage(0);
    }
}

int LoadedForms() {
    return static_cast<int>(Forms().size());
}

UINT ReportMessage() {
    static const UINT message = RegisterWindowMessageW(L"Velmorant.UnhandledErrorReport");
    return message;
}

void StopFormsForReport() {
    // No copy of the list, since memory may have run out: a form may unload itself (or another)
    // while it stops, so the list is searched afresh after each one for a form this report has not
    // stopped yet.
    const unsigned report = ++reports;
    auto& forms = Forms();
    for (;;) {
        const auto next =
            std::find_if(forms.begin(), forms.end(), [report](const LoadedForm& f) { return f.stoppedBy != report; });
        if (next == forms.end()) {
            return;
        }
        next->stoppedBy = report;
        if (const HWND form = next->hwnd; IsWindow(form)) {
            // On the form's own thread this runs the stop at once, as a sent message does; a
            // report from another thread (a worker's exception that reached std::terminate) does
            // not wait for the form's thread, which may be waiting for that worker.
            SendNotifyMessageW(form, ReportMessage(), 0, 0);
        }
    }
}

bool PreTranslate(MSG& msg) {
    for (const LoadedForm& f : Forms()) {
        if (f.dialogKeys && (msg.hwnd == f.hwnd || IsChild(f.hwnd, msg.hwnd))) {
            return IsDialogMessageW(f.hwnd, &msg) != FALSE;
        }
    }
    return false;
}

int Run() {
    if (Forms().empty()) {
        return 0;
    }
    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1) {
            return 1;
        }
        if (!PreTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

} // namespace Application
} // namespace velmorant
