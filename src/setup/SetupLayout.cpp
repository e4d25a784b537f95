/*
 * Holds the setup window's layout as one compile-time table and gives access to it by row, by name
 * or as a whole. The slot buttons' rows are computed from their slot number and the shared slot
 * list, the others are written out. Static assertions tie the row order to SetupControlId, which
 * lets GetSetupControl index the table directly. ToPixels converts a row's twips for a given
 * density.
 */
#include "setup/SetupLayout.h"

#include "platform/Twips.h"
#include "settings/PictureSlot.h"

#include <algorithm>

namespace velmorant {

namespace {
using K = ControlKind;
using F = ControlFont;
using Id = SetupControlId;

// Slots count from 1 and kPictureSlots from 0. Slot 7 is the second button of the second column:
// left 120 + 420 = 540, top 240 + 420 = 660, list element 6.
constexpr SetupControl SlotButton(int slot) {
    return SetupControl{SlotButtonId(slot),
                        kPictureSlots[static_cast<std::size_t>(slot - 1)].button,
                        K::PushButton,
                        L"Frame1",
                        SlotButtonLeft(slot),
                        SlotButtonTop(slot),
                        kSlotButtonSize,
                        kSlotButtonSize,
                        kPictureSlots[static_cast<std::size_t>(slot - 1)].caption,
                        F::Default,
                        slot - 1};
}

// A container's row must stand before the rows that name it, because the windows are created in
// this order and each needs its parent. A new control needs its row here and its id at the same
// place in SetupControlId.
constexpr std::array<SetupControl, kSetupControlCount> kControls{{
    // The panels behind the frames: the window puts them at the back.
    {Id::Label3, L"Label3", K::Panel, L"", 120, 120, 2112, 2592, L"", F::Default, -1},
    {Id::Label4, L"Label4", K::Panel, L"", 2340, 120, 2532, 2592, L"", F::Default, -1},
    {Id::Label5, L"Label5", K::Panel, L"", 120, 2820, 4752, 1212, L"", F::Default, -1},
    {Id::Frame1, L"Frame1", K::Frame, L"", 240, 180, 1872, 2412, L"Select Image", F::Arial9, -1},
    SlotButton(1),
    SlotButton(2),
    SlotButton(3),
    SlotButton(4),
    SlotButton(5),
    SlotButton(6),
    SlotButton(7),
    SlotButton(8),
    SlotButton(9),
    SlotButton(10),
    SlotButton(11),
    SlotButton(12),
    SlotButton(13),
    SlotButton(14),
    SlotButton(15),
    SlotButton(16),
    SlotButton(17),
    SlotButton(18),
    SlotButton(19),
    SlotButton(20),
    {Id::Frame2, L"Frame2", K::Frame, L"", 2460, 180, 2292, 2412, L"Selected Image", F::Arial9, -1},
    {Id::Image1, L"Image1", K::Image, L"Frame2", 120, 240, 2052, 2052, L"", F::Default, -1},
    {Id::Frame3, L"Frame3", K::Frame, L"", 240, 2880, 4512, 1032, L"Image Change Speed", F::Arial9, -1},
    {Id::Slider1, L"Slider1", K::Slider, L"Frame3", 60, 240, 4392, 432, L"", F::Default, 20},
    {Id::Label1, L"Label1", K::Label, L"Frame3", 180, 720, 1056, 192, L"Faster", F::Arial9, -1, TextAlign::Left},
    {Id::Label2, L"Label2", K::Label, L"Frame3", 3240, 720, 1092, 192, L"Slower", F::Arial9, -1, TextAlign::Right},
    {Id::cmdOK, L"cmdOK", K::PushButton, L"", 120, 4140, 1152, 372, L"&OK", F::Arial9, 21},
    {Id::cmdCancel, L"cmdCancel", K::PushButton, L"", 3720, 4140, 1152, 372, L"&Cancel", F::Arial9, 22},
    {Id::cmdClear, L"cmdClear", K::PushButton, L"", 1920, 4140, 1152, 372, L"Clea&r", F::Arial9, 23},
    // Carries the background tile and its size; never shown.
    {Id::Image2, L"Image2", K::Image, L"", 0, 0, 1284, 1284, L"", F::Default, -1, TextAlign::Left, true},
}};

// A row out of place would give a control another's window id and handler.
constexpr bool EveryRowAtItsId() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        // This catches duplicates and gaps too. A forgotten row leaves a zeroed element at the
        // end, whose id reads as Label3.
        if (IndexOf(kControls[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(EveryRowAtItsId(), "each row of the layout table sits at its SetupControlId");
// The name comes from kPictureSlots, so this also ties the end of that list to the enum.
static_assert(kControls[IndexOf(Id::Command20)].name == L"Command20");
} // namespace

const std::array<SetupControl, kSetupControlCount>& SetupControls() {
    return kControls;
}

const SetupControl* FindSetupControl(std::wstring_view name) {
    // An exact, case-sensitive comparison. The pointer refers to the static table and stays valid.
    const auto found =
        std::find_if(kControls.begin(), kControls.end(), [name](const SetupControl& c) { return c.name == name; });
    return found == kControls.end() ? nullptr : &*found;
}

const SetupControl& GetSetupControl(SetupControlId id) {
    // at() throws std::out_of_range for Count.
    return kControls.at(IndexOf(id));
}

ControlRect ToPixels(const SetupControl& control, int dpi) {
    // Width and height are converted by themselves, not from the edges, so equal sizes in twips
    // stay equal in pixels wherever the control stands.
    return ControlRect{TwipsToPixels(control.left, dpi), TwipsToPixels(control.top, dpi),
                       TwipsToPixels(control.width, dpi), TwipsToPixels(control.height, dpi)};
}

} // namespace velmorant
