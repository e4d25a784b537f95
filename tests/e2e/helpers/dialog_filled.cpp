// A probe for the end-to-end tests: waits until the file-open dialog captioned "Open" is on the
// desktop with its name field, its list of file types and its file list, and the file list has
// held the same number of entries over three looks 50 ms apart; the shell fills that list after
// the dialog shows, so a still screen before then says nothing. The argument is the longest wait
// in milliseconds (default 10000). Exit code 0 once filled, 1 when no such dialog appeared, 2 when
// its list never came to rest.

#include <windows.h>
#include <commctrl.h>

#include <cwchar>

namespace {
constexpr int kFilterCombo = 0x470;   // cmb1, the file types
constexpr int kFileNameEdit = 0x480;  // edt1
constexpr int kFileNameCombo = 0x47C; // cmb13, holding the name's edit in newer dialogs

BOOL CALLBACK FindList(HWND window, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wcscmp(name, WC_LISTVIEWW) == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND FileList(HWND dialog) {
    HWND list = nullptr;
    EnumChildWindows(dialog, &FindList, reinterpret_cast<LPARAM>(&list));
    return list;
}

bool HasNameField(HWND dialog) {
    HWND edit = GetDlgItem(dialog, kFileNameEdit);
    return (edit && IsWindowVisible(edit)) || GetDlgItem(dialog, kFileNameCombo) != nullptr;
}

bool HasFileTypes(HWND dialog) {
    HWND combo = GetDlgItem(dialog, kFilterCombo);
    return combo && SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0;
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    const DWORD longest = arguments && *arguments ? static_cast<DWORD>(std::wcstoul(arguments, nullptr, 10)) : 10000;
    const ULONGLONG end = GetTickCount64() + longest;
    HWND dialog = nullptr;
    while (!(dialog = FindWindowW(L"#32770", L"Open"))) {
        if (GetTickCount64() >= end) {
            return 1;
        }
        Sleep(50);
    }
    LRESULT lastCount = -1;
    int steady = 0;
    while (GetTickCount64() < end) {
        HWND list = FileList(dialog);
        const bool there = IsWindowVisible(dialog) && HasNameField(dialog) && HasFileTypes(dialog) && list;
        const LRESULT count = list ? SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) : -1;
        steady = there && count == lastCount ? steady + 1 : 0;
        lastCount = count;
        if (steady >= 3) {
            return 0;
        }
        Sleep(50);
    }
    return 2;
}
