#pragma once
// When a mouse movement ends the saver: a jump of more than 3 pixels in either direction from the
// position of the previous mouse-move event, but only when that position had both coordinates
// above 0. The first event, and the one that the cursor park at (0, 0) produces, only record.
// Portable.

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

} // namespace velmorant
