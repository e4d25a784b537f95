/*
 * Turns stored channel values into linear light, inverts 3 x 3 matrices and builds the two
 * built-in RGB spaces. Each built-in space pairs one tone curve, copied to the three channels,
 * with a matrix to XYZ.
 */
#include "pictures/colour/ColourSpace.h"

#include <cmath>
#include <cstddef>

namespace velmorant {

double ToneCurve::Linear(double x) const {
    switch (kind) {
    case Kind::Gamma:
        return std::pow(x, gamma);
    case Kind::Table: {
        if (table.empty()) {
            return x;
        }
        // Interpolates between neighbouring entries: with 3 entries, x = 0.75 gives position 1.5,
        // halfway between entries 1 and 2.
        const double at = x * static_cast<double>(table.size() - 1);
        const auto i = static_cast<std::size_t>(std::floor(at));
        // Reached at x = 1, or with a single entry, where there is no next entry to blend with.
        if (i + 1 >= table.size()) {
            return table.back() / 65535.0;
        }
        const double t = at - static_cast<double>(i);
        return (table[i] * (1.0 - t) + table[i + 1] * t) / 65535.0;
    }
    case Kind::Parametric:
        break;
    }
    // Where the power's base is not positive the power part is 0, as colour-management modules take it.
    auto power = [this](double base) { return base > 0.0 ? std::pow(base, g) : 0.0; };
    switch (function) {
    case 0:
        return std::pow(x, g);
    case 1:
        // The threshold -b / a needs a usable divisor, so a nearly zero slope yields the constant
        // part alone.
        if (std::fabs(a) < 1e-5) {
            return 0.0;
        }
        return x >= -b / a ? power(a * x + b) : 0.0;
    case 2:
        if (std::fabs(a) < 1e-5) {
            return c;
        }
        return x >= -b / a ? power(a * x + b) + c : c;
    case 3:
        return x >= d ? power(a * x + b) : c * x;
    default:
        return x >= d ? power(a * x + b) + e : c * x + f;
    }
}

bool Invert(const double (&m)[3][3], double (&inverse)[3][3]) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // On failure the output matrix is left untouched, so callers must check the result; a
    // determinant that is NaN or infinite fails too.
    if (!std::isfinite(det) || std::fabs(det) < 1e-4) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The cofactor of (j, i) over the determinant.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            // The wrapped indices carry the cofactor's sign, so no separate alternation is needed:
            // for i = 0, j = 1 this is m[2][1] * m[0][2] - m[2][2] * m[0][1], already negated.
            inverse[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    }
    return true;
}

namespace {

ColourSpace SpaceOf(const double (&toXyz)[3][3], const ToneCurve& curve) {
    ColourSpace space;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            space.toXyz[i][j] = toXyz[i][j];
        }
        space.curves[i] = curve;
    }
    return space;
}

} // namespace

ColourSpace SrgbSpace() {
    ToneCurve curve;
    curve.kind = ToneCurve::Kind::Parametric;
    // Function 3 is linear below d and a power from there on; the pieces meet at 0.04045, where
    // both give about 0.00313.
    curve.function = 3;
    curve.g = 2.4;
    curve.a = 1.0 / 1.055;
    curve.b = 0.055 / 1.055;
    curve.c = 1.0 / 12.92;
    curve.d = 0.04045;
    // Primaries (0.64, 0.33), (0.30, 0.60), (0.15, 0.06).
    static constexpr double kToXyz[3][3] = {{0.436041252, 0.385112911, 0.143045838},
                                            {0.222484540, 0.716905079, 0.060610381},
                                            {0.013920187, 0.097067239, 0.713912574}};
    return SpaceOf(kToXyz, curve);
}

ColourSpace AdobeRgbSpace() {
    ToneCurve curve;
    // The kind stays at its default, Gamma, so this exponent is the whole curve.
    curve.gamma = 563.0 / 256.0; // 2.19921875, as its profile stores it
    // Primaries (0.64, 0.33), (0.21, 0.71), (0.15, 0.06).
    static constexpr double kToXyz[3][3] = {{0.609740789, 0.205272560, 0.149186651},
                                            {0.311112535, 0.625675142, 0.063212324},
                                            {0.019465374, 0.060874507, 0.744560119}};
    return SpaceOf(kToXyz, curve);
}

} // namespace velmorant
