#pragma once
// The conversion of a picture's pixels from the colour space its profile describes to sRGB, as a
// colour-managed viewer shows them on a display without a profile of its own (relative
// colorimetric: the colorants are already adapted to the connection space's D50 white, which is
// what a profile's chad tag records, so its media white point does not enter). Built once per
// picture as tables: 8-bit stored value to linear light per channel, a 3 x 3 matrix, linear light
// to 8-bit sRGB, all in integers (fixed point), which a 32-bit x86 runs far faster than floats
// turned back into table indices. Portable.

#include "pictures/colour/ColourSpace.h"

#include <cstddef>
#include <cstdint>

namespace velmorant {

class ColourTransform {
public:
    explicit ColourTransform(const ColourSpace& space);

    // True when the space is sRGB to within the tables' precision: every value would stay as it is,
    // so the pixels are left alone and an sRGB-tagged picture keeps its stored values exactly.
    bool Identity() const { return identity_; }

    // Converts 32-bit pixels in place: blue in the low byte, then green, red and alpha, the colour
    // premultiplied by the alpha (the loader's pixel format). A grey space's curve serves each channel.
    void Apply(std::uint32_t* pixels, std::size_t count) const;

    // One colour, 0xRRGGBB, converted.
    std::uint32_t Convert(std::uint32_t rgb) const;

private:
    static constexpr int kSteps = 16384; // linear light's steps into the sRGB table
    static constexpr int kOneBits = 13;  // the matrix's fixed point: 1.0 is 8192
    static constexpr std::int32_t kOne = 1 << kOneBits;

    static const std::uint8_t* EncodeTable();

    std::int32_t linear_[3][256] = {}; // -kSteps / 2 to 3 * kSteps / 2
    std::int32_t matrix_[3][3] = {};   // in units of 1 / kOne, at most 3.5 in size
    const std::uint8_t* encode_;       // kSteps + 1 entries
    bool identity_ = false;
};

} // namespace velmorant
