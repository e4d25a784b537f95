#pragma once
// A black cover over a monitor beside the primary one while the saver runs: borderless, above
// everything, no task-bar button, no cursor, never taking the focus. It is owned by the saver
// window, so it goes when that window goes. A key press over it reaches the saver window as if it
// had been made there; a mouse movement over it goes to the saver in screen pixels, to be judged
// against the one pointer record of the whole desk.

#include "platform/Window.h"
#include "saver/CoverLayout.h"

#include <functional>

namespace velmorant {

class CoverWindow final : public Window {
public:
    // mouseMoved: where the pointer moved over the cover, in screen pixels.
    explicit CoverWindow(std::function<void(float screenX, float screenY)> mouseMoved);

    // Creates the cover over rect, owned by the saver window, and shows it without activating it.
    [[nodiscard]] bool Create(HWND saverWindow, const ScreenRect& rect);

    static constexpr const wchar_t* kClassName = L"Velmorant.Cover";

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::function<void(float, float)> mouseMoved_;
    HWND saverWindow_ = nullptr;
};

} // namespace velmorant
