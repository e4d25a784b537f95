#pragma once
// Hiding and restoring the mouse cursor through the system's cursor display counter (visible at 0
// or more). ShowCursor is passed in as a function object so the rule is tested without a display.
// Portable.

#include <cstdint>
#include <functional>

namespace velmorant {

class MouseCursor {
public:
    // Raises (true) or lowers (false) the counter and returns its new value.
    using ShowCursorFunction = std::function<int(bool show)>;

    explicit MouseCursor(ShowCursorFunction showCursor) : showCursor_(std::move(showCursor)) {}

    // Lowers the counter to -1, or by exactly one if it is already below 0, and remembers the
    // value it had. A counter outside the 16-bit range raises an overflow error.
    void Hide();
    // Raises the counter back to the remembered value (at least one call).
    void Restore();

    std::int16_t iCursorCount() const { return iCursorCount_; }

private:
    std::int16_t Call(bool show);

    ShowCursorFunction showCursor_;
    std::int16_t iCursorCount_ = 0;
};

} // namespace velmorant
