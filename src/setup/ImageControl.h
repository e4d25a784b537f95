#pragma once
// An image control of the setup window: a child window that holds one picture and draws it
// stretched over its whole client area, width and height independently; empty, it shows the
// button-face colour it stands on. It takes no focus and no input.

#include "pictures/PictureControl.h"

namespace velmorant {

class ImageControl final : public PictureControl {
public:
    // bordered: a thin fixed border around the picture.
    [[nodiscard]] bool Create(HWND parent, int id, const RECT& place, bool bordered, bool visible);
    static constexpr const wchar_t* kClassName = L"Velmorant.Image";

    void Paint(HDC dc) override;
};

} // namespace velmorant
