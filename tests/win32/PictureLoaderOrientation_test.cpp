// Photos come out upright: a JPEG or TIFF whose orientation tag says 2 to 8 is turned and mirrored
// as the tag says, at its upright (natural) size, whether it is loaded whole, cut to what shows or
// scaled for the preview. Each case is a picture whose four quadrants differ.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/PictureLoader.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstdlib>

namespace velmorant {
namespace {

using namespace velmorant::testing;

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr int kStoredWidth = 64, kStoredHeight = 32;

// Stored: red top left, green top right, blue bottom left, yellow bottom right.
std::uint32_t Quadrants(int x, int y) {
    return 0xFF000000u |
           (y < kStoredHeight / 2 ? (x < kStoredWidth / 2 ? kRed : kGreen) : (x < kStoredWidth / 2 ? kBlue : kYellow));
}

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 48) {
            return false;
        }
    }
    return true;
}

struct TagCase {
    int tag;      // 0: no EXIF block at all
    bool upright; // width and height swap
    // The stored quadrant's colour seen at the upright picture's top left, top right, bottom left,
    // bottom right, as the EXIF meaning of the tag says.
    std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
};

const TagCase kTags[] = {{0, false, kRed, kGreen, kBlue, kYellow},     {1, false, kRed, kGreen, kBlue, kYellow},
                         {2, false, kGreen, kRed, kYellow, kBlue},     {3, false, kYellow, kBlue, kGreen, kRed},
                         {4, false, kBlue, kYellow, kRed, kGreen},     {5, true, kRed, kBlue, kGreen, kYellow},
                         {6, true, kBlue, kRed, kYellow, kGreen},      {7, true, kYellow, kGreen, kBlue, kRed},
                         {8, true, kGreen, kYellow, kRed, kBlue},      {9, false, kRed, kGreen, kBlue, kYellow},
                         {0xFFFF, false, kRed, kGreen, kBlue, kYellow}};

struct FileCase {
    const char* name;
    const wchar_t* fileName;
    std::function<Bytes(int tag)> make;
};

class TurnsByItsTag : public ::testing::TestWithParam<std::tuple<FileCase, TagCase>> {};

// The quadrant colours of pixels as drawn, with the four sample points at the quadrant centres.
void ExpectQuadrants(const Pixels& p, const TagCase& t, const char* what) {
    const int w = p.width, h = p.height;
    EXPECT_TRUE(Near(p.at(w / 4, h / 4), t.topLeft)) << what << " top left " << std::hex << p.at(w / 4, h / 4);
    EXPECT_TRUE(Near(p.at(3 * w / 4, h / 4), t.topRight))
        << what << " top right " << std::hex << p.at(3 * w / 4, h / 4);
    EXPECT_TRUE(Near(p.at(w / 4, 3 * h / 4), t.bottomLeft))
        << what << " bottom left " << std::hex << p.at(w / 4, 3 * h / 4);
    EXPECT_TRUE(Near(p.at(3 * w / 4, 3 * h / 4), t.bottomRight))
        << what << " bottom right " << std::hex << p.at(3 * w / 4, 3 * h / 4);
}

TEST_P(TurnsByItsTag, WholeCutAndScaled) {
    const auto& [file, tag] = GetParam();
    TempDir dir;
    const auto path = (dir / file.fileName).wstring();
    WriteBytes(path, file.make(tag.tag));
    const int w = tag.upright ? kStoredHeight : kStoredWidth;
    const int h = tag.upright ? kStoredWidth : kStoredHeight;

    auto whole = LoadPicture(path);
    ASSERT_TRUE(whole.has_value()) << whole.error().number;
    EXPECT_EQ(whole->NaturalWidth(), w);
    EXPECT_EQ(whole->NaturalHeight(), h);
    ExpectQuadrants(DrawPicture(*whole, w, h, kMagenta), tag, "whole");

    // What the saver asks: the part that shows, given the upright size.
    PictureLoadOptions cut;
    int askedW = 0, askedH = 0;
    cut.keepOnly = [&](int width, int height) {
        askedW = width;
        askedH = height;
        return RECT{width / 4, height / 4, width, height}; // the top-left quarter is cut away
    };
    auto part = LoadPicture(path, cut);
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(askedW, w);
    EXPECT_EQ(askedH, h);
    EXPECT_EQ(part->NaturalWidth(), w);
    EXPECT_EQ(part->NaturalHeight(), h);
    EXPECT_EQ(part->BitmapWidth(), w - w / 4);
    EXPECT_EQ(part->BitmapHeight(), h - h / 4);
    const Pixels drawn = DrawPicture(*part, w, h, kMagenta);
    EXPECT_EQ(drawn.at(1, 1), kMagenta) << "the part cut away is not drawn";
    ExpectQuadrants(drawn, tag, "cut");

    // What the preview asks: scaled to a size, the upright picture stretched into it.
    PictureLoadOptions scaled;
    scaled.scaledTo = SIZE{40, 40};
    auto preview = LoadPicture(path, scaled);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->NaturalWidth(), w);
    EXPECT_EQ(preview->NaturalHeight(), h);
    EXPECT_EQ(preview->BitmapWidth(), 40);
    EXPECT_EQ(preview->BitmapHeight(), 40);
    ExpectQuadrants(DrawPicture(*preview, 40, 40, kMagenta), tag, "scaled");
}

const FileCase kFiles[] = {
    {"Jpeg", L"photo.jpg",
     [](int tag) {
         const Bytes jpeg = EncodeWithWic(GUID_ContainerFormatJpeg, kStoredWidth, kStoredHeight, Quadrants);
         return tag == 0 ? jpeg : WithOrientation(jpeg, tag);
     }},
    {"Tiff", L"scan.tif",
     [](int tag) { return TiffWithOrientation(kStoredWidth, kStoredHeight, Quadrants, tag == 0 ? 1 : tag); }},
};

INSTANTIATE_TEST_SUITE_P(Tags, TurnsByItsTag,
                         ::testing::Combine(::testing::ValuesIn(kFiles), ::testing::ValuesIn(kTags)),
                         [](const ::testing::TestParamInfo<std::tuple<FileCase, TagCase>>& param) {
                             const int tag = std::get<1>(param.param).tag;
                             return std::string(std::get<0>(param.param).name) +
                                    (tag == 0 ? std::string("NoTag") : "Tag" + std::to_string(tag));
                         });

// Cameras store the tag as whichever integer type they like: each turns the picture alike.
struct TypeCase {
    const char* name;
    TiffInteger type;
    bool bigEndian;
};

class TurnsByATagOfAnyType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TurnsByATagOfAnyType, JpegAndTiff) {
    const TypeCase& c = GetParam();
    const TagCase& six = kTags[6];
    TempDir dir;
    const auto jpeg = (dir / L"photo.jpg").wstring();
    WriteBytes(jpeg, WithOrientation(EncodeWithWic(GUID_ContainerFormatJpeg, kStoredWidth, kStoredHeight, Quadrants), 6,
                                     c.type, c.bigEndian));
    const auto tiff = (dir / L"scan.tif").wstring();
    WriteBytes(tiff, TiffWithOrientation(kStoredWidth, kStoredHeight, Quadrants, 6, c.type));
    for (const auto& path : {jpeg, tiff}) {
        auto picture = LoadPicture(path);
        ASSERT_TRUE(picture.has_value()) << picture.error().number;
        EXPECT_EQ(picture->NaturalWidth(), kStoredHeight);
        EXPECT_EQ(picture->NaturalHeight(), kStoredWidth);
        ExpectQuadrants(DrawPicture(*picture, kStoredHeight, kStoredWidth, kMagenta), six,
                        path == jpeg ? "jpeg" : "tiff");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, TurnsByATagOfAnyType,
    ::testing::Values(TypeCase{"Byte", TiffInteger::Byte, true}, TypeCase{"Short", TiffInteger::Short, true},
                      TypeCase{"Long", TiffInteger::Long, true}, TypeCase{"SShort", TiffInteger::SShort, true},
                      TypeCase{"SLong", TiffInteger::SLong, true}, TypeCase{"SLongIntel", TiffInteger::SLong, false},
                      TypeCase{"ByteIntel", TiffInteger::Byte, false}),
    [](const ::testing::TestParamInfo<TypeCase>& param) { return std::string(param.param.name); });

TEST(PictureLoaderOrientation, TheTagOfAnotherFormatIsNotRead) {
    // A PNG carries no EXIF block this loader reads: the quadrants stay where they are stored.
    TempDir dir;
    const auto path = (dir / L"plain.png").wstring();
    WriteBytes(path, EncodeWithWic(GUID_ContainerFormatPng, kStoredWidth, kStoredHeight, Quadrants));
    auto picture = LoadPicture(path);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->NaturalWidth(), kStoredWidth);
    ExpectQuadrants(DrawPicture(*picture, kStoredWidth, kStoredHeight, kMagenta), kTags[1], "png");
}

} // namespace
} // namespace velmorant
