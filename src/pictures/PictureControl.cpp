/*
 * Stores a picture and, once the window exists, runs the subclass hook before requesting a repaint
 * without erasing; hit tests pass through the control.
 */
#include "pictures/PictureControl.h"

namespace velmorant {

void PictureControl::SetPicture(Picture picture) {
    picture_ = std::move(picture);
    if (hwnd()) {
        OnPictureChanged();
        InvalidateRect(hwnd(), nullptr, FALSE);
    }
}

LRESULT PictureControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCHITTEST) {
        return HTTRANSPARENT;
    }
    return PaintedWindow::HandleMessage(message, wParam, lParam);
}

} // namespace velmorant
