#pragma once
// The colour space a raster frame's values are in, as its file says (the profile the decoder gives,
// else the one read from the file's bytes, else EXIF's Adobe RGB; for a container the loader does
// not read, what its decoder gives as colour contexts), and the conversion of its
// pixels into the display's colours that follows from it.

#include "pictures/colour/ColourTransform.h"
#include "pictures/colour/DisplayTarget.h"
#include "pictures/formats/ByteSource.h"
#include "pictures/formats/PictureHeader.h"

#include <wincodec.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>

namespace velmorant {

inline bool IsOneOf(const WICPixelFormatGUID& format, std::initializer_list<const GUID*> formats) {
    return std::any_of(formats.begin(), formats.end(), [&](const GUID* f) { return format == *f; });
}

// The conversion of the frame's values into the display's colours (null: an sRGB display), from
// the space its file names; a file that names none, or one that does not read or does not fit the
// frame's channels (an RGB profile on grey values, a grey one on colour), counts as sRGB. Nothing
// when no value would change (an sRGB display and a picture in sRGB or untagged), and nothing for
// CMYK frames.
std::optional<ColourTransform> ColourOf(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                        const std::optional<WICPixelFormatGUID>& framePixels, ByteSource& file,
                                        const PictureHeader& header,
                                        const std::shared_ptr<const DisplayTarget>& display);

} // namespace velmorant
