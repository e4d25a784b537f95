#pragma once
// A loaded picture: its natural size in pixels, and either pixels (a 32-bit premultiplied DIB,
// which may hold only the part of the picture that can show) or a metafile that plays at any size.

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
    static Picture FromMetafile(UniqueEnhMetaFile metafile, int width, int height);

    // The pixels alone, as a picture whose natural size is theirs (a picture loaded scaled
    // becomes a picture of the scaled size). A metafile stays as it is.
    Picture AtPixelSize() &&;

    bool IsEmpty() const { return !bitmap_ && !metafile_; }
    int PixelsWide() const { return pixelsWide_; }
    int PixelsHigh() const { return pixelsHigh_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsMetafile() const { return metafile_ != nullptr; }
    HBITMAP Bitmap() const { return bitmap_.get(); }
    // The part of the natural picture that the pixels hold.
    const RECT& Part() const { return part_; }

    // Draws the whole picture scaled onto `dest`; transparent parts show what `dest` had under
    // them only for metafiles, pixels are drawn opaque (composited on black when loaded).
    void Draw(HDC dc, const RECT& dest) const;

private:
    UniqueBitmap bitmap_;
    UniqueEnhMetaFile metafile_;
    int width_ = 0;
    int height_ = 0;
    RECT part_{};
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
};

} // namespace velmorant
