#pragma once
// The colour space a raster frame's values are in, as its file says (the profile the decoder gives,
// else the one read from the file's bytes, else EXIF's Adobe RGB), and the conversion of its
// pixels that follows from it.

#include "pictures/colour/ColourTransform.h"
#include "pictures/formats/ByteSource.h"
#include "pictures/formats/PictureHeader.h"

#include <wincodec.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace velmorant {

inline bool IsOneOf(const WICPixelFormatGUID& format, std::initializer_list<const GUID*> formats) {
    return std::any_of(formats.begin(), formats.end(), [&](const GUID* f) { return format == *f; });
}

// The conversion of the frame's values to sRGB, when its file says they are in another colour
// space; nothing for sRGB, for no profile and for one that does not read or does not fit the frame's
// channels (an RGB profile on a grey frame, any profile on CMYK).
std::optional<ColourTransform> ColourOf(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                        const std::optional<WICPixelFormatGUID>& framePixels, ByteSource& file,
                                        PictureFormat format);

} // namespace velmorant
