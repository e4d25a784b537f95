#include "platform/StretchedPicture.h"

#include "platform/PictureLoader.h"

#include <cstdlib>

namespace velmorant {

Expected<Picture> LoadStretchedPicture(const std::wstring& path, SIZE size, int dpi) {
    PictureLoadOptions options;
    options.dpi = dpi;
    if (size.cx > 0 && size.cy > 0) {
        options.scaledTo = size;
    }
    auto loaded = LoadPicture(path, options);
    if (!loaded || loaded->IsMetafile() || !options.scaledTo) {
        return loaded;
    }
    // The loader keeps the file's natural size with the scaled pixels; the preview wants a
    // picture that is its pixels, so that drawing it at the control's size copies them 1:1.
    UniqueBitmap pixels(static_cast<HBITMAP>(CopyImage(loaded->Bitmap(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    BITMAP info{};
    if (!pixels || !GetObjectW(pixels.get(), sizeof(info), &info) || info.bmWidth != size.cx ||
        std::abs(info.bmHeight) != size.cy) {
        return Failure{7, L"Out of memory"};
    }
    return Picture::FromBitmap(std::move(pixels), size.cx, size.cy, RECT{0, 0, size.cx, size.cy});
}

} // namespace velmorant
