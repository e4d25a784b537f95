#include "pictures/decoding/StretchedPicture.h"

#include "pictures/decoding/PictureLoader.h"

namespace velmorant {

PictureLoadOptions StretchedOptions(SIZE size, int dpi) {
    PictureLoadOptions options;
    options.dpi = dpi;
    if (size.cx > 0 && size.cy > 0) {
        options.scaledTo = size;
    }
    return options;
}

Expected<Picture> FinishStretched(Expected<Picture> loaded, const PictureLoadOptions& options) {
    if (!loaded || !options.scaledTo) {
        return loaded;
    }
    // The loader keeps the file's natural size with the scaled pixels; the preview wants a
    // picture that is its pixels, so that drawing it at the control's size copies them 1:1.
    const SIZE size = *options.scaledTo;
    if (loaded->BitmapWidth() != size.cx || loaded->BitmapHeight() != size.cy) {
        return Failure::Of(ErrorNumber::OutOfMemory);
    }
    return std::move(loaded).value().AtPixelSize();
}

Expected<Picture> LoadStretchedPicture(const std::wstring& path, SIZE size, int dpi) {
    const PictureLoadOptions options = StretchedOptions(size, dpi);
    return FinishStretched(LoadPicture(path, options), options);
}

} // namespace velmorant
