#include "saver/CoverWindow.h"

#include "saver/SaverMessages.h"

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
    if (!CreateBound(kExStyle, kClassName, L"", kStyle, rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, saverWindow, nullptr)) {
        return false;
    }
    ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd());
    return true;
}

LRESULT CoverWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (SaverMessageOf(message, wParam)) {
    case SaverMessage::Key:
    case SaverMessage::Close:
        // Handled by the saver window as if made there.
        SendMessageW(saverWindow_, message, wParam, lParam);
        return 0;
    case SaverMessage::ScreenSave:
        return 0;
    case SaverMessage::Other:
        break;
    }
    switch (message) {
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
    default:
        return DefaultHandling(message, wParam, lParam);
    }
}

} // namespace velmorant
