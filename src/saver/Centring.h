#pragma once
// Where the saver puts a picture: centred on the screen, each size halved on its own in 16-bit
// arithmetic, and which part of the picture can show at all. Portable.

#include <cstdint>

namespace velmorant {

struct PicturePosition {
    std::int16_t left = 0;
    std::int16_t top = 0;
};

// Sizes in pixels as the controls report them; one that does not fit a 16-bit integer counts as 0.
PicturePosition CenteredPosition(std::int64_t pictureWidth, std::int64_t pictureHeight, std::int64_t screenWidth,
                                 std::int64_t screenHeight);

// The part of a picture placed at a position that falls on a screen of the given size, in the
// picture's own coordinates; empty (width or height 0) when none of it shows.
struct VisiblePart {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};
VisiblePart VisiblePartOf(PicturePosition at, std::int64_t pictureWidth, std::int64_t pictureHeight,
                          std::int64_t screenWidth, std::int64_t screenHeight);

} // namespace velmorant
