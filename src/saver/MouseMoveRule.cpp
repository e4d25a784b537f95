#include "saver/MouseMoveRule.h"

#include "platform/Failure.h"
#include "platform/Integer16.h"

#include <cmath>

namespace velmorant {

bool MouseMoveRule::Moved(float x, float y) {
    const float dx = std::fabs(x - static_cast<float>(iLastX_));
    const float dy = std::fabs(y - static_cast<float>(iLastY_));
    const bool ends = (dx > 3.0f || dy > 3.0f) && iLastX_ > 0 && iLastY_ > 0;

    const auto newX = ToInt16(static_cast<double>(x));
    const auto newY = ToInt16(static_cast<double>(y));
    if (!newX || !newY) {
        throw UnhandledError(ErrorNumber::Overflow);
    }
    iLastX_ = *newX;
    iLastY_ = *newY;
    return ends;
}

} // namespace velmorant
