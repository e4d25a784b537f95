#pragma once
// The display the pictures are converted for, as the conversion's target: from D50 XYZ to the
// display's linear light (its colorants' matrix inverted) and from that light to the 8-bit values
// it is sent (its tone curves inverted, tabulated). Made once per display and shared by every
// picture's conversion; sRGB's, the target of a display without a profile of its own, once for
// the process. Portable.

#include "pictures/colour/ColourSpace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmorant {

class DisplayTarget {
public:
    // Linear light in steps of 1 / kSteps: a coarse table has an entry per step, 0 to kSteps. A
    // display curve that is a pure power (Adobe RGB's, a plain gamma) is so steep near black that
    // a step there spans several levels: its tables have the darkest kFootSteps steps in kFine
    // finer steps each, then an entry per step above them.
    static constexpr int kSteps = 16384;
    static constexpr int kFineBits = 4;
    static constexpr int kFine = 1 << kFineBits;
    static constexpr int kFootSteps = 16;
    static constexpr int kCoarseEntries = kSteps + 1;
    static constexpr int kFineEntries = kFootSteps * kFine + (kSteps + 1 - kFootSteps);

    // sRGB (IEC 61966-2-1), the target of a display with no profile the conversion can use.
    static std::shared_ptr<const DisplayTarget> Srgb();

    // The target for a display of this space: Srgb() itself for none, for a space that is sRGB to
    // within the tables (so that everything stays exactly as on an sRGB display), and for one
    // that cannot be a target (grey, or colorants without an inverse).
    static std::shared_ptr<const DisplayTarget> For(const std::optional<ColourSpace>& display);

    bool IsSrgb() const { return srgb_; }

    // D50 XYZ to the display's linear light, and the display's light of the D50 white.
    const double (&FromXyz() const)[3][3] { return fromXyz_; }
    const double (&White() const)[3] { return white_; }
    // Whether the tables have a fine foot, and channel c's table (red, green, blue): kFineEntries
    // or kCoarseEntries entries, indexed as ColourTransform does.
    bool FineFoot() const { return fineFoot_; }
    const std::uint8_t* Encode(int c) const { return encode_[c]; }

    DisplayTarget(const DisplayTarget&) = delete;
    DisplayTarget& operator=(const DisplayTarget&) = delete;

private:
    DisplayTarget() = default;

    double fromXyz_[3][3] = {};
    double white_[3] = {1.0, 1.0, 1.0};
    std::vector<std::uint8_t> tables_[3]; // a channel whose curve an earlier one has uses that one's
    const std::uint8_t* encode_[3] = {};
    bool fineFoot_ = false;
    bool srgb_ = false;
};

} // namespace velmorant
