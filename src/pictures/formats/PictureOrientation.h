#pragma once
// Turning a picture the way its orientation tag (1 to 8, as EXIF and TIFF number them) says it
// is to be shown. "Stored" is the pixels as the file holds them, "shown" the picture upright.
// Portable.

#include <cstdint>

namespace velmorant {

struct PixelRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

// Tags 5 to 8 turn the picture a quarter: its width becomes its height.
bool SwapsSides(int orientation);

// Where the shown pixel (x, y) of a picture stored at storedWidth x storedHeight lies in the file.
void StoredPointOf(int orientation, std::int32_t storedWidth, std::int32_t storedHeight, std::int32_t x, std::int32_t y,
                   std::int32_t& storedX, std::int32_t& storedY);

// The stored pixels that make up a rectangle of the shown picture.
PixelRect StoredRectOf(int orientation, std::int32_t storedWidth, std::int32_t storedHeight, const PixelRect& shown);

// Writes rows [firstRow, firstRow + rowCount) of a stored picture part (width x height pixels of
// 32 bits, `rows` holding just those rows, top-down) into the shown picture part, which is
// width x height, or height x width when the sides swap, top-down without padding. Called band
// by band, it turns the whole part without a second copy of it.
void TurnRows(int orientation, const std::uint32_t* rows, std::int32_t width, std::int32_t height,
              std::int32_t firstRow, std::int32_t rowCount, std::uint32_t* shown);

} // namespace velmorant
