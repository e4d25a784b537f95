// Photos in the colours they were taken in: a JPEG, a PNG or a TIFF whose embedded profile is of
// another space (here Adobe RGB) shows in sRGB, loaded whole, cut to what the saver shows or
// scaled for the preview; an sRGB-tagged, an untagged and a malformed-profile one show their
// stored values to the byte. The expected colours are Little CMS's conversion of the stored ones.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/PictureLoader.h"
#include "pictures/decoding/StretchedPicture.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstdlib>
#include <string>
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::testing;

constexpr int kWidth = 64, kHeight = 32;
constexpr std::uint32_t kMagenta = 0xFF00FF;

// Four flat bands 16 pixels wide (whole JPEG blocks): stored Adobe RGB values and what Little CMS
// makes of them in sRGB (relative colorimetric; the third band's red is outside sRGB).
constexpr std::uint32_t kStored[4] = {0x7F1E89, 0xC89664, 0x2850C8, 0x808080};
constexpr std::uint32_t kInSrgb[4] = {0x94188D, 0xD99761, 0x004FCD, 0x818181};

std::uint32_t Bands(int x, int) {
    return 0xFF000000u | kStored[x / 16];
}

struct FormatCase {
    const char* name;
    const wchar_t* fileName;
    std::function<Bytes(const Bytes& profile)> make; // the banded picture with the profile (none when empty)
    int tolerance;                                   // what the encoding itself moves a value
};

const FormatCase kFormats[] = {
    {"Jpeg", L"photo.jpg",
     [](const Bytes& profile) {
         const Bytes jpeg = EncodeWithWic(GUID_ContainerFormatJpeg, kWidth, kHeight, Bands);
         return profile.empty() ? jpeg : WithIccProfile(jpeg, profile);
     },
     3},
    {"JpegInThreeChunks", L"chunks.jpg",
     [](const Bytes& profile) {
         const Bytes jpeg = EncodeWithWic(GUID_ContainerFormatJpeg, kWidth, kHeight, Bands);
         return profile.empty() ? jpeg : WithIccProfile(jpeg, profile, 3);
     },
     3},
    {"Png", L"picture.png",
     [](const Bytes& profile) {
         const Bytes png = EncodeWithWic(GUID_ContainerFormatPng, kWidth, kHeight, Bands);
         return profile.empty() ? png : WithIccProfile(png, profile);
     },
     1},
    {"Tiff", L"scan.tif",
     [](const Bytes& profile) { return TiffWithOrientation(kWidth, kHeight, Bands, 1, TiffInteger::Short, profile); },
     1},
};

class ConvertsAnEmbeddedProfile : public ::testing::TestWithParam<FormatCase> {};

void ExpectBands(const Pixels& p, const std::uint32_t (&expected)[4], int tolerance, const char* what) {
    for (int band = 0; band < 4; ++band) {
        const std::uint32_t got = p.at(p.width * (2 * band + 1) / 8, p.height / 2);
        EXPECT_LE(ColourDistance(got, expected[band]), tolerance)
            << what << " band " << band << ": " << std::hex << got << " against " << expected[band];
    }
}

TEST_P(ConvertsAnEmbeddedProfile, WholeCutAndScaled) {
    const FormatCase& c = GetParam();
    TempDir dir;
    const auto path = (dir / c.fileName).wstring();
    WriteBytes(path, c.make(icc::AdobeRgbProfile(4)));

    auto whole = LoadPicture(path);
    ASSERT_TRUE(whole.has_value()) << whole.error().number;
    ExpectBands(DrawPicture(*whole, kWidth, kHeight, kMagenta), kInSrgb, c.tolerance + 1, "whole");

    // The saver's load: only the part that shows is kept (and converted).
    PictureLoadOptions cut;
    cut.keepOnly = [](int width, int height) { return RECT{width / 8, 0, width, height}; };
    auto part = LoadPicture(path, cut);
    ASSERT_TRUE(part.has_value());
    ExpectBands(DrawPicture(*part, kWidth, kHeight, kMagenta), kInSrgb, c.tolerance + 1, "cut");

    // The preview's: the scaled pixels.
    auto preview = LoadStretchedPicture(path, SIZE{40, 20}, 96);
    ASSERT_TRUE(preview.has_value());
    ExpectBands(DrawPicture(*preview, 40, 20, kMagenta), kInSrgb, c.tolerance + 2, "preview");
}

// Stored values to the byte: the loader's pixels are WIC's own decode of the file.
TEST_P(ConvertsAnEmbeddedProfile, SrgbUntaggedAndMalformedShowAsStored) {
    const FormatCase& c = GetParam();
    const Bytes adobe = icc::AdobeRgbProfile(2);
    const Bytes cut(adobe.begin(), adobe.begin() + 300); // declares more than it holds
    Bytes cmyk = icc::Profile(2, "CMYK", {{"A2B0", Bytes{'m', 'f', 't', '2', 0, 0, 0, 0, 4, 3, 2, 0}}}, "prtr");
    const struct {
        const char* what;
        Bytes profile;
    } cases[] = {{"untagged", {}},
                 {"sRGB version 2", icc::SrgbProfile(2)},
                 {"sRGB version 4", icc::SrgbProfile(4)},
                 {"cut short", cut},
                 {"lookup tables", cmyk}};
    TempDir dir;
    for (const auto& k : cases) {
        const Bytes file = c.make(k.profile);
        const auto path = (dir / c.fileName).wstring();
        WriteBytes(path, file);
        int w = 0, h = 0;
        const std::vector<std::uint32_t> stored = DecodedByWic(file, w, h);
        auto picture = LoadPicture(path);
        ASSERT_TRUE(picture.has_value()) << k.what;
        const Pixels drawn = DrawPicture(*picture, w, h, kMagenta);
        int differing = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                differing += (drawn.at(x, y) & 0xFFFFFF) != (stored[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF);
            }
        }
        EXPECT_EQ(differing, 0) << k.what;
        ExpectBands(drawn, kStored, c.tolerance, k.what);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertsAnEmbeddedProfile, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(PictureLoaderColour, AGreyProfileConvertsAGreyJpeg) {
    // A grey JPEG with a gamma-2.2 grey profile: 128 is 129 in sRGB, 50 is 46 (Little CMS).
    TempDir dir;
    const auto path = (dir / L"grey.jpg").wstring();
    WriteBytes(path, WithIccProfile(GreyJpeg(16, 16, 50), icc::GreyProfile(icc::CurvGamma(2.2))));
    auto picture = LoadPicture(path);
    ASSERT_TRUE(picture.has_value());
    EXPECT_LE(ColourDistance(DrawPicture(*picture, 16, 16, kMagenta).at(8, 8), 0x2E2E2E), 2);
}

// A grey PNG with alpha comes out of the decoder in colour, and its grey profile still fits it: 50
// is 46 in sRGB, as for the grey JPEG. A profile of the other kind fits nothing, and the picture
// shows as stored: a grey one on a colour JPEG, an RGB one on a grey JPEG (JPEGs, since a PNG
// decoder drops such a profile itself).
TEST(PictureLoaderColour, AProfileFitsOnlyPicturesOfItsOwnChannels) {
    TempDir dir;
    const Bytes grey = icc::GreyProfile(icc::CurvGamma(2.2));
    const auto greyPng = (dir / L"grey.png").wstring();
    WriteBytes(greyPng, WithIccProfile(GreyAlphaPng(16, 16, 50), grey));
    auto picture = LoadPicture(greyPng);
    ASSERT_TRUE(picture.has_value()) << picture.error().number;
    EXPECT_LE(ColourDistance(DrawPicture(*picture, 16, 16, kMagenta).at(8, 8), 0x2E2E2E), 2);

    const auto colourJpeg = (dir / L"colour.jpg").wstring();
    WriteBytes(colourJpeg, WithIccProfile(EncodeWithWic(GUID_ContainerFormatJpeg, kWidth, kHeight, Bands), grey));
    auto colour = LoadPicture(colourJpeg);
    ASSERT_TRUE(colour.has_value());
    ExpectBands(DrawPicture(*colour, kWidth, kHeight, kMagenta), kStored, 3, "grey profile on colour");

    const auto greyJpeg = (dir / L"grey.jpg").wstring();
    WriteBytes(greyJpeg, WithIccProfile(GreyJpeg(16, 16, 50), icc::AdobeRgbProfile(2)));
    auto greyWithRgb = LoadPicture(greyJpeg);
    ASSERT_TRUE(greyWithRgb.has_value());
    EXPECT_LE(ColourDistance(DrawPicture(*greyWithRgb, 16, 16, kMagenta).at(8, 8), 0x323232), 1)
        << "RGB profile on grey";
}

TEST(PictureLoaderColour, ACameraJpegNamingAdobeRgbInExifIsConverted) {
    // No profile; EXIF's colour space "uncalibrated" and interoperability index "R03".
    Bytes exif{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8};
    exif.insert(exif.end(), {0, 1, 0x87, 0x69, 0, 4, 0, 0, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0});
    exif.insert(exif.end(), {0, 2, 0xA0, 0x01, 0, 3, 0, 0, 0, 1, 0xFF, 0xFF, 0, 0});
    exif.insert(exif.end(), {0xA0, 0x05, 0, 4, 0, 0, 0, 1, 0, 0, 0, 56, 0, 0, 0, 0});
    exif.insert(exif.end(), {0, 1, 0, 1, 0, 2, 0, 0, 0, 4, 'R', '0', '3', 0, 0, 0, 0, 0});
    const Bytes jpeg = EncodeWithWic(GUID_ContainerFormatJpeg, kWidth, kHeight, Bands);
    Bytes file(jpeg.begin(), jpeg.begin() + 2);
    file.insert(file.end(),
                {0xFF, 0xE1, static_cast<BYTE>((exif.size() + 2) >> 8), static_cast<BYTE>(exif.size() + 2)});
    file.insert(file.end(), exif.begin(), exif.end());
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    TempDir dir;
    const auto path = (dir / L"camera.jpg").wstring();
    WriteBytes(path, file);
    auto picture = LoadPicture(path);
    ASSERT_TRUE(picture.has_value());
    ExpectBands(DrawPicture(*picture, kWidth, kHeight, kMagenta), kInSrgb, 4, "exif");
}

} // namespace
} // namespace velmorant
