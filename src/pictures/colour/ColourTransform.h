#pragma once
// The conversion of a picture's pixels from the colour space its profile describes to the
// display's: sRGB, as a colour-managed viewer shows them on a display without a profile of its
// own, or the space of the display's profile (relative colorimetric: the colorants are already
// adapted to the connection space's D50 white, which is what a profile's chad tag records, so its
// media white point does not enter). Built once per picture as tables: 8-bit stored value to
// linear light per channel, a 3 x 3 matrix, linear light to the display's 8-bit values (the
// display's tables, made once per display), all in integers (fixed point), which a 32-bit x86
// runs far faster than floats turned back into table indices. Portable.

#include "pictures/colour/ColourSpace.h"
#include "pictures/colour/DisplayTarget.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmorant {

class ColourTransform {
public:
    // To sRGB.
    explicit ColourTransform(const ColourSpace& space);
    // To the display's colours; an untagged picture's space is sRGB.
    ColourTransform(const ColourSpace& space, std::shared_ptr<const DisplayTarget> display);

    // True when every value would stay as it is, to within the tables' precision: each level of
    // grey comes back exactly and each of the primaries and secondaries within a level. The pixels
    // are then left alone, and a picture already in the display's space keeps its stored values.
    bool Identity() const { return identity_; }

    // Converts 32-bit pixels in place: blue in the low byte, then green, red and alpha, the colour
    // premultiplied by the alpha (the loader's pixel format). A grey space's curve serves each channel.
    void Apply(std::uint32_t* pixels, std::size_t count) const;

    // One colour, 0xRRGGBB, converted.
    std::uint32_t Convert(std::uint32_t rgb) const;

private:
    template <bool kFineFoot> std::uint32_t ConvertWith(std::uint32_t rgb) const;
    template <bool kFineFoot> void ApplyWith(std::uint32_t* pixels, std::size_t count) const;

    static constexpr int kSteps = DisplayTarget::kSteps; // linear light's steps into the encode tables
    static constexpr int kOneBits = 13;                  // the matrix's fixed point: 1.0 is 8192
    static constexpr std::int32_t kOne = 1 << kOneBits;
    // The matrix's sums in fine steps, kFine to a step of light.
    static constexpr int kFineShift = kOneBits - DisplayTarget::kFineBits;
    static constexpr std::int32_t kFootEnd = DisplayTarget::kFootSteps * DisplayTarget::kFine;

    // Each stored value's linear light (-kSteps / 2 to 3 * kSteps / 2) times the matrix's
    // coefficient (in units of 1 / kOne, at most 3.5 in size): output channel, input channel, value.
    // Three of them summed are an output's light, and the sums stay within 32 bits.
    std::int32_t part_[3][3][256] = {};
    const std::uint8_t* encode_[3] = {};
    std::shared_ptr<const DisplayTarget> display_; // keeps encode_'s tables
    bool fineFoot_ = false;
    bool identity_ = false;
};

} // namespace velmorant
