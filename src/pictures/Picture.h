#pragma once
// A loaded picture: its natural size in pixels, and its pixels (a 32-bit DIB, which may hold only
// the part of the picture that can show, or the whole picture at another scale). Metafiles too
// are pixels by the time they are pictures: drawing one only ever copies pixels.

#include "platform/Handles.h"

#include <windows.h>

namespace velmorant {

class Picture {
public:
    Picture() = default;
    Picture(Picture&&) noexcept = default;
    Picture& operator=(Picture&&) noexcept = default;

    // Pixels covering `part` of a picture whose natural size is width x height, at any scale.
    static Picture FromBitmap(UniqueBitmap bitmap, int width, int height, RECT part);

    // The pixels alone, as a picture whose natural size is theirs (a picture loaded scaled
    // becomes a picture of the scaled size).
    Picture AtPixelSize() &&;

    bool IsEmpty() const { return !bitmap_; }
    // The size of the pixels held, which may be only a part of the picture, at another scale.
    int BitmapWidth() const { return bitmapWidth_; }
    int BitmapHeight() const { return bitmapHeight_; }
    // The size the picture has as a whole, unscaled.
    int NaturalWidth() const { return naturalWidth_; }
    int NaturalHeight() const { return naturalHeight_; }
    HBITMAP Bitmap() const { return bitmap_.get(); }
    // The part of the natural picture that the pixels hold.
    const RECT& Part() const { return part_; }

    // Draws the whole picture scaled onto `dest`, opaque (transparent parts were composited on
    // their background when loaded).
    void Draw(HDC dc, const RECT& dest) const;

private:
    UniqueBitmap bitmap_;
    int naturalWidth_ = 0;
    int naturalHeight_ = 0;
    RECT part_{};
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
};

} // namespace velmorant
