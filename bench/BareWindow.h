#pragma once
// What the yardsticks of start_bench share: a window class whose window ends the process when it is
// closed, the setup dialog's captioned window at its size and place, and the message loop.

#include "setup/SetupLayout.h"

#include <windows.h>

namespace velmorant::bench {

inline LRESULT CALLBACK BareProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline void RegisterBareClass(HINSTANCE instance, const wchar_t* className, HBRUSH background) {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
}

inline int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

inline int TwipsToPx(int twips, int dpi) {
    return MulDiv(twips, dpi, 1440);
}

// A captioned window whose client area has the setup dialog's size and place at `dpi`.
inline HWND CreateSetupSizedWindow(HINSTANCE instance, const wchar_t* className, const wchar_t* title, DWORD style,
                                   int dpi) {
    RECT r{0, 0, TwipsToPx(kSetupClientWidth, dpi), TwipsToPx(kSetupClientHeight, dpi)};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return CreateWindowExW(0, className, title, style, TwipsToPx(kSetupClientLeft, dpi) + r.left,
                           TwipsToPx(kSetupClientTop, dpi) + r.top, r.right - r.left, r.bottom - r.top, nullptr,
                           nullptr, instance, nullptr);
}

inline int RunMessages() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

} // namespace velmorant::bench
