/*
 * Ties a C++ object to a Win32 window and routes the window's messages to it. CreateBound passes
 * the object to CreateWindowExW, Thunk stores it in the window's user data at WM_NCCREATE, and
 * later messages find it there. Thunk offers a message to PaintMessage first and gives
 * HandleMessage what that declines. The tie can end from either side: the destructor cuts it
 * before destroying the window, and WM_NCDESTROY cuts it when the window goes first.
 */
#include "platform/Window.h"

#include "platform/ErrorReport.h"
#include "platform/Failure.h"
#include "platform/Handles.h"

namespace velmorant {

HINSTANCE ModuleInstance() {
    return GetModuleHandleW(nullptr);
}

Window::~Window() {
    if (hwnd_) {
        // The object goes first: unbind so that no message reaches a half-destroyed object.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        // With the user data cleared, the messages that DestroyWindow sends go to DefWindowProcW,
        // so OnDestroyed is not called on this path.
        HWND h = hwnd_;
        hwnd_ = nullptr;
        DestroyWindow(h);
    }
}

bool Window::RegisterWindowClass(const wchar_t* className, UINT style, HBRUSH background, HICON icon, HICON smallIcon,
                                 HCURSOR cursor) {
    WNDCLASSEXW existing{sizeof(existing)};
    // A name that is already registered counts as success and keeps its first style, icons, cursor
    // and brush; the arguments of this call are then ignored.
    if (GetClassInfoExW(ModuleInstance(), className, &existing)) {
        return true;
    }
    WNDCLASSEXW wc{sizeof(wc)};
    wc.style = style;
    wc.lpfnWndProc = &Window::Thunk;
    wc.hInstance = ModuleInstance();
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    return RegisterClassExW(&wc) != 0;
}

bool Window::CreateBound(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menuOrId) {
    HWND h = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId, ModuleInstance(),
                             this);
    // Thunk sets hwnd_ while CreateWindowExW is still running. A class with some other window
    // procedure would leave it unset, and the comparison then reports failure.
    return h != nullptr && h == hwnd_;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(message, wParam, lParam);
}

LRESULT Window::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool Window::PaintMessage(UINT message, WPARAM wParam) {
    if (painting_ == Painting::System) {
        return false;
    }
    switch (message) {
    case WM_PAINT:
        if (painting_ == Painting::BackBuffered) {
            PaintBackBuffered();
        } else {
            PaintDc dc(hwnd_);
            Paint(dc.get());
        }
        return true;
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return true;
    case WM_ERASEBKGND:
        return true; // Paint covers everything
    default:
        return false;
    }
}

void Window::PaintBackBuffered() {
    PaintDc paint(hwnd_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    UniqueMemoryDc memory(CreateCompatibleDC(paint.get()));
    UniqueBitmap buffer(CreateCompatibleBitmap(paint.get(), client.right, client.bottom));
    // Without an off-screen buffer the window is still painted, straight into its own DC.
    if (!memory || !buffer) {
        Paint(paint.get());
        return;
    }
    // Declared after the DC and the bitmap, so it is destroyed before them; GDI does not delete a
    // bitmap that is still selected into a DC.
    SelectedObject selected(memory.get(), buffer.get());
    Paint(memory.get());
    const RECT& dirty = paint.dirty();
    BitBlt(paint.get(), dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, memory.get(),
           dirty.left, dirty.top, SRCCOPY);
}

LRESULT CALLBACK Window::Thunk(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    Window* self = nullptr;
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        self = static_cast<Window*>(cs->lpCreateParams);
        if (self) {
            self->hwnd_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no object is
    // stored yet.
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    LRESULT result = 0;
    ReportErrorsOf([&] {
        // WM_ERASEBKGND answers 1 (erased), the other paint messages 0.
        if (self->PaintMessage(message, wParam)) {
            result = message == WM_ERASEBKGND ? 1 : 0;
        } else {
            result = self->HandleMessage(message, wParam, lParam);
        }
    });

    // Runs after the handler, which still needs hwnd_. Nothing touches self once OnDestroyed has
    // been called.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        self->OnDestroyed();
    }
    return result;
}

} // namespace velmorant
