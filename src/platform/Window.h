#pragma once
// Base class of every window of the program. The static thunk binds the C++ object to its HWND at
// WM_NCCREATE (through lpCreateParams) and lets go at WM_NCDESTROY; in between, messages reach
// HandleMessage. The thunk is the edge where an unhandled error stops: it is reported there and
// never thrown into the system's code.

#include <windows.h>

namespace velmorant {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND hwnd() const { return hwnd_; }
    bool IsLoaded() const { return hwnd_ != nullptr; }

protected:
    // Registers the class once per process, with this base's thunk as its window procedure.
    static bool RegisterWindowClass(const wchar_t* className, UINT style, HBRUSH background, HICON icon,
                                    HICON smallIcon, HCURSOR cursor);
    // Creates the window bound to this object; false when the system refused.
    [[nodiscard]] bool CreateBound(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x,
                                   int y, int width, int height, HWND parent, HMENU menuOrId);

    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after the window is gone (WM_NCDESTROY), once hwnd() is null again.
    virtual void OnDestroyed() {}

private:
    static LRESULT CALLBACK Thunk(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    HWND hwnd_ = nullptr;
};

// A window that draws everything it shows in Paint(HDC): WM_PAINT paints through BeginPaint,
// WM_PRINTCLIENT into the DC it brings, and there is no separate erase, so nothing flickers.
// Subclasses hand the messages they do not handle on to PaintedWindow::HandleMessage.
class PaintedWindow : public Window {
public:
    virtual void Paint(HDC dc) const = 0;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

HINSTANCE ModuleInstance();

} // namespace velmorant
