/*
 * Finds a dialog of a given thread by polling that thread's top-level windows, reads and works its
 * controls through window messages, and runs the whole sequence on a second thread while the
 * opening thread sits in the dialog's modal loop. The driver must be constructed on the opening
 * thread before the dialog is shown, because its constructor captures the calling thread's id and
 * starts watching at once. The watcher waits for the window and its contents, records them in
 * seen_, runs the action and then cancels a dialog still open. No lock guards seen_: the caller
 * may read it only once Finish has joined the thread.
 */
#include "FileDialogDriver.h"

#include <commctrl.h>

#include <cwchar>

namespace velmorant::testing {

namespace {
struct Search {
    HWND found = nullptr;
    HWND except = nullptr;
};

// Message boxes share the class "#32770" with file dialogs, which is why the search can leave one
// window out. Returning FALSE ends the enumeration, so the first match wins.
BOOL CALLBACK FindDialogProc(HWND h, LPARAM l) {
    auto* s = reinterpret_cast<Search*>(l);
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    if (std::wcscmp(cls, L"#32770") == 0 && IsWindowVisible(h) && h != s->except) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}
} // namespace

HWND FindDialogOfThread(DWORD threadId, HWND except) {
    Search s;
    s.except = except;
    EnumThreadWindows(threadId, FindDialogProc, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND WaitForDialogOfThread(DWORD threadId, DWORD timeoutMilliseconds, HWND except) {
    // The sum is 64 bits wide and does not wrap. The loop looks before it checks the time, so a
    // timeout of 0 still looks once.
    const ULONGLONG end = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        if (HWND h = FindDialogOfThread(threadId, except)) {
            return h;
        }
        if (GetTickCount64() >= end) {
            return nullptr;
        }
        Sleep(20);
    }
}

bool WaitUntilGone(HWND window, DWORD timeoutMilliseconds) {
    const ULONGLONG end = GetTickCount64() + timeoutMilliseconds;
    // A hidden window counts as gone, even if it has not been destroyed yet.
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (GetTickCount64() >= end) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

std::wstring WindowText(HWND window) {
    const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    // One more character for the terminator WM_GETTEXT writes; its result leaves that out. For
    // "a.bmp" the buffer is 6, the result 5, and the resize drops the terminator.
    std::wstring text(length + 1, L'\0');
    const auto got = static_cast<std::size_t>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
    text.resize(got);
    return text;
}

HWND FileNameField(HWND dialog) {
    if (HWND edit = GetDlgItem(dialog, kFileNameEdit); edit && IsWindowVisible(edit)) {
        return edit;
    }
    if (HWND combo = GetDlgItem(dialog, kFileNameCombo)) {
        // FindWindowExW looks at direct children only. If the edit is not one of them, the combo
        // itself stands in for it in the text messages.
        if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) {
            return edit;
        }
        return combo;
    }
    return nullptr;
}

std::wstring DialogFileName(HWND dialog) {
    HWND field = FileNameField(dialog);
    return field ? WindowText(field) : std::wstring();
}

std::vector<std::wstring> FilterEntries(HWND dialog) {
    std::vector<std::wstring> out;
    HWND combo = GetDlgItem(dialog, kFilterCombo);
    if (!combo) {
        return out;
    }
    const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        // CB_GETLBTEXTLEN gives -1 on failure; clamping it to 0 keeps the size from wrapping to a
        // huge value.
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::wcslen(text.c_str()));
        out.push_back(text);
    }
    return out;
}

namespace {
BOOL CALLBACK FindListProc(HWND h, LPARAM l) {
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    if (std::wcscmp(cls, WC_LISTVIEWW) == 0) {
        *reinterpret_cast<HWND*>(l) = h;
        return FALSE;
    }
    return TRUE;
}
} // namespace

std::vector<std::wstring> ListedFiles(HWND dialog) {
    std::vector<std::wstring> out;
    HWND list = nullptr;
    // EnumChildWindows also visits children of children, so the list is found however deep it is
    // nested.
    EnumChildWindows(dialog, FindListProc, reinterpret_cast<LPARAM>(&list));
    if (!list) {
        return out;
    }
    const auto count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        out.emplace_back(text);
    }
    return out;
}

void TypeFileName(HWND dialog, const std::wstring& name) {
    if (HWND field = FileNameField(dialog)) {
        // Sent, not posted: the pointer to the name has to stay valid until the field has taken
        // the text.
        SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

void PressDialogButton(HWND dialog, int id) {
    if (HWND button = GetDlgItem(dialog, id)) {
        PostMessageW(button, BM_CLICK, 0, 0);
    }
}

namespace {
HWND FileList(HWND dialog) {
    HWND list = nullptr;
    EnumChildWindows(dialog, FindListProc, reinterpret_cast<LPARAM>(&list));
    return list;
}
} // namespace

// The count must match the one before it three times running. With 5 files the first look sets
// steady to 0 and the next three make it 3, so the wait ends on the fourth look, after about 60
// ms. A steady count of 0 passes too, so an empty folder does not run into the timeout.
bool WaitUntilFilled(HWND dialog, DWORD timeoutMilliseconds) {
    const ULONGLONG end = GetTickCount64() + timeoutMilliseconds;
    LRESULT lastCount = -1;
    int steady = 0;
    for (;;) {
        HWND list = FileList(dialog);
        const bool there = FileNameField(dialog) != nullptr && !FilterEntries(dialog).empty() && list != nullptr;
        const LRESULT count = list ? SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) : -1;
        steady = there && count == lastCount ? steady + 1 : 0;
        lastCount = count;
        if (steady >= 3) {
            return true;
        }
        if (GetTickCount64() >= end) {
            return false;
        }
        Sleep(20);
    }
}

FileDialogDriver::FileDialogDriver(std::function<void(HWND, DialogSeen&)> act, DWORD timeoutMilliseconds) {
    const DWORD threadId = GetCurrentThreadId();
    thread_ = std::thread([this, threadId, timeoutMilliseconds, act = std::move(act)] {
        HWND dialog = WaitForDialogOfThread(threadId, timeoutMilliseconds);
        if (!dialog) {
            return;
        }
        // The result is ignored: after 5 seconds the driver records and acts on whatever is there.
        WaitUntilFilled(dialog, 5000);
        seen_.found = true;
        seen_.dialog = dialog;
        // Owner, name and filters are read before the action, which may destroy the dialog.
        seen_.owner = GetWindow(dialog, GW_OWNER);
        seen_.ownerEnabled = seen_.owner && IsWindowEnabled(seen_.owner);
        seen_.fileName = DialogFileName(dialog);
        seen_.filters = FilterEntries(dialog);
        act(dialog, seen_);
        seen_.stillOpenAfterAction = !WaitUntilGone(dialog, 5000);
        if (seen_.stillOpenAfterAction) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            WaitUntilGone(dialog, 5000);
        }
    });
}

// Destroying a thread that is still joinable would call std::terminate. The join also keeps seen_
// alive for as long as the watcher writes to it.
FileDialogDriver::~FileDialogDriver() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Can be called again: later calls skip the join. The reference is good only as long as the driver
// lives.
const DialogSeen& FileDialogDriver::Finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
    return seen_;
}

std::function<void(HWND, DialogSeen&)> ChooseFile(std::wstring path) {
    // The path is held by value, because the action runs later and on another thread.
    return [path = std::move(path)](HWND dialog, DialogSeen&) {
        TypeFileName(dialog, path);
        PressDialogButton(dialog, IDOK);
    };
}

std::function<void(HWND, DialogSeen&)> PressCancel() {
    return [](HWND dialog, DialogSeen&) { PressDialogButton(dialog, IDCANCEL); };
}

std::function<void(HWND, DialogSeen&)> CloseDialog() {
    return [](HWND dialog, DialogSeen&) { PostMessageW(dialog, WM_CLOSE, 0, 0); };
}

} // namespace velmorant::testing
