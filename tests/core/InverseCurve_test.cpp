#include "pictures/colour/InverseCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velmorant {
namespace {

ToneCurve Table(std::vector<std::uint16_t> t) {
    ToneCurve curve;
    curve.kind = ToneCurve::Kind::Table;
    curve.table = std::move(t);
    return curve;
}

ToneCurve Parametric(int function, std::vector<double> p) {
    ToneCurve curve;
    curve.kind = ToneCurve::Kind::Parametric;
    curve.function = function;
    p.resize(7, 0.0);
    curve.g = p[0], curve.a = p[1], curve.b = p[2], curve.c = p[3], curve.d = p[4], curve.e = p[5], curve.f = p[6];
    return curve;
}

struct RoundTrip {
    const char* name;
    ToneCurve curve;
};

class TurnsTheCurveRound : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(TurnsTheCurveRound, BackToTheStoredValue) {
    const ToneCurve& curve = GetParam().curve;
    const InverseCurve inverse(curve);
    for (int v = 0; v <= 255; ++v) {
        // The light the stored value gives is given again; where the curve rises (past a foot
        // that is all black) the stored value itself comes back.
        const double stored = v / 255.0, light = curve.Linear(stored);
        EXPECT_NEAR(curve.Linear(inverse.Stored(light)), light, 1e-4) << v;
        if (curve.Linear(stored - 0.5 / 255.0) < light) {
            EXPECT_NEAR(inverse.Stored(light), stored, 0.25 / 255.0) << v;
        }
    }
}

ToneCurve Gamma(double g) {
    ToneCurve curve;
    curve.gamma = g;
    return curve;
}

// sRGB's curve as a table of n entries (a linear foot, as tabulated display curves mostly have).
std::vector<std::uint16_t> SrgbTable(std::size_t n) {
    std::vector<std::uint16_t> t(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = double(i) / double(n - 1);
        t[i] = static_cast<std::uint16_t>(
            std::lround(65535.0 * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4))));
    }
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    InverseCurve, TurnsTheCurveRound,
    ::testing::Values(RoundTrip{"Gamma", Gamma(2.2)}, RoundTrip{"Type0", Parametric(0, {1.8})},
                      RoundTrip{"Type1", Parametric(1, {2.2, 1.1, -0.1})},
                      RoundTrip{"Type2", Parametric(2, {2.0, 0.95, 0.05, 0.01})},
                      RoundTrip{"Type3Srgb", Parametric(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045})},
                      RoundTrip{"Type4", Parametric(4, {2.4, 0.947867, 0.052133, 0.077399, 0.04045, 0.01, 0.005})},
                      RoundTrip{"SrgbTable", Table(SrgbTable(1024))}, RoundTrip{"NoTable", Table({})}),
    [](const ::testing::TestParamInfo<RoundTrip>& param) { return std::string(param.param.name); });

TEST(InverseCurve, AFlatTableGivesTheEndOfTheFlatNearerWhite) {
    // Black for the first two steps, white for the last two, and a flat step in the middle.
    const InverseCurve inverse(Table({0, 0, 0, 20000, 20000, 40000, 65535, 65535, 65535}));
    EXPECT_NEAR(inverse.Stored(0.0), 2.0 / 8.0, 1e-3); // the last stored value still black
    // Just below the flat step's light, the rise before it; just above, the rise after it.
    EXPECT_NEAR(inverse.Stored(19900 / 65535.0), (2.0 + 19900.0 / 20000.0) / 8.0, 1e-3);
    EXPECT_NEAR(inverse.Stored(20100 / 65535.0), (4.0 + 100.0 / 20000.0) / 8.0, 1e-3);
    EXPECT_NEAR(inverse.Stored(1.0), 1.0, 1e-3);
    EXPECT_NEAR(inverse.Stored(60000 / 65535.0), (5.0 + 20000.0 / 25535.0) / 8.0, 1e-3);
}

TEST(InverseCurve, ATableThatTurnsBackIsInvertedMonotonically) {
    // Rises to 30000, falls back to 20000 and rises again to white: a light the table gives three
    // times is taken where it gives it last.
    const std::vector<std::uint16_t> t{0, 15000, 30000, 20000, 40000, 65535};
    const InverseCurve inverse(Table(t));
    EXPECT_NEAR(inverse.Stored(25000 / 65535.0), (3.0 + 5000.0 / 20000.0) / 5.0, 1e-3);
    double last = -1.0;
    for (int i = 0; i <= 1000; ++i) {
        const double stored = inverse.Stored(i / 1000.0);
        EXPECT_GE(stored, last) << i;
        last = stored;
    }
}

TEST(InverseCurve, LightATableNeverReachesIsItsNearestEnd) {
    const InverseCurve inverse(Table({6000, 30000, 60000}));
    EXPECT_EQ(inverse.Stored(1000 / 65535.0), 0.0);
    EXPECT_EQ(inverse.Stored(1.0), 1.0);
    // A falling table's ends are the other way round.
    const InverseCurve falling(Table({60000, 30000, 6000}));
    EXPECT_EQ(falling.Stored(1000 / 65535.0), 1.0);
    EXPECT_NEAR(falling.Stored(30000 / 65535.0), 0.5, 1e-3);
}

} // namespace
} // namespace velmorant
