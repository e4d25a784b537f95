#pragma once
// Base class of every window of the program. The static thunk binds the C++ object to its HWND at
// WM_NCCREATE (through lpCreateParams) and lets go at WM_NCDESTROY; in between, messages reach
// HandleMessage. The thunk is the edge where an unhandled error stops: it is reported there and
// never thrown into the system's code. A window that draws everything it shows says so once
// (PaintsItself), and its paint messages all end in Paint(HDC).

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
    enum class Painting {
        System,       // the default handling paints (the class's background brush)
        Direct,       // WM_PAINT draws through BeginPaint
        BackBuffered, // WM_PAINT draws off screen and copies the dirty part in one go
    };
    // From now on Paint draws everything the window shows: WM_PAINT paints it as `how` says,
    // WM_PRINTCLIENT into the DC it brings, and there is no separate erase, so nothing flickers.
    void PaintsItself(Painting how) { painting_ = how; }
    virtual void Paint(HDC) {}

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
    // The paint messages of a window that paints itself; false for every other message.
    bool PaintMessage(UINT message, WPARAM wParam);
    void PaintBackBuffered();

    HWND hwnd_ = nullptr;
    Painting painting_ = Painting::System;
};

// A child control that draws everything it shows straight into its window.
class PaintedWindow : public Window {
protected:
    PaintedWindow() { PaintsItself(Painting::Direct); }
};

HINSTANCE ModuleInstance();

} // namespace velmorant
