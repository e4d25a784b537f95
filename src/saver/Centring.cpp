/*
 * Works out where a picture goes to sit centred on a screen, and which part of it then shows. A
 * picture larger than the screen gets a negative position, which VisiblePartOf turns into an
 * offset inside the picture.
 */
#include "saver/Centring.h"

#include "platform/Integer16.h"

#include <algorithm>

namespace velmorant {

namespace {
std::int16_t SizeOrZero(std::int64_t size) {
    return ToInt16(size).value_or(0);
}
} // namespace

PicturePosition CenteredPosition(std::int64_t pictureWidth, std::int64_t pictureHeight, std::int64_t screenWidth,
                                 std::int64_t screenHeight) {
    const std::int16_t h = SizeOrZero(pictureHeight);
    const std::int16_t w = SizeOrZero(pictureWidth);
    const std::int16_t H = SizeOrZero(screenHeight);
    const std::int16_t W = SizeOrZero(screenWidth);
    // Halves of 16-bit values always differ by less than the 16-bit range.
    PicturePosition p;
    p.top = static_cast<std::int16_t>(Half(H) - Half(h));
    p.left = static_cast<std::int16_t>(Half(W) - Half(w));
    return p;
}

VisiblePart VisiblePartOf(PicturePosition at, std::int64_t pictureWidth, std::int64_t pictureHeight,
                          std::int64_t screenWidth, std::int64_t screenHeight) {
    // A picture 1000 wide at left -100 on a screen 800 wide gives x0 = 100 and x1 = 900, so 800
    // columns show. Because x1 is never below x0, a picture wholly off the screen gets width 0,
    // not a negative one.
    const std::int64_t x0 = std::clamp<std::int64_t>(-at.left, 0, std::max<std::int64_t>(pictureWidth, 0));
    const std::int64_t y0 = std::clamp<std::int64_t>(-at.top, 0, std::max<std::int64_t>(pictureHeight, 0));
    const std::int64_t x1 =
        std::clamp<std::int64_t>(screenWidth - at.left, x0, std::max<std::int64_t>(pictureWidth, 0));
    const std::int64_t y1 =
        std::clamp<std::int64_t>(screenHeight - at.top, y0, std::max<std::int64_t>(pictureHeight, 0));
    return VisiblePart{x0, y0, x1 - x0, y1 - y0};
}

} // namespace velmorant
