#pragma once
// The block walk of a GIF file: every block inside the file and in the order the format allows,
// with at least one image. Wine's decoder reads the whole file up front and loses memory on every
// way out of that read that is not a clean end, so only files that walk cleanly are given to it.
// A file cut off at its end is forgiven, as every viewer does. Portable.

#include "pictures/formats/ByteSource.h"

#include <cstdint>

namespace velmorant {

struct GifWalk {
    bool sound = false;
    std::uint32_t screenWidth = 0;
    std::uint32_t screenHeight = 0;
    // The image with the most pixels, which the decoder holds like any other.
    std::uint32_t largestWidth = 0;
    std::uint32_t largestHeight = 0;
};

// LZW minimum code sizes the decoder takes: codes start one bit wider and grow to at most 12 bits.
inline constexpr unsigned kGifMinCodeSize = 2;
inline constexpr unsigned kGifMaxCodeSize = 11;

bool IsGif(ByteSource& file);
GifWalk WalkGif(ByteSource& file);

} // namespace velmorant
