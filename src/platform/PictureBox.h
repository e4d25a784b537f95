#pragma once
// A child window that shows one picture at its natural size on black and sizes itself to it. It
// takes no input: it is disabled and transparent to the mouse, so keys and mouse movement reach
// its parent exactly as anywhere else.

#include "platform/Picture.h"
#include "platform/Window.h"

namespace velmorant {

class PictureBox final : public PaintedWindow {
public:
    [[nodiscard]] bool Create(HWND parent, int id);

    void SetPicture(Picture picture);
    void ClearPicture() { SetPicture(Picture{}); }
    const Picture& CurrentPicture() const { return picture_; }

    int Width() const { return picture_.Width(); }
    int Height() const { return picture_.Height(); }
    void Move(int left, int top);
    void SetVisible(bool visible);
    bool Visible() const;

    void Paint(HDC dc) const override;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Picture picture_;
};

} // namespace velmorant
