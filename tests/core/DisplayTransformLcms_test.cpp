// The conversion into a display's profile against Little CMS (native builds only): for each pair
// of a picture's space (untagged, that is sRGB; an sRGB profile; ProPhoto; Adobe RGB) and a display
// profile the tests write (Adobe RGB, a P3-like space, an L* curve, tables flat at the ends, a
// table that turns back, Apple RGB, curves differing per channel), over a grid of colours, the two
// agree within one level of 255. Little CMS works here in floating point, unoptimised.

#include "pictures/colour/ColourTransform.h"
#include "pictures/colour/DisplayProfile.h"
#include "pictures/colour/IccProfile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::icc;

struct Closer {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using UniqueProfile = std::unique_ptr<void, Closer>;

UniqueProfile Open(const Bytes& b) {
    return UniqueProfile(cmsOpenProfileFromMem(b.data(), static_cast<cmsUInt32Number>(b.size())));
}

struct Named {
    const char* name;
    Bytes profile; // empty: untagged, sRGB for both (Little CMS's own sRGB)
};

const std::vector<int>& Levels() {
    static const std::vector<int> levels{0,   1,   2,   3,   5,   8,   12,  17,  25,  32,  50,  64,  80,
                                         100, 128, 150, 170, 190, 200, 220, 235, 245, 250, 253, 254, 255};
    return levels;
}

// Every grid colour through Little CMS from `source` to `display`, in 0..255.
std::vector<int> Reference(cmsHPROFILE source, cmsHPROFILE display, const std::vector<std::uint32_t>& colours) {
    cmsHTRANSFORM t = cmsCreateTransform(source, TYPE_RGB_DBL, display, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    EXPECT_NE(t, nullptr);
    std::vector<double> in, out(colours.size() * 3);
    for (std::uint32_t c : colours) {
        for (int shift = 16; shift >= 0; shift -= 8) {
            in.push_back(((c >> shift) & 0xFF) / 255.0);
        }
    }
    std::vector<int> levels;
    if (t != nullptr) {
        cmsDoTransform(t, in.data(), out.data(), static_cast<cmsUInt32Number>(colours.size()));
        cmsDeleteTransform(t);
        for (double v : out) {
            levels.push_back(static_cast<int>(std::lround(255.0 * std::clamp(v, 0.0, 1.0))));
        }
    }
    return levels;
}

std::vector<std::uint32_t> Grid() {
    std::vector<std::uint32_t> colours;
    for (int r : Levels()) {
        for (int g : Levels()) {
            for (int b : Levels()) {
                colours.push_back(static_cast<std::uint32_t>((r << 16) | (g << 8) | b));
            }
        }
    }
    return colours;
}

// The worst difference in levels between ours (opaque pixels through Apply) and Little CMS's.
int WorstAgainstLittleCms(const Bytes& sourceBytes, const Bytes& displayBytes) {
    const std::optional<ColourSpace> display = ReadDisplayProfile(displayBytes.data(), displayBytes.size());
    EXPECT_TRUE(display.has_value());
    const std::shared_ptr<const DisplayTarget> target = DisplayTarget::For(display);
    const std::optional<ColourSpace> source =
        sourceBytes.empty() ? SrgbSpace() : ReadIccProfile(sourceBytes.data(), sourceBytes.size());
    EXPECT_TRUE(source.has_value());
    const ColourTransform ours(source.value_or(SrgbSpace()), target);

    const UniqueProfile input(sourceBytes.empty() ? cmsCreate_sRGBProfile() : Open(sourceBytes).release());
    const UniqueProfile output = Open(displayBytes);
    const std::vector<std::uint32_t> colours = Grid();
    const std::vector<int> expected = Reference(input.get(), output.get(), colours);
    if (expected.size() != colours.size() * 3) {
        ADD_FAILURE() << "Little CMS made no transform";
        return 255;
    }
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t c : colours) {
        pixels.push_back(0xFF000000u | c);
    }
    ours.Apply(pixels.data(), pixels.size());
    // Where the display's curve is flat or turns back, values that differ give the same light: a
    // difference counts in levels of the light the display shows, as far as the neighbouring
    // levels' light.
    auto levelsApart = [&](int k, int got, int want) {
        const ToneCurve& curve = display->curves[k];
        auto at = [&](int v) { return curve.Linear(std::clamp(v, 0, 255) / 255.0); };
        const double apart = std::fabs(at(got) - at(want));
        if (apart <= std::fabs(at(want + 1) - at(want)) || apart <= std::fabs(at(want) - at(want - 1))) {
            return std::min(std::abs(got - want), 1);
        }
        return std::abs(got - want);
    };
    int worst = 0, reported = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const int got = static_cast<int>((pixels[i] >> (16 - 8 * k)) & 0xFF);
            const int d = levelsApart(k, got, expected[3 * i + k]);
            worst = std::max(worst, d);
            if (d > 1 && ++reported <= 5) {
                ADD_FAILURE() << "colour " << std::hex << colours[i] << std::dec << " channel " << k << ": " << got
                              << " against " << expected[3 * i + k];
            }
        }
    }
    return worst;
}

const Bytes kProPhoto = RgbProfile(2, kProPhotoColorants, CurvGamma(1.8), CurvGamma(1.8), CurvGamma(1.8));

std::vector<Named> Sources() {
    return {
        {"Untagged", {}}, {"SrgbTagged", SrgbProfile(2)}, {"ProPhoto", kProPhoto}, {"AdobeRgb", AdobeRgbProfile(4)}};
}

// A display calibrated to clip: black for its first 5 % of values, white for its last 5 %.
Bytes FlatEndsTable() {
    return CurvTableOf(1024, [](double x) { return std::pow((x - 0.05) / 0.9, 2.2); });
}

// A measured curve that turns back a little now and then: every 64th entry a few units below
// the one before it.
Bytes RippledTable() {
    std::vector<std::uint16_t> t(1024);
    for (std::size_t i = 0; i < t.size(); ++i) {
        t[i] = static_cast<std::uint16_t>(std::lround(65535.0 * std::pow(double(i) / 1023.0, 2.2)));
    }
    for (std::size_t i = 64; i < t.size(); i += 64) {
        t[i] = static_cast<std::uint16_t>(t[i - 1] - 8);
    }
    return CurvTable(t);
}

std::vector<Named> Displays() {
    return {
        {"AdobeRgb", AdobeRgbProfile(2)},
        {"AdobeRgbVersion4", AdobeRgbProfile(4)},
        {"DisplayP3", RgbProfile(4, kDisplayP3Colorants, SrgbPara(), SrgbPara(), SrgbPara())},
        {"LStar", RgbProfile(4, kAdobeRgbColorants, LStarPara(), LStarPara(), LStarPara())},
        {"FlatEndsTable", RgbProfile(2, kSrgbColorants, FlatEndsTable(), FlatEndsTable(), FlatEndsTable())},
        {"RippledTable", RgbProfile(2, kDisplayP3Colorants, RippledTable(), RippledTable(), RippledTable())},
        {"AppleRgbGamma18", RgbProfile(2, kAppleRgbColorants, CurvGamma(1.8), CurvGamma(1.8), CurvGamma(1.8))},
        {"CurvesPerChannel",
         RgbProfile(4, kWideGamutColorants, Para(0, {2.2}),
                    Para(4, {2.4, 0.947867, 0.052133, 0.077399, 0.04045, 0.0, 0.0}), CurvTableOfGamma(256, 2.0))},
    };
}

class DisplayAgreesWithLittleCms : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(DisplayAgreesWithLittleCms, OverAGridOfColours) {
    const Named source = Sources()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const Named display = Displays()[static_cast<std::size_t>(std::get<1>(GetParam()))];
    EXPECT_LE(WorstAgainstLittleCms(source.profile, display.profile), 1);
}

INSTANTIATE_TEST_SUITE_P(ColourTransform, DisplayAgreesWithLittleCms,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 8)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& param) {
                             return std::string(Sources()[static_cast<std::size_t>(std::get<0>(param.param))].name) +
                                    "On" + Displays()[static_cast<std::size_t>(std::get<1>(param.param))].name;
                         });

} // namespace
} // namespace velmorant
