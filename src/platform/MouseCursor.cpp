/*
 * Hide steps the display counter down until it is negative; Restore then steps it up to the level
 * Hide recorded.
 */
#include "platform/MouseCursor.h"

#include "platform/Failure.h"
#include "platform/Integer16.h"

namespace velmorant {

std::int16_t MouseCursor::Call(bool show) {
    const auto counter = ToInt16(static_cast<std::int64_t>(showCursor_(show)));
    if (!counter) {
        throw UnhandledError(ErrorNumber::Overflow);
    }
    return *counter;
}

void MouseCursor::Hide() {
    std::int16_t c = Call(false);
    // The first call has already lowered the counter, so a result of 0 means it stood at 1.
    const auto before = ToInt16(static_cast<std::int64_t>(c) + 1);
    if (!before) {
        throw UnhandledError(ErrorNumber::Overflow);
    }
    iCursorCount_ = *before;
    while (c >= 0) {
        c = Call(false);
    }
}

void MouseCursor::Restore() {
    std::int16_t c = Call(true);
    while (c < iCursorCount_) {
        c = Call(true);
    }
}

} // namespace velmorant
