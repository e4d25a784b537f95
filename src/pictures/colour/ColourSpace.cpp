#include "pictures/colour/ColourSpace.h"

#include <cmath>
#include <cstddef>

namespace velmorant {

namespace {

using Matrix = double[3][3];

void Multiply(const Matrix a, const Matrix b, Matrix out) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
    }
}

} // namespace

bool InvertMatrix(const Matrix m, Matrix out) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < 1e-12) {
        return false;
    }
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return true;
}

namespace {

// The connection space's white, as ICC gives it.
constexpr double kD50[3] = {0.9642, 1.0, 0.8249};

} // namespace

double ToneCurve::Linear(double x) const {
    switch (kind) {
    case Kind::Gamma:
        return std::pow(x, gamma);
    case Kind::Table: {
        if (table.empty()) {
            return x;
        }
        const double at = x * static_cast<double>(table.size() - 1);
        const auto i = static_cast<std::size_t>(std::floor(at));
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

ColourSpace SpaceOfPrimaries(Chromaticity red, Chromaticity green, Chromaticity blue, Chromaticity white,
                             const ToneCurve& curve) {
    ColourSpace space;
    // The primaries' XYZ scaled so that they add up to the white.
    const Chromaticity p[3] = {red, green, blue};
    Matrix primaries{};
    for (int j = 0; j < 3; ++j) {
        primaries[0][j] = p[j].x / p[j].y;
        primaries[1][j] = 1.0;
        primaries[2][j] = (1.0 - p[j].x - p[j].y) / p[j].y;
    }
    const double w[3] = {white.x / white.y, 1.0, (1.0 - white.x - white.y) / white.y};
    Matrix inverse{};
    if (!InvertMatrix(primaries, inverse)) {
        return space;
    }
    Matrix scaled{};
    for (int j = 0; j < 3; ++j) {
        const double s = inverse[j][0] * w[0] + inverse[j][1] * w[1] + inverse[j][2] * w[2];
        for (int i = 0; i < 3; ++i) {
            scaled[i][j] = primaries[i][j] * s;
        }
    }
    // Bradford: to cone responses, scaled from the white to D50, and back.
    const Matrix bradford = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    Matrix back{};
    InvertMatrix(bradford, back);
    double cone[3], coneD50[3];
    for (int i = 0; i < 3; ++i) {
        cone[i] = bradford[i][0] * w[0] + bradford[i][1] * w[1] + bradford[i][2] * w[2];
        coneD50[i] = bradford[i][0] * kD50[0] + bradford[i][1] * kD50[1] + bradford[i][2] * kD50[2];
    }
    Matrix gain{};
    for (int i = 0; i < 3; ++i) {
        gain[i][i] = coneD50[i] / cone[i];
    }
    Matrix step{}, adapt{};
    Multiply(gain, bradford, step);
    Multiply(back, step, adapt);
    Multiply(adapt, scaled, space.toXyz);
    for (ToneCurve& c : space.curves) {
        c = curve;
    }
    return space;
}

ColourSpace SrgbSpace() {
    ToneCurve curve;
    curve.kind = ToneCurve::Kind::Parametric;
    curve.function = 3;
    curve.g = 2.4;
    curve.a = 1.0 / 1.055;
    curve.b = 0.055 / 1.055;
    curve.c = 1.0 / 12.92;
    curve.d = 0.04045;
    return SpaceOfPrimaries({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.3290}, curve);
}

ColourSpace AdobeRgbSpace() {
    ToneCurve curve;
    curve.gamma = 563.0 / 256.0; // 2.19921875, as its profile stores it
    return SpaceOfPrimaries({0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}, {0.3127, 0.3290}, curve);
}

} // namespace velmorant
