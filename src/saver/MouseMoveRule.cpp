/*
 * Measures each pointer position against the one recorded just before it, then makes it the new
 * record, so small steps of a slow drift don't add up.
 */
#include "saver/MouseMoveRule.h"

#include "platform/Failure.h"
#include "platform/Integer16.h"

#include <cmath>

namespace velmorant {

namespace {
bool JumpedMoreThanThree(float x, float y, std::int16_t lastX, std::int16_t lastY) {
    const float dx = std::fabs(x - static_cast<float>(lastX));
    const float dy = std::fabs(y - static_cast<float>(lastY));
    return dx > 3.0f || dy > 3.0f;
}
} // namespace

// Stores the position rounded to whole numbers; one outside 16 bits is an overflow.
void MouseMoveRule::Record(float x, float y) {
    const auto newX = ToInt16(static_cast<double>(x));
    const auto newY = ToInt16(static_cast<double>(y));
    // Both coordinates are converted before either is stored, so an overflow leaves the old record
    // whole.
    if (!newX || !newY) {
        throw UnhandledError(ErrorNumber::Overflow);
    }
    iLastX_ = *newX;
    iLastY_ = *newY;
    recordedSincePark_ = true;
}

bool MouseMoveRule::Moved(float x, float y) {
    // Judged before Record overwrites the position compared with: from a record of (100, 100), x =
    // 103 goes on and 104 ends.
    const bool ends = JumpedMoreThanThree(x, y, iLastX_, iLastY_) && iLastX_ > 0 && iLastY_ > 0;
    Record(x, y);
    return ends;
}

bool MouseMoveRule::MovedOverCover(float x, float y) {
    const bool ends = recordedSincePark_ && JumpedMoreThanThree(x, y, iLastX_, iLastY_);
    Record(x, y);
    return ends;
}

} // namespace velmorant
