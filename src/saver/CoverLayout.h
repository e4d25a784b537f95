#pragma once
// Which black covers the saver needs beside its own window: the saver window takes the primary
// monitor, and every other monitor gets a cover of its own. Together they cover the whole virtual
// screen (the bounding box of all monitors): parts of it that lie on no monitor go to the cover
// of the nearest other monitor. Screen pixels; portable.

#include <cstddef>
#include <vector>

namespace velmorant {

// Right and bottom exclusive, as Windows' RECT.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    long long Area() const { return IsEmpty() ? 0 : static_cast<long long>(right - left) * (bottom - top); }
    bool Contains(const ScreenRect& other) const {
        return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
    }
    bool Intersects(const ScreenRect& other) const {
        return other.left < right && left < other.right && other.top < bottom && top < other.bottom;
    }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct MonitorArea {
    ScreenRect rect;
    bool primary = false;
};

struct Cover {
    ScreenRect rect;
    std::size_t monitor = 0; // the index of the monitor it belongs to
    friend bool operator==(const Cover&, const Cover&) = default;
};

constexpr std::size_t kNoMonitor = static_cast<std::size_t>(-1);

// The monitor that the saver window takes: the one flagged primary, else the one whose top-left
// corner is the screen's (0, 0), else the first with an area; kNoMonitor when there is none.
std::size_t PrimaryMonitor(const std::vector<MonitorArea>& monitors);

// The bounding box of all monitors with an area.
ScreenRect VirtualScreen(const std::vector<MonitorArea>& monitors);

// The covers, pairwise disjoint and disjoint from the primary monitor, ordered by monitor and then
// from the top left. A monitor that lies apart from the primary gets one cover of exactly its
// rectangle, widened where the virtual screen's empty corners line up with it; one that overlaps the
// primary gets what the primary leaves of it. On a single monitor (or mirrored ones) there is none.
std::vector<Cover> CoverLayout(const std::vector<MonitorArea>& monitors);

} // namespace velmorant
