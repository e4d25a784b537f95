#include "pictures/formats/PictureOrientation.h"

#include <algorithm>
#include <cstddef>

namespace velmorant {

namespace {

// Where the stored pixel (x, y) goes in the shown picture.
void ShownPointOf(int orientation, std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y, std::int32_t& sx,
                  std::int32_t& sy) {
    switch (orientation) {
    case 2: // mirrored left to right
        sx = w - 1 - x;
        sy = y;
        break;
    case 3: // turned half round
        sx = w - 1 - x;
        sy = h - 1 - y;
        break;
    case 4: // mirrored top to bottom
        sx = x;
        sy = h - 1 - y;
        break;
    case 5: // the first row is the left column, the first column the top row
        sx = y;
        sy = x;
        break;
    case 6: // the first row is the right column: turned a quarter clockwise to show
        sx = h - 1 - y;
        sy = x;
        break;
    case 7: // the first row is the right column, the first column the bottom row
        sx = h - 1 - y;
        sy = w - 1 - x;
        break;
    case 8: // the first row is the left column, read upwards: a quarter anticlockwise
        sx = y;
        sy = w - 1 - x;
        break;
    default:
        sx = x;
        sy = y;
        break;
    }
}

} // namespace

int OrientationFromMetadata(std::optional<std::int64_t> containerOwn, std::optional<std::int64_t> photo) {
    const std::optional<std::int64_t> value = containerOwn ? containerOwn : photo;
    return value && *value >= 1 && *value <= 8 ? static_cast<int>(*value) : 1;
}

bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

void StoredPointOf(int orientation, std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y,
                   std::int32_t& storedX, std::int32_t& storedY) {
    switch (orientation) {
    case 2:
        storedX = w - 1 - x;
        storedY = y;
        break;
    case 3:
        storedX = w - 1 - x;
        storedY = h - 1 - y;
        break;
    case 4:
        storedX = x;
        storedY = h - 1 - y;
        break;
    case 5:
        storedX = y;
        storedY = x;
        break;
    case 6:
        storedX = y;
        storedY = h - 1 - x;
        break;
    case 7:
        storedX = w - 1 - y;
        storedY = h - 1 - x;
        break;
    case 8:
        storedX = w - 1 - y;
        storedY = x;
        break;
    default:
        storedX = x;
        storedY = y;
        break;
    }
}

PixelRect StoredRectOf(int orientation, std::int32_t w, std::int32_t h, const PixelRect& shown) {
    if (shown.Width() <= 0 || shown.Height() <= 0) {
        return PixelRect{};
    }
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    StoredPointOf(orientation, w, h, shown.left, shown.top, x0, y0);
    StoredPointOf(orientation, w, h, shown.right - 1, shown.bottom - 1, x1, y1);
    return PixelRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
}

void TurnRows(int orientation, const std::uint32_t* rows, std::int32_t width, std::int32_t height,
              std::int32_t firstRow, std::int32_t rowCount, std::uint32_t* shown) {
    const std::int32_t shownWidth = SwapsSides(orientation) ? height : width;
    for (std::int32_t r = 0; r < rowCount; ++r) {
        const std::uint32_t* row = rows + static_cast<std::ptrdiff_t>(r) * width;
        const std::int32_t y = firstRow + r;
        for (std::int32_t x = 0; x < width; ++x) {
            std::int32_t sx = 0, sy = 0;
            ShownPointOf(orientation, width, height, x, y, sx, sy);
            shown[static_cast<std::ptrdiff_t>(sy) * shownWidth + sx] = row[x];
        }
    }
}

} // namespace velmorant
