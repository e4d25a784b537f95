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
    // The size of the pixels held, which may be only a part of the picture, at another scale.
    int BitmapWidth() const { return bitmapWidth_; }
    int BitmapHeight() const { return bitmapHeight_; }
    // The size the picture has as a whole, unscaled.
    int NaturalWidth() const { return naturalWidth_; }
    int NaturalHeight() const { return naturalHeight_; }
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
    int naturalWidth_ = 0;
    int naturalHeight_ = 0;
    RECT part_{};
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
};

} // namespace velmorant
