#pragma once
// Raster pictures (BMP, GIF, ICO, JPEG, PNG, TIFF) decoded through WIC, from a stream whose header
// has been checked: the frame that stands for the file, turned upright as its orientation tag
// says, converted into the display's colours (DisplayTarget) from the colour space its file names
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
