// bare_window: the yardstick of start_bench. Built like velmorant.scr (same toolchain, static, the
// same manifest and resources) but with nothing of the program in it: "/c" opens a captioned
// window of the setup dialog's size and place, "/s" a black borderless window over the screen.
// Either goes on WM_CLOSE.

#include "setup/SetupLayout.h"

#include <windows.h>

#include <cwchar>

namespace {
LRESULT CALLBACK BareProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

int Px(int twips, int dpi) {
    return MulDiv(twips, dpi, 1440);
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    const bool saver = std::wcsstr(commandLine, L"/s") != nullptr;
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = saver ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)) : GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"Velmorant.Bare";
    RegisterClassExW(&wc);

    HWND hwnd = nullptr;
    if (saver) {
        hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName, L"Velmorant bare saver",
                               WS_POPUP | WS_CLIPCHILDREN, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    } else {
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        const DWORD style = WS_CAPTION | WS_SYSMENU | WS_BORDER;
        RECT r{0, 0, Px(velmorant::kSetupClientWidth, dpi), Px(velmorant::kSetupClientHeight, dpi)};
        AdjustWindowRectEx(&r, style, FALSE, 0);
        hwnd =
            CreateWindowExW(0, wc.lpszClassName, L"Velmorant bare setup", style,
                            Px(velmorant::kSetupClientLeft, dpi) + r.left, Px(velmorant::kSetupClientTop, dpi) + r.top,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    }
    if (!hwnd) {
        return 1;
    }
    ShowWindow(hwnd, saver ? SW_SHOWMAXIMIZED : SW_SHOW);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
