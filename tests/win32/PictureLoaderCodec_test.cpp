// A file whose header the loader does not know goes to whatever WIC decoder is installed for it,
// found by WIC's own discovery, and then the way of every raster picture. The test codec
// (tests/win32/codec), registered in the prefix as Windows registers a codec, stands for the HEIF
// and WebP decoders Wine lacks: its frame's size is judged against the caps before a pixel is
// copied; the orientation in its metadata (the HEIF property, else the photo orientation) turns it
// as a JPEG's tag does; its colour contexts convert it as an embedded profile does. Without it
// registered, the same file is an unreadable picture.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/QuadrantPictures.h"
#include "win32/fixtures/TestCodecFiles.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/PictureLoader.h"
#include "pictures/decoding/ProcessPictureCaps.h"
#include "pictures/decoding/StretchedPicture.h"
#include "pictures/colour/DisplayTarget.h"
#include "pictures/colour/IccProfile.h"
#include "pictures/formats/PictureCaps.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstdlib>
#include <string>
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::testing;
using testcodec::OrientationProperty;
using testcodec::StoredPixels;

TestCodecPicture QuadrantPicture() {
    TestCodecPicture picture;
    picture.width = kStoredWidth;
    picture.height = kStoredHeight;
    picture.pixel = Quadrants;
    return picture;
}

OrientationProperty Ui2(std::uint32_t value) {
    return {VT_UI2, value};
}

class PictureLoaderCodec : public ::testing::Test {
protected:
    std::wstring Write(const TestCodecPicture& picture, const wchar_t* name = L"phone.vtc") {
        const auto path = (dir_ / name).wstring();
        WriteBytes(path, TestCodecFile(picture));
        return path;
    }
    TempDir dir_;
};

TEST_F(PictureLoaderCodec, WithoutTheCodecItsFileIsAnUnreadablePicture) {
    ASSERT_TRUE(UnregisterTestCodec());
    const auto path = Write(QuadrantPicture());
    auto picture = LoadPicture(path);
    ASSERT_FALSE(picture.has_value());
    EXPECT_FALSE(LoadStretchedPicture(path, SIZE{40, 40}, 96).has_value());

    // The same file decodes once the codec is registered, and no longer once it has gone again.
    {
        RegisteredTestCodec codec;
        ASSERT_TRUE(codec.ok());
        EXPECT_TRUE(LoadPicture(path).has_value());
    }
    EXPECT_FALSE(LoadPicture(path).has_value());
}

TEST_F(PictureLoaderCodec, DecodesThroughTheRegisteredCodec) {
    RegisteredTestCodec codec;
    ASSERT_TRUE(codec.ok());
    const long before = codec.InitializeCalls();
    const auto path = Write(QuadrantPicture());
    auto picture = LoadPicture(path);
    ASSERT_TRUE(picture.has_value()) << picture.error().number;
    EXPECT_GT(codec.InitializeCalls(), before) << "decoded by the test codec";
    EXPECT_EQ(picture->NaturalWidth(), kStoredWidth);
    EXPECT_EQ(picture->NaturalHeight(), kStoredHeight);
    const Pixels drawn = DrawPicture(*picture, kStoredWidth, kStoredHeight, kMagenta);
    EXPECT_EQ(drawn.at(5, 5), kRed);
    EXPECT_EQ(drawn.at(60, 5), kGreen);
    EXPECT_EQ(drawn.at(5, 30), kBlue);
    EXPECT_EQ(drawn.at(60, 30), kYellow);
}

// Where the decoder gives the orientation: the HEIF property (by its name, or by its id only), or
// the photo orientation.
enum class Property { Heif, HeifById, Photo };

class TurnsByItsMetadata : public ::testing::TestWithParam<std::tuple<Property, Turn>> {};

TEST_P(TurnsByItsMetadata, WholeCutAndScaled) {
    const auto& [property, turn] = GetParam();
    RegisteredTestCodec codec;
    ASSERT_TRUE(codec.ok());
    TempDir dir;
    TestCodecPicture file = QuadrantPicture();
    (property == Property::Photo ? file.photo : file.heif) = Ui2(static_cast<std::uint32_t>(turn.value));
    file.heifById = property == Property::HeifById;
    const auto path = (dir / L"phone.vtc").wstring();
    WriteBytes(path, TestCodecFile(file));
    ExpectTurnedOnEveryRoad(path, turn);
}

INSTANTIATE_TEST_SUITE_P(Values, TurnsByItsMetadata,
                         ::testing::Combine(::testing::Values(Property::Heif, Property::HeifById, Property::Photo),
                                            ::testing::ValuesIn(kTurns)),
                         [](const ::testing::TestParamInfo<std::tuple<Property, Turn>>& param) {
                             const Property property = std::get<0>(param.param);
                             return std::string(property == Property::Heif       ? "Heif"
                                                : property == Property::HeifById ? "HeifById"
                                                                                 : "Photo") +
                                    std::to_string(std::get<1>(param.param).value);
                         });

// A HEIF decoder applies the container's own rotation and mirror itself and gives what is left in
// its property; the EXIF tag a phone writes beside them describes the pixels before that, and is
// not applied again. The photo orientation counts only where there is no HEIF property.
TEST_F(PictureLoaderCodec, TheHeifPropertyIsNeverAppliedTwiceWithExif) {
    RegisteredTestCodec codec;
    ASSERT_TRUE(codec.ok());
    const struct {
        const char* what;
        OrientationProperty heif, photo;
        const Turn& expected;
    } cases[] = {
        {"turned by the decoder, EXIF as the phone wrote it", Ui2(1), Ui2(6), kAsStored},
        {"the HEIF property over EXIF", Ui2(8), Ui2(6), kTurns[7]},
        {"a HEIF property out of range", Ui2(0), Ui2(6), kAsStored},
        {"EXIF alone", {}, Ui2(6), kTurns[5]},
        {"neither", {}, {}, kAsStored},
    };
    for (const auto& c : cases) {
        TestCodecPicture file = QuadrantPicture();
        file.heif = c.heif;
        file.photo = c.photo;
        ExpectTurned(Write(file), c.expected, c.what);
        // The same where the decoder gives the HEIF item by its id only.
        file.heifById = true;
        ExpectTurned(Write(file), c.expected, std::string(c.what) + ", by the item's id");
    }
}

// Metadata handlers give a tag as the integer type it was stored as; a value that is no integer
// or out of 1 to 8, or a frame without metadata, shows the picture as stored.
TEST_F(PictureLoaderCodec, AnOrientationOfAnyIntegerType) {
    RegisteredTestCodec codec;
    ASSERT_TRUE(codec.ok());
    const struct {
        const char* what;
        OrientationProperty photo;
        const Turn& expected;
    } cases[] = {
        {"VT_UI1", {VT_UI1, 6}, kTurns[5]},
        {"VT_UI2", {VT_UI2, 6}, kTurns[5]},
        {"VT_UI4", {VT_UI4, 6}, kTurns[5]},
        {"VT_I2", {VT_I2, 6}, kTurns[5]},
        {"VT_I4", {VT_I4, 6}, kTurns[5]},
        {"VT_R8", {VT_R8, 6}, kAsStored},
        {"nine", {VT_UI2, 9}, kAsStored},
        {"zero", {VT_UI2, 0}, kAsStored},
        {"minus six", {VT_I4, static_cast<std::uint32_t>(-6)}, kAsStored},
    };
    for (const auto& c : cases) {
        TestCodecPicture file = QuadrantPicture();
        file.photo = c.photo;
        ExpectTurned(Write(file), c.expected, c.what);
    }
    TestCodecPicture bare = QuadrantPicture();
    bare.noMetadata = true;
    ExpectTurned(Write(bare), kAsStored, "no metadata");
}

// The frame's size is judged against the caps before a pixel is copied: a side or a pixel count
// one over is refused with no CopyPixels call, one at the cap decodes (only the part that shows).
TEST_F(PictureLoaderCodec, OneOverTheCapsIsRefusedBeforeAPixelIsCopied) {
    RegisteredTestCodec codec;
    ASSERT_TRUE(codec.ok());
    const std::uint64_t maxPixels = ProcessPictureCaps().maxPixels;
    const int side = static_cast<int>(kMaxPictureSide);
    const int rowsAtCap = static_cast<int>(maxPixels / kMaxPictureSide);
    ASSERT_LT(rowsAtCap, side);
    const struct {
        const char* what;
        int width, height;
        bool loads;
    } cases[] = {
        {"a side at the cap", side, 1, true},         {"a side over it", side + 1, 1, false},
        {"a height over it", 1, side + 1, false},     {"pixels at the cap", side, rowsAtCap, true},
        {"one row more", side, rowsAtCap + 1, false},
    };
    for (const auto& c : cases) {
        TestCodecPicture file;
        file.width = c.width;
        file.height = c.height;
        file.tileWidth = 8;
        file.tileHeight = 1;
        file.pixel = [](int, int) { return 0xFF000000u | kGreen; };
        const auto path = Write(file, L"huge.vtc");
        const long initialized = codec.InitializeCalls(), copied = codec.CopyPixelsCalls();
        PictureLoadOptions options;
        options.keepOnly = [](int, int) { return RECT{0, 0, 1, 1}; }; // what the saver's screen shows
        auto picture = LoadPicture(path, options);
        EXPECT_GT(codec.InitializeCalls(), initialized) << c.what << ": the decoder was asked";
        EXPECT_EQ(picture.has_value(), c.loads) << c.what;
        if (c.loads) {
            ASSERT_TRUE(picture.has_value());
            EXPECT_EQ(picture->NaturalWidth(), c.width) << c.what;
            EXPECT_EQ(picture->NaturalHeight(), c.height) << c.what;
            EXPECT_EQ(picture->BitmapWidth(), 1) << c.what << ": only the part that shows is kept";
            EXPECT_EQ(picture->BitmapHeight(), 1) << c.what;
            EXPECT_GT(codec.CopyPixelsCalls(), copied) << c.what;
        } else {
            EXPECT_EQ(codec.CopyPixelsCalls(), copied) << c.what << ": pixels were copied";
        }
    }
}

// Colour: the contexts the decoder gives convert its pixels by the rules of embedded profiles.
// Four flat bands: stored Adobe RGB values and what Little CMS makes of them in sRGB.
constexpr std::uint32_t kStored[4] = {0x7F1E89, 0xC89664, 0x2850C8, 0x808080};
constexpr std::uint32_t kInSrgb[4] = {0x94188D, 0xD99761, 0x004FCD, 0x818181};

std::uint32_t Bands(int x, int) {
    return 0xFF000000u | kStored[x / 16];
}

TestCodecPicture BandPicture(StoredPixels stored = StoredPixels::Bgra32) {
    TestCodecPicture picture;
    picture.width = 64;
    picture.height = 32;
    picture.pixel = Bands;
    picture.stored = stored;
    return picture;
}

void ExpectBands(const Pixels& p, const std::uint32_t (&expected)[4], int tolerance, const std::string& what) {
    for (int band = 0; band < 4; ++band) {
        const std::uint32_t got = p.at(p.width * (2 * band + 1) / 8, p.height / 2);
        EXPECT_LE(ColourDistance(got, expected[band]), tolerance)
            << what << " band " << band << ": " << std::hex << got << " against " << expected[band];
    }
}

TEST_F(PictureLoaderCodec, AColourContextConvertsWholeCutAndScaled) {
    RegisteredTestCodec codec;
    ASSERT_TRUE(codec.ok());
    for (const StoredPixels stored : {StoredPixels::Bgra32, StoredPixels::Bgr24}) {
        const std::string what = stored == StoredPixels::Bgra32 ? "BGRA " : "BGR ";
        TestCodecPicture file = BandPicture(stored);
        file.profile = icc::AdobeRgbProfile(4);
        const auto path = Write(file);
        auto whole = LoadPicture(path);
        ASSERT_TRUE(whole.has_value()) << whole.error().number;
        ExpectBands(DrawPicture(*whole, 64, 32, kMagenta), kInSrgb, 1, what + "whole");
        PictureLoadOptions cut;
        cut.keepOnly = [](int width, int height) { return RECT{width / 8, 0, width, height}; };
        auto part = LoadPicture(path, cut);
        ASSERT_TRUE(part.has_value());
        ExpectBands(DrawPicture(*part, 64, 32, kMagenta), kInSrgb, 1, what + "cut");
        auto preview = LoadStretchedPicture(path, SIZE{40, 20}, 96);
        ASSERT_TRUE(preview.has_value());
        ExpectBands(DrawPicture(*preview, 40, 20, kMagenta), kInSrgb, 2, what + "preview");
    }
}

// As stored, to the byte: no context, an sRGB profile, one that does not read, a lookup-table
// profile, a profile of the other kind than the frame's channels (told by its pixel format, as no
// header says), and EXIF's sRGB.
TEST_F(PictureLoaderCodec, ContextsThatChangeNothingShowTheStoredValues) {
    RegisteredTestCodec codec;
    ASSERT_TRUE(codec.ok());
    const Bytes adobe = icc::AdobeRgbProfile(2);
    const Bytes grey = icc::GreyProfile(icc::CurvGamma(2.2));
    const struct {
        const char* what;
        Bytes profile;
        unsigned exifSpace;
    } cases[] = {{"untagged", {}, 0},
                 {"sRGB version 2", icc::SrgbProfile(2), 0},
                 {"sRGB version 4", icc::SrgbProfile(4), 0},
                 {"cut short", Bytes(adobe.begin(), adobe.begin() + 300), 0},
                 {"lookup tables",
                  icc::Profile(2, "CMYK", {{"A2B0", Bytes{'m', 'f', 't', '2', 0, 0, 0, 0, 4, 3, 2, 0}}}, "prtr"), 0},
                 {"a grey profile on colour", grey, 0},
                 {"EXIF's sRGB", {}, 1},
                 {"an sRGB profile before EXIF's Adobe RGB", icc::SrgbProfile(2), 2}};
    for (const auto& c : cases) {
        TestCodecPicture file = BandPicture();
        file.profile = c.profile;
        file.exifSpace = c.exifSpace;
        auto picture = LoadPicture(Write(file));
        ASSERT_TRUE(picture.has_value()) << c.what;
        const Pixels drawn = DrawPicture(*picture, 64, 32, kMagenta);
        int differing = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                differing += drawn.at(x, y) != (Bands(x, y) & 0xFFFFFF);
            }
        }
        EXPECT_EQ(differing, 0) << c.what;
    }
}

// Where EXIF's colour space is all the decoder gives, Adobe RGB (2) converts as its profile does.
TEST_F(PictureLoaderCodec, ExifsAdobeRgbAloneConverts) {
    RegisteredTestCodec codec;
    ASSERT_TRUE(codec.ok());
    TestCodecPicture file = BandPicture();
    file.exifSpace = 2;
    auto picture = LoadPicture(Write(file));
    ASSERT_TRUE(picture.has_value());
    ExpectBands(DrawPicture(*picture, 64, 32, kMagenta), kInSrgb, 4, "EXIF's Adobe RGB");
}

// A grey frame, as its pixel format says: its grey profile converts it (50 is 46 in sRGB, as for a
// grey JPEG), an RGB profile does not fit it.
TEST_F(PictureLoaderCodec, AGreyFrameTakesAGreyProfileOnly) {
    RegisteredTestCodec codec;
    ASSERT_TRUE(codec.ok());
    TestCodecPicture file;
    file.width = file.height = 16;
    file.stored = StoredPixels::Grey8;
    file.pixel = [](int, int) { return 0xFF323232u; };
    file.profile = icc::GreyProfile(icc::CurvGamma(2.2));
    auto grey = LoadPicture(Write(file));
    ASSERT_TRUE(grey.has_value()) << grey.error().number;
    EXPECT_LE(ColourDistance(DrawPicture(*grey, 16, 16, kMagenta).at(8, 8), 0x2E2E2E), 1);

    file.profile = icc::AdobeRgbProfile(2);
    auto withRgb = LoadPicture(Write(file));
    ASSERT_TRUE(withRgb.has_value());
    EXPECT_EQ(DrawPicture(*withRgb, 16, 16, kMagenta).at(8, 8), 0x323232u) << "RGB profile on grey";
}

// On a display of its own colours the picture comes out as a JPEG with the same profile does.
TEST_F(PictureLoaderCodec, OnADisplayOfItsOwnColoursAsAJpegWithTheSameProfile) {
    RegisteredTestCodec codec;
    ASSERT_TRUE(codec.ok());
    const Bytes p3 = icc::RgbProfile(4, icc::kDisplayP3Colorants, icc::SrgbPara(), icc::SrgbPara(), icc::SrgbPara());
    const Bytes adobe = icc::AdobeRgbProfile(2);
    PictureLoadOptions options;
    options.display = DisplayTarget::For(ReadIccProfile(adobe.data(), adobe.size()));
    ASSERT_FALSE(options.display->IsSrgb());

    TestCodecPicture file = BandPicture();
    file.profile = p3;
    auto phone = LoadPicture(Write(file), options);
    ASSERT_TRUE(phone.has_value());
    const auto jpegPath = (dir_ / L"same.jpg").wstring();
    const Bytes jpeg = WithIccProfile(EncodeWithWic(GUID_ContainerFormatJpeg, 64, 32, Bands), p3);
    WriteBytes(jpegPath, jpeg);
    auto camera = LoadPicture(jpegPath, options);
    ASSERT_TRUE(camera.has_value());
    auto untagged = LoadPicture(Write(BandPicture(), L"untagged.vtc"), options);
    ASSERT_TRUE(untagged.has_value());

    const Pixels fromPhone = DrawPicture(*phone, 64, 32, kMagenta);
    const Pixels fromCamera = DrawPicture(*camera, 64, 32, kMagenta);
    const Pixels fromUntagged = DrawPicture(*untagged, 64, 32, kMagenta);
    for (int band = 0; band < 4; ++band) {
        const int x = 8 + 16 * band;
        EXPECT_LE(ColourDistance(fromPhone.at(x, 16), fromCamera.at(x, 16)), 3)
            << "band " << band << ": " << std::hex << fromPhone.at(x, 16) << " against " << fromCamera.at(x, 16);
    }
    // Not the same as an sRGB picture would show: the profile counted.
    EXPECT_GT(ColourDistance(fromPhone.at(8, 16), fromUntagged.at(8, 16)), 10);
}

} // namespace
} // namespace velmorant
