#pragma once
// A child window that holds one picture and takes no mouse input: hit tests fall through to the
// window beneath, so mouse movement over it reaches its parent as anywhere else. Subclasses
// decide how the picture is drawn and what a new picture does to their size.

#include "pictures/Picture.h"
#include "platform/Window.h"

namespace velmorant {

class PictureControl : public PaintedWindow {
public:
    void SetPicture(Picture picture);
    void ClearPicture() { SetPicture(Picture{}); }
    const Picture& CurrentPicture() const { return picture_; }

protected:
    // Called with the new picture in place, before the control is redrawn.
    virtual void OnPictureChanged() {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    Picture picture_;
};

} // namespace velmorant
