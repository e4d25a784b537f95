// A second program for the end-to-end tests: it opens a captioned window of its own and brings it
// to the foreground with a plain SetForegroundWindow, as a reminder or a chat window does, then
// keeps it there for the number of milliseconds given (default 5000). Exit code 0 once its window
// was the foreground window, 1 if it never was.

#include <windows.h>

#include <cwchar>

namespace {
LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    const DWORD keepFor = arguments && *arguments ? static_cast<DWORD>(std::wcstoul(arguments, nullptr, 10)) : 5000;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Procedure;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"Velmorant.Test.Reminder";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Velmorant reminder", WS_OVERLAPPEDWINDOW, 100, 100, 320, 200,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) {
        return 2;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    bool wasForeground = false;
    const ULONGLONG end = GetTickCount64() + keepFor;
    MSG msg;
    while (GetTickCount64() < end) {
        wasForeground = wasForeground || GetForegroundWindow() == window;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    DestroyWindow(window);
    return wasForeground ? 0 : 1;
}
