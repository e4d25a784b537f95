#pragma once
// Raster pictures (BMP, GIF, ICO, JPEG, PNG, TIFF, and any container an installed WIC codec
// decodes) decoded through WIC, from a stream whose header has been checked where the loader
// reads it: the frame that stands for the file, judged by its size against the caps before a
// pixel is copied, turned upright as its orientation tag (or its decoder's metadata) says,
// converted into the display's colours (DisplayTarget) from the colour space its file names
// (sRGB when it names none), and either scaled whole (the
// preview) or kept at its natural size for the part that shows (the saver). The calling thread
// must have COM started.

#include "platform/Failure.h"
#include "pictures/Picture.h"
#include "pictures/decoding/PictureLoader.h"
#include "pictures/formats/ByteSource.h"
#include "pictures/formats/PictureHeader.h"

#include <objidl.h>

namespace velmorant {

// The raster picture in `stream`, whose header has been read as `header` from `file`.
Expected<Picture> LoadRaster(IStream* stream, ByteSource& file, const PictureHeader& header,
                             const PictureLoadOptions& options);

} // namespace velmorant
