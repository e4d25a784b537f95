#include "platform/Application.h"

#include <algorithm>
#include <vector>

namespace velmorant {

namespace {
struct LoadedForm {
    HWND hwnd;
    bool dialogKeys;
};
std::vector<LoadedForm>& Forms() {
    static std::vector<LoadedForm> forms;
    return forms;
}
} // namespace

namespace Application {

void FormLoaded(HWND form, bool wantsDialogKeys) {
    Forms().push_back({form, wantsDialogKeys});
}

void FormUnloaded(HWND form) {
    auto& forms = Forms();
    const auto before = forms.size();
    std::erase_if(forms, [form](const LoadedForm& f) { return f.hwnd == form; });
    if (before != forms.size() && forms.empty()) {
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
    // A copy: a form may unload itself meanwhile.
    const std::vector<LoadedForm> forms = Forms();
    for (const LoadedForm& f : forms) {
        if (IsWindow(f.hwnd)) {
            SendMessageW(f.hwnd, ReportMessage(), 0, 0);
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
