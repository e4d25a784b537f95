#pragma once
// The setup window's controls, made in code from the layout table (SetupLayout.h) at the window's
// density: the panels, labels, buttons, slider, frames and the two images, each with its font
// (Arial 9 or the dialog font, bold for a filled slot's button), laid out again when the density
// changes. The window itself decides what they do.

#include "platform/Handles.h"
#include "settings/PictureSlot.h"
#include "setup/FrameControl.h"
#include "setup/ImageControl.h"
#include "setup/SetupLayout.h"

#include <windows.h>

#include <array>
#include <cstdint>

namespace velmorant {

class SetupControlSet {
public:
    // Control ids stay clear of IDOK and IDCANCEL, which the dialog keys send for Enter and Esc.
    static constexpr int kFirstControlId = 1000;
    static constexpr std::int32_t kSliderMin = 500;
    static constexpr std::int32_t kSliderMax = 30500;
    static constexpr std::int32_t kSliderInitial = 500;

    // The window id of a control: its row, after kFirstControlId.
    static int WindowIdOf(SetupControlId id);

    // Makes every control of the table in `form`, at its place for `dpi`; false when one could not be.
    [[nodiscard]] bool Create(HWND form, int dpi);
    // Fonts, places and sizes anew for another density.
    void LayOut(int dpi);
    // After the window has gone.
    void Forget();

    // Null for a control that is not there (yet).
    HWND Control(SetupControlId id) const;
    ImageControl& Image1() { return image1_; }
    ImageControl& Image2() { return image2_; }
    const ImageControl& Image2() const { return image2_; }

    // The bold attribute of slot button `slot` (1 to 20); false when the button is not there.
    bool Bold(int slot) const { return bold_.at(static_cast<std::size_t>(slot)); }
    [[nodiscard]] bool SetBold(int slot, bool bold);

private:
    void MakeFonts(int dpi);
    HFONT FontFor(const SetupControl& control, bool bold) const;

    std::array<HWND, kSetupControlCount> controls_{};
    std::array<FrameControl, 3> frames_;
    ImageControl image1_;
    ImageControl image2_;
    // Indexed by slot number; element 0 is unused.
    std::array<bool, kSlotCount + 1> bold_{};
    UniqueFont arial9_;
    UniqueFont dialogFont_;
    UniqueFont dialogBold_;
};

} // namespace velmorant
