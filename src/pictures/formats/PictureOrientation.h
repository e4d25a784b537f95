#pragma once
// Turning a picture the way its orientation tag (1 to 8, as EXIF and TIFF number them) says it
// is to be shown. "Stored" is the pixels as the file holds them, "shown" the picture upright.
// Portable.

#include <cstdint>
#include <optional>

namespace velmorant {

struct PixelRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

// The turn a decoder's metadata gives for a container whose header the loader does not read: the
// container's own orientation where the decoder gives one (HEIF's property: its decoder applies the
// container's own rotation and mirror itself and reports what is left to do, so the EXIF tag a
// phone writes beside them, which describes the pixels before that, would turn them twice), else
// the photo orientation of the frame's metadata (EXIF's tag, numbered 1 to 8 as for JPEG). A
// value out of 1 to 8 counts as 1.
int OrientationFromMetadata(std::optional<std::int64_t> containerOwn, std::optional<std::int64_t> photo);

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
