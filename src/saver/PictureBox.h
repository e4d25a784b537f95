#pragma once
// A child window that shows one picture at its natural size on black and sizes itself to it. It
// takes no input: it is disabled and transparent to the mouse, so keys and mouse movement reach
// its parent exactly as anywhere else.

#include "pictures/PictureControl.h"

namespace velmorant {

class PictureBox final : public PictureControl {
public:
    [[nodiscard]] bool Create(HWND parent, int id);

    int Width() const { return picture_.NaturalWidth(); }
    int Height() const { return picture_.NaturalHeight(); }
    void Move(int left, int top);
    void SetVisible(bool visible);
    // Takes `picture`, and sizes, places and shows itself at (left, top) in one move of the
    // window, where setting the picture, moving and showing would each be one (none when it is
    // shown at that very place and size already: then the pixels are drawn at once); gives back
    // the picture it had, for the caller to let go when it has time.
    [[nodiscard]] Picture ShowPicture(Picture picture, int left, int top);
    bool Visible() const;

    void Paint(HDC dc) override;

protected:
    void OnPictureChanged() override;

private:
    // Shown, at this place in its parent.
    bool ShownAt(const RECT& place) const;
    // Draws the picture where the box shows, now; false when no drawing surface could be had.
    bool DrawNow();
};

} // namespace velmorant
