// bare_window: the yardstick of start_bench. Built like velmorant.scr (same toolchain, static, the
// same manifest and resources) but with nothing of the program in it: "/c" opens a captioned
// window of the setup dialog's size and place, "/s" a black borderless window over the screen.
// Either goes on WM_CLOSE.

#include "BareWindow.h"

#include <windows.h>

#include <cwchar>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    using namespace velmorant::bench;
    const bool saver = std::wcsstr(commandLine, L"/s") != nullptr;
    constexpr const wchar_t* kClass = L"Velmorant.Bare";
    RegisterBareClass(instance, kClass,
                      saver ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)) : GetSysColorBrush(COLOR_BTNFACE));
    HWND hwnd = saver ? CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, L"Velmorant bare saver",
                                        WS_POPUP | WS_CLIPCHILDREN, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                        GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr)
                      : CreateSetupSizedWindow(instance, kClass, L"Velmorant bare setup",
                                               WS_CAPTION | WS_SYSMENU | WS_BORDER, ScreenDpi());
    if (!hwnd) {
        return 1;
    }
    ShowWindow(hwnd, saver ? SW_SHOWMAXIMIZED : SW_SHOW);
    UpdateWindow(hwnd);
    return RunMessages();
}
