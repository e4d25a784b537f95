#pragma once
// A black cover over a monitor beside the primary one while the saver runs: borderless, above
// everything, no task-bar button, no cursor, never taking the focus. It is owned by the saver
// window, so it goes when that window goes. A key press over it reaches the saver window as if it
// had been made there; a mouse movement over it is judged by the cover rule in screen pixels and,
// when it counts, ends the saver through the saver's own end routine.

#include "platform/Window.h"
#include "saver/CoverLayout.h"
#include "saver/MouseMoveRule.h"

#include <functional>

namespace velmorant {

class CoverWindow final : public Window {
public:
    explicit CoverWindow(std::function<void()> endSaver);

    // Creates the cover over rect, owned by the saver window, and shows it without activating it.
    [[nodiscard]] bool Create(HWND saverWindow, const ScreenRect& rect);

    const ScreenRect& Rect() const { return rect_; }
    const CoverMouseRule& MouseRule() const { return mouse_; }

    static constexpr const wchar_t* kClassName = L"Velmorant.Cover";

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Cover_MouseMove(float screenX, float screenY);

    std::function<void()> endSaver_;
    HWND saverWindow_ = nullptr;
    ScreenRect rect_;
    CoverMouseRule mouse_;
};

} // namespace velmorant
