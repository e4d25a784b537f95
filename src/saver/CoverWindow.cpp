#include "saver/CoverWindow.h"

#include <windowsx.h>

#include <utility>

namespace velmorant {

namespace {
constexpr DWORD kStyle = WS_POPUP;
// No task-bar button, above every other window, and a click leaves the focus with the saver window.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
} // namespace

CoverWindow::CoverWindow(std::function<void(float, float)> mouseMoved) : mouseMoved_(std::move(mouseMoved)) {}

bool CoverWindow::Create(HWND saverWindow, const ScreenRect& rect) {
    // No class cursor: the cover shows none, whatever the cursor display counter says.
    if (!RegisterWindowClass(kClassName, 0, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), nullptr, nullptr,
                             nullptr)) {
        return false;
    }
    saverWindow_ = saverWindow;
    rect_ = rect;
    if (!CreateBound(kExStyle, kClassName, L"", kStyle, rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, saverWindow, nullptr)) {
        return false;
    }
    ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd());
    return true;
}

LRESULT CoverWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The same key handler as over the saver window.
        SendMessageW(saverWindow_, message, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd(), &at);
        mouseMoved_(static_cast<float>(at.x), static_cast<float>(at.y));
        return 0;
    }
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) {
            return 0;
        }
        return DefaultHandling(message, wParam, lParam);
    case WM_CLOSE:
        // Closed from outside: the saver ends as it does when its own window is closed.
        SendMessageW(saverWindow_, WM_CLOSE, 0, 0);
        return 0;
    default:
        return DefaultHandling(message, wParam, lParam);
    }
}

} // namespace velmorant
