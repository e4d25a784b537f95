#pragma once
// An image control of the setup window: a child window that holds one picture and draws it
// stretched over its whole client area, width and height independently; empty, it shows the
// button-face colour it stands on. It takes no focus and no input.

#include "platform/Picture.h"
#include "platform/Window.h"

namespace velmorant {

class ImageControl final : public PaintedWindow {
public:
    // bordered: a thin fixed border around the picture.
    [[nodiscard]] bool Create(HWND parent, int id, const RECT& place, bool bordered, bool visible);
    static constexpr const wchar_t* kClassName = L"Velmorant.Image";

    void SetPicture(Picture picture);
    void ClearPicture() { SetPicture(Picture{}); }
    const Picture& CurrentPicture() const { return picture_; }

    void Paint(HDC dc) const override;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Picture picture_;
};

} // namespace velmorant
