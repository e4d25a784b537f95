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

// Every control of the table, in its order: a control's id is its row, and its window id is
// derived from it. Count is the number of controls, not a control.
enum class SetupControlId : std::size_t {
    Label3,
    Label4,
    Label5,
    Frame1,
    Command1,
    Command2,
    Command3,
    Command4,
    Command5,
    Command6,
    Command7,
    Command8,
    Command9,
    Command10,
    Command11,
    Command12,
    Command13,
    Command14,
    Command15,
    Command16,
    Command17,
    Command18,
    Command19,
    Command20,
    Frame2,
    Image1,
    Frame3,
    Slider1,
    Label1,
    Label2,
    cmdOK,
    cmdCancel,
    cmdClear,
    Image2,
    Count
};

constexpr std::size_t IndexOf(SetupControlId id) {
    return static_cast<std::size_t>(id);
}
// The button of slot N (1 to 20).
constexpr SetupControlId SlotButtonId(int slot) {
    return static_cast<SetupControlId>(IndexOf(SetupControlId::Command1) + static_cast<std::size_t>(slot - 1));
}
// The slot (1 to 20) whose button this is, or 0.
constexpr int SlotOfButtonId(SetupControlId id) {
    return id >= SetupControlId::Command1 && id <= SetupControlId::Command20
               ? static_cast<int>(IndexOf(id) - IndexOf(SetupControlId::Command1)) + 1
               : 0;
}

struct SetupControl {
    SetupControlId id;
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

inline constexpr std::size_t kSetupControlCount = IndexOf(SetupControlId::Count);

// In the order the controls are created, which is also the keyboard order inside each container.
const std::array<SetupControl, kSetupControlCount>& SetupControls();
// The control of that name, or null.
const SetupControl* FindSetupControl(std::wstring_view name);
const SetupControl& GetSetupControl(SetupControlId id);

// A control's rectangle in pixels inside its container, each value rounded once.
struct ControlRect {
    int left, top, width, height;
    bool operator==(const ControlRect&) const = default;
};
ControlRect ToPixels(const SetupControl& control, int dpi);

} // namespace velmorant
