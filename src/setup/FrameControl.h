#pragma once
// A frame of the setup window: a captioned, etched box on the button-face colour that holds other
// controls. It is a control parent, so Tab walks into it, and it hands the notifications of its
// controls (commands, notifications, scrolling, colour requests) on to the window it stands in, so
// the form handles its controls as if they were its own.

#include "platform/Window.h"

#include <string>

namespace velmorant {

class FrameControl final : public PaintedWindow {
public:
    [[nodiscard]] bool Create(HWND parent, int id, const std::wstring& caption, const RECT& place);
    static constexpr const wchar_t* kClassName = L"Velmorant.Frame";

    void Paint(HDC dc) override;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HFONT font_ = nullptr; // owned by the form
};

} // namespace velmorant
