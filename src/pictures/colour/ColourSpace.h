#pragma once
// An RGB or grey colour space as a matrix/TRC colour profile describes it: a tone curve per
// channel from the stored value to linear light, and the primaries in the D50 XYZ connection
// space of ICC profiles. Portable.

#include <cstdint>
#include <vector>

namespace velmorant {

// A profile's tone curve, 'curv' or 'para' as ICC defines them, over stored values 0 to 1.
struct ToneCurve {
    enum class Kind { Gamma, Table, Parametric };
    Kind kind = Kind::Gamma;
    double gamma = 1.0;               // Gamma: linear = stored ^ gamma
    std::vector<std::uint16_t> table; // Table: linear 0..65535 at evenly spaced stored values
    int function = 0;                 // Parametric: ICC's function types 0 to 4, with g, a, b, c, d, e, f
    double g = 1.0, a = 1.0, b = 0.0, c = 0.0, d = 0.0, e = 0.0, f = 0.0;

    double Linear(double stored) const;
};

// NOLINTNEXTLINE(bugprone-reserved-identifier): clang-tidy 14 flags its own name for the copy's loop over toXyz
struct ColourSpace {
    bool grey = false; // one channel: the first curve, on the D50 white
    // Rows X, Y, Z; columns the red, green and blue primaries (the profile's colorant tags).
    double toXyz[3][3] = {};
    ToneCurve curves[3]; // red, green, blue
};

// The spaces the loader knows by name: the display's (IEC 61966-2-1) and Adobe RGB (1998), which
// camera files name in EXIF instead of embedding its profile. Both have a D65 white; their
// primaries are given as their profiles store them, adapted to D50 by the Bradford transform.
ColourSpace SrgbSpace();
ColourSpace AdobeRgbSpace();

// A 3 x 3 matrix's inverse; false when it has none to speak of (its determinant is about 0).
bool Invert(const double (&m)[3][3], double (&inverse)[3][3]);

// D50 XYZ to sRGB's linear light: the inverse of SrgbSpace's matrix.
inline constexpr double kXyzToSrgb[3][3] = {{3.134186364, -1.617208959, -0.490694064},
                                            {-0.978748504, 1.916130097, 0.033433399},
                                            {0.071963928, -0.228993873, 1.405753733}};

} // namespace velmorant
