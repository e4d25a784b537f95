#include "pictures/Picture.h"

namespace velmorant {

Picture Picture::FromBitmap(UniqueBitmap bitmap, int width, int height, RECT part) {
    Picture p;
    p.bitmap_ = std::move(bitmap);
    p.naturalWidth_ = width;
    p.naturalHeight_ = height;
    p.part_ = part;
    BITMAP info{};
    // If this query fails the pixel sizes stay 0, and Draw then paints nothing.
    if (p.bitmap_ && GetObjectW(p.bitmap_.get(), sizeof(info), &info)) {
        p.bitmapWidth_ = info.bmWidth;
        p.bitmapHeight_ = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    }
    return p;
}

Picture Picture::AtPixelSize() && {
    if (!bitmap_) {
        return std::move(*this);
    }
    const int w = bitmapWidth_;
    const int h = bitmapHeight_;
    return FromBitmap(std::move(bitmap_), w, h, RECT{0, 0, w, h});
}

void Picture::Draw(HDC dc, const RECT& dest) const {
    if (!bitmap_ || naturalWidth_ <= 0 || naturalHeight_ <= 0) {
        return;
    }
    const int destW = dest.right - dest.left;
    const int destH = dest.bottom - dest.top;
    // Where the held part lands inside dest.
    const int x0 = dest.left + MulDiv(part_.left, destW, naturalWidth_);
    const int y0 = dest.top + MulDiv(part_.top, destH, naturalHeight_);
    const int x1 = dest.left + MulDiv(part_.right, destW, naturalWidth_);
    const int y1 = dest.top + MulDiv(part_.bottom, destH, naturalHeight_);
    // The pixels may hold the part at another scale than the natural one (a picture loaded
    // scaled to a size): the whole bitmap is the source, whatever its size.
    const int partW = bitmapWidth_;
    const int partH = bitmapHeight_;
    if (partW <= 0 || partH <= 0) {
        return;
    }

    UniqueMemoryDc source(CreateCompatibleDC(dc));
    if (!source) {
        return;
    }
    SelectedObject selected(source.get(), bitmap_.get());
    if (x1 - x0 == partW && y1 - y0 == partH) {
        BitBlt(dc, x0, y0, partW, partH, source.get(), 0, 0, SRCCOPY);
        return;
    }
    const int previousMode = SetStretchBltMode(dc, HALFTONE);
    POINT previousOrigin{};
    SetBrushOrgEx(dc, 0, 0, &previousOrigin);
    StretchBlt(dc, x0, y0, x1 - x0, y1 - y0, source.get(), 0, 0, partW, partH, SRCCOPY);
    SetBrushOrgEx(dc, previousOrigin.x, previousOrigin.y, nullptr);
    SetStretchBltMode(dc, previousMode);
}

} // namespace velmorant
