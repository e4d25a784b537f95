/*
 * Covers a surface with copies of one picture, column by column from the left, each column
 * starting at verticalStart. Limits and steps must fit 16 bits, otherwise an Overflow error is
 * thrown.
 */
#include "setup/TileForm.h"

#include "platform/Failure.h"
#include "platform/Integer16.h"

namespace velmorant {

namespace {
std::int16_t To16(double value) {
    const auto v = ToInt16(value);
    if (!v) {
        throw UnhandledError(ErrorNumber::Overflow);
    }
    return *v;
}

std::int16_t To16(std::int32_t value) {
    const auto v = ToInt16(static_cast<std::int64_t>(value));
    if (!v) {
        throw UnhandledError(ErrorNumber::Overflow);
    }
    return *v;
}

bool NotPast(std::int32_t value, std::int16_t limit, std::int16_t step) {
    // The limit is inclusive, and a negative step walks downwards.
    return step >= 0 ? value <= limit : value >= limit;
}

// The counter's next value; false once the walk is over (a zero step, or the range left).
bool Advance(std::int32_t& value, std::int16_t step) {
    if (step == 0) {
        return false;
    }
    // The 32-bit counter can pass the 16-bit range without wrapping: 32000 + 1284 = 33284 ends the
    // walk.
    value += step;
    return value >= INT16_MIN && value <= INT16_MAX;
}
} // namespace

void TileForm(TileSurface& window, const TileCarrier& carrier, std::int32_t verticalStart) {
    const std::int16_t columnLimit = To16(window.ScaleWidth());
    const std::int16_t columnStep = To16(carrier.Width());
    // A width of 4992 with a step of 1284 gives columns at 0, 1284, 2568 and 3852.
    for (std::int32_t x = 0; NotPast(x, columnLimit, columnStep);) {
        const std::int16_t rowLimit = To16(window.ScaleHeight());
        const std::int16_t rowStep = To16(carrier.Height());
        for (std::int32_t y = To16(verticalStart); NotPast(y, rowLimit, rowStep);) {
            window.PaintPicture(carrier.Picture(), x, y, carrier.Width(), carrier.Height());
            if (!Advance(y, rowStep)) {
                break;
            }
        }
        if (!Advance(x, columnStep)) {
            break;
        }
    }
}

} // namespace velmorant
