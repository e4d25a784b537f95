#pragma once
// The setup window's layout: every control with its kind, container, place and size in twips,
// caption, font and place in the keyboard order. The window builds its controls from this one
// table and converts each value to pixels at its own density. Portable.

#include <array>
#include <cstddef>
#include <string_view>

namespace velmorant {

enum class ControlKind { Panel, Frame, PushButton, Image, Slider, Label };
enum class ControlFont { Default, Arial9 };
enum class TextAlign { Left, Right };

struct SetupControl {
    std::wstring_view name;
    ControlKind kind;
    std::wstring_view container;  // empty: the window's client area
    int left, top, width, height; // twips, from the container's top-left corner
    std::wstring_view caption;
    ControlFont font;
    int tabOrder; // -1: takes no focus
    TextAlign align = TextAlign::Left;
    bool hidden = false;
};

// The window, in twips.
inline constexpr int kSetupClientWidth = 4992;
inline constexpr int kSetupClientHeight = 4632;
// Where the client area's top-left corner lies on the screen.
inline constexpr int kSetupClientLeft = 1956;
inline constexpr int kSetupClientTop = 1584;
inline constexpr int kArial9Points = 9;

// Slot button N (1 to 20) of the 4 x 5 grid in Frame1: five consecutive slots per column, top to
// bottom, 48 twips between neighbours.
inline constexpr int kSlotButtonSize = 372;
constexpr int SlotButtonLeft(int slot) {
    return 120 + 420 * ((slot - 1) / 5);
}
constexpr int SlotButtonTop(int slot) {
    return 240 + 420 * ((slot - 1) % 5);
}

inline constexpr std::size_t kSetupControlCount = 34;

// In the order the controls are created, which is also the keyboard order inside each container.
const std::array<SetupControl, kSetupControlCount>& SetupControls();
// The control of that name, or null.
const SetupControl* FindSetupControl(std::wstring_view name);

// A control's rectangle in pixels inside its container, each value rounded once.
struct PixelRect {
    int left, top, width, height;
    bool operator==(const PixelRect&) const = default;
};
PixelRect ToPixels(const SetupControl& control, int dpi);

} // namespace velmorant
