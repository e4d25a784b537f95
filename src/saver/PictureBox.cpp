#include "saver/PictureBox.h"

#include "platform/Handles.h"

#include <utility>

namespace velmorant {

namespace {
constexpr const wchar_t* kClassName = L"Velmorant.PictureBox";

// Fills `area` black but for `covered` (nothing left out when it is empty): the bands above and
// below it, and beside it.
void FillAround(HDC dc, const RECT& area, const RECT& covered) {
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT inside{};
    if (!IntersectRect(&inside, &area, &covered)) {
        FillRect(dc, &area, black);
        return;
    }
    const RECT bands[] = {{area.left, area.top, area.right, inside.top},
                          {area.left, inside.bottom, area.right, area.bottom},
                          {area.left, inside.top, inside.left, inside.bottom},
                          {inside.right, inside.top, area.right, inside.bottom}};
    for (const RECT& band : bands) {
        if (!IsRectEmpty(&band)) {
            FillRect(dc, &band, black);
        }
    }
}
} // namespace

bool PictureBox::Create(HWND parent, int id) {
    if (!RegisterWindowClass(kClassName, 0, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), nullptr, nullptr,
                             nullptr)) {
        return false;
    }
    // Starts hidden and 0 by 0, since the size comes with a picture. For a child window the menu
    // argument carries the control's id.
    return CreateBound(0, kClassName, L"", WS_CHILD | WS_DISABLED | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

void PictureBox::OnPictureChanged() {
    SetWindowPos(hwnd(), nullptr, 0, 0, picture_.NaturalWidth(), picture_.NaturalHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PictureBox::Move(int left, int top) {
    if (hwnd()) {
        SetWindowPos(hwnd(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

bool PictureBox::ShownAt(const RECT& place) const {
    RECT now{};
    if (!Visible() || !GetWindowRect(hwnd(), &now)) {
        return false;
    }
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd()), reinterpret_cast<POINT*>(&now), 2);
    return EqualRect(&now, &place) != FALSE;
}

Picture PictureBox::ShowPicture(Picture picture, int left, int top) {
    Picture previous = std::exchange(picture_, std::move(picture));
    if (hwnd()) {
        const RECT place{left, top, left + picture_.NaturalWidth(), top + picture_.NaturalHeight()};
        // A picture of the size and place of the one up (photographs of one camera) has its pixels
        // drawn over the old ones at once, where the box shows, with no round of painting; any
        // other is one move of the box, after which the box paints itself anew (no old bits are
        // kept) and whatever it covered before and no longer does is repainted by its parent.
        if (ShownAt(place) && DrawNow()) {
            return previous;
        }
        SetWindowPos(hwnd(), nullptr, left, top, picture_.NaturalWidth(), picture_.NaturalHeight(),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOCOPYBITS);
        InvalidateRect(hwnd(), nullptr, FALSE);
    }
    return previous;
}

bool PictureBox::DrawNow() {
    const WindowDc dc(hwnd());
    if (!dc.get()) {
        return false;
    }
    Paint(dc.get());
    return true;
}

void PictureBox::SetVisible(bool visible) {
    if (hwnd()) {
        ShowWindow(hwnd(), visible ? SW_SHOWNA : SW_HIDE);
    }
}

bool PictureBox::Visible() const {
    // Reads the box's own style bit, so a hidden parent makes no difference.
    return hwnd() && (GetWindowLongW(hwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
}

void PictureBox::Paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd(), &client);
    // Pixels are drawn opaque over the part they hold, at their natural place (a metafile's too,
    // played on black when it was loaded): only what they leave is filled black.
    const RECT covered = picture_.Bitmap() ? picture_.Part() : RECT{};
    FillAround(dc, client, covered);
    picture_.Draw(dc, RECT{0, 0, picture_.NaturalWidth(), picture_.NaturalHeight()});
}

} // namespace velmorant
