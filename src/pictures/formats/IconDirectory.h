#pragma once
// The directory of an icon or cursor file: its images lie inside the file, and its bitmap images
// agree with their entries (a decoder sizes its buffer from the entry and fills it from the
// image's own header; a mismatch overran the heap in Wine's decoder). A PNG image carries and
// checks its own size, which is read from its header. Portable.

#include "pictures/formats/ByteSource.h"

#include <cstdint>

namespace velmorant {

struct IconCheck {
    bool sound = false;
    // The largest image, by pixels.
    std::uint32_t largestWidth = 0;
    std::uint32_t largestHeight = 0;
};

// Reserved 0 and type 1 (icon) or 2 (cursor): what the decoder takes for an icon file.
bool IsIconFile(ByteSource& file);
IconCheck CheckIconDirectory(ByteSource& file);

} // namespace velmorant
