#pragma once
// The orientation a decoder gives in a frame's metadata, for the containers whose header the
// loader does not read itself (HEIF, WebP, JPEG XR and whatever else Windows has a codec for):
// the HEIF property where the decoder has one, else the photo orientation (PictureOrientation.h).

#include <wincodec.h>

namespace velmorant {

// 1 to 8; 1 when the frame has no metadata or no orientation in it.
int OrientationInMetadata(IWICBitmapFrameDecode* frame);

} // namespace velmorant
