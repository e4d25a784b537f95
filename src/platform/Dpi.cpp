/*
 * Finds pixel densities and density-dependent sizes by trying the per-density system functions
 * first and stepping down to older ones where these are missing or fail. The newer functions are
 * looked up by name at run time, so the program still starts on a system without them.
 * DpiForWindow and DpiForPoint both end in SystemDpi, which in turn ends at 96, so a caller gets a
 * positive number to divide by or scale with.
 */
#include "platform/Dpi.h"

#include "platform/Handles.h"
#include "platform/Twips.h"

namespace velmorant {

namespace {
// GetModuleHandleW takes no reference, so there is nothing to free, but it finds only a module
// that is already loaded. Null means that the module or the function is absent, and callers must
// test for it.
template <class F> F Lookup(const wchar_t* module, const char* name) {
    HMODULE m = GetModuleHandleW(module);
    return m ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using SpiForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
} // namespace

int SystemDpi() {
    if (auto f = Lookup<GetDpiForSystemFn>(L"user32.dll", "GetDpiForSystem")) {
        return static_cast<int>(f());
    }
    const WindowDc screen(nullptr);
    const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}

int DpiForWindow(HWND hwnd) {
    if (auto f = Lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow")) {
        // Zero is the function's answer for an invalid window, which then gets the system's
        // density.
        if (const UINT dpi = f(hwnd)) {
            return static_cast<int>(dpi);
        }
    }
    return SystemDpi();
}

int DpiForPoint(POINT screenPoint) {
    // Loaded for this call only and freed on return, so the function pointer taken from it must
    // not be kept.
    const UniqueModule shcore(LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    int dpi = 0;
    if (shcore) {
        auto f = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore.get(), "GetDpiForMonitor")));
        UINT x = 0, y = 0;
        // A point outside every monitor is answered for the primary one.
        if (f && SUCCEEDED(f(MonitorFromPoint(screenPoint, MONITOR_DEFAULTTOPRIMARY), 0, &x, &y)) && y > 0) {
            dpi = static_cast<int>(y);
        }
    }
    return dpi > 0 ? dpi : SystemDpi();
}

RECT WindowRectForClient(RECT client, DWORD style, DWORD exStyle, int dpi) {
    RECT r = client;
    if (auto f = Lookup<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi")) {
        if (f(&r, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
            return r;
        }
        // The failed call may have changed the rectangle, so the older function starts again from
        // the client area.
        r = client;
    }
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return r;
}

LOGFONTW DefaultDialogFont(int dpi) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    if (auto f = Lookup<SpiForDpiFn>(L"user32.dll", "SystemParametersInfoForDpi")) {
        if (f(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0, static_cast<UINT>(dpi))) {
            return ncm.lfMessageFont;
        }
    }
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
        LOGFONTW lf = ncm.lfMessageFont;
        // Reported at the system density; rescale for the window's.
        lf.lfHeight = MulDiv(lf.lfHeight, dpi, SystemDpi());
        return lf;
    }
    LOGFONTW lf{};
    // A negative height asks for the size of the characters themselves and not of the whole line
    // cell.
    lf.lfHeight = -PointsToPixels(9, dpi);
    lf.lfWeight = FW_NORMAL;
    lstrcpynW(lf.lfFaceName, L"Segoe UI", LF_FACESIZE);
    return lf;
}

} // namespace velmorant
