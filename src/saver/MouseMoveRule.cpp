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

// Stores the position rounded to whole numbers; one outside 16 bits is an overflow.
void Record(float x, float y, std::int16_t& lastX, std::int16_t& lastY) {
    const auto newX = ToInt16(static_cast<double>(x));
    const auto newY = ToInt16(static_cast<double>(y));
    if (!newX || !newY) {
        throw UnhandledError(ErrorNumber::Overflow);
    }
    lastX = *newX;
    lastY = *newY;
}
} // namespace

bool MouseMoveRule::Moved(float x, float y) {
    const bool ends = JumpedMoreThanThree(x, y, iLastX_, iLastY_) && iLastX_ > 0 && iLastY_ > 0;
    Record(x, y, iLastX_, iLastY_);
    return ends;
}

bool CoverMouseRule::Moved(float x, float y) {
    const bool ends = recorded_ && JumpedMoreThanThree(x, y, lastX_, lastY_);
    Record(x, y, lastX_, lastY_);
    recorded_ = true;
    return ends;
}

} // namespace velmorant
