#pragma once
// When a mouse movement ends the saver: a jump of more than 3 pixels in either direction from the
// position of the previous mouse-move event, but only when that position had both coordinates
// above 0. The first event, and the one that the cursor park at (0, 0) produces, only record.
// Over a cover of another monitor the same jump ends it, judged in screen pixels. Portable.

#include <cstdint>

namespace velmorant {

class MouseMoveRule {
public:
    // Judges one mouse-move event at (x, y), window pixels, then records it. True: end the saver.
    bool Moved(float x, float y);

    std::int16_t iLastX() const { return iLastX_; }
    std::int16_t iLastY() const { return iLastY_; }

private:
    std::int16_t iLastX_ = 0;
    std::int16_t iLastY_ = 0;
};

// The rule over a cover window. Its positions are screen pixels, which are negative on a monitor to
// the left of or above the primary, and the cursor is never parked there; so instead of the test on
// coordinates above 0, the cover's first event only records.
class CoverMouseRule {
public:
    // Judges one mouse-move event at (x, y), screen pixels, then records it. True: end the saver.
    bool Moved(float x, float y);

    bool HasRecorded() const { return recorded_; }
    std::int16_t LastX() const { return lastX_; }
    std::int16_t LastY() const { return lastY_; }

private:
    bool recorded_ = false;
    std::int16_t lastX_ = 0;
    std::int16_t lastY_ = 0;
};

} // namespace velmorant
