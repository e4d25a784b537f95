// Photos come out upright: a JPEG or TIFF whose orientation tag says 2 to 8 is turned and mirrored
// as the tag says, at its upright (natural) size, whether it is loaded whole, cut to what shows or
// scaled for the preview. Each case is a picture whose four quadrants differ.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/PictureLoader.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstdlib>
#include <iterator>
#include <string>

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

// A photo too large for one band of the turn: every stored row has its own red, every column its
// own green, so a band that read another band's rows shows at the wrong height.
constexpr int kLargeWidth = 2048, kLargeHeight = 1600;

std::uint32_t RowsAndColumns(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(y * 255 / (kLargeHeight - 1)) << 16 |
           static_cast<std::uint32_t>(x * 255 / (kLargeWidth - 1)) << 8 | 0x80;
}

// The stored pixel seen at the upright picture's (x, y), as the EXIF meaning of the tag says.
POINT StoredPointOf(int tag, int x, int y) {
    switch (tag) {
    case 3:
        return {kLargeWidth - 1 - x, kLargeHeight - 1 - y};
    case 6:
        return {y, kLargeHeight - 1 - x};
    case 8:
        return {kLargeWidth - 1 - y, x};
    default:
        return {x, y};
    }
}

struct LargeCase {
    const char* name;
    const wchar_t* fileName;
    int tag;
    int tolerance;
    std::function<Bytes(int tag)> make;
};

class LargePhotoTurns : public ::testing::TestWithParam<LargeCase> {};

TEST_P(LargePhotoTurns, EveryBandFromItsOwnRows) {
    const LargeCase& c = GetParam();
    TempDir dir;
    const auto path = (dir / c.fileName).wstring();
    WriteBytes(path, c.make(c.tag));
    const bool upright = c.tag >= 5;
    const int w = upright ? kLargeHeight : kLargeWidth, h = upright ? kLargeWidth : kLargeHeight;
    auto picture = LoadPicture(path);
    ASSERT_TRUE(picture.has_value()) << picture.error().number;
    ASSERT_EQ(picture->NaturalWidth(), w);
    ASSERT_EQ(picture->NaturalHeight(), h);
    const Pixels drawn = DrawPicture(*picture, w, h, kMagenta);
    int wrong = 0;
    for (int y = 3; y < h; y += 61) {
        for (int x = 5; x < w; x += 67) {
            const POINT stored = StoredPointOf(c.tag, x, y);
            const std::uint32_t want = RowsAndColumns(stored.x, stored.y) & 0xFFFFFF, got = drawn.at(x, y);
            const int red = static_cast<int>((got >> 16) & 0xFF) - static_cast<int>((want >> 16) & 0xFF);
            const int green = static_cast<int>((got >> 8) & 0xFF) - static_cast<int>((want >> 8) & 0xFF);
            if (std::abs(red) > c.tolerance || std::abs(green) > c.tolerance) {
                if (++wrong <= 5) {
                    ADD_FAILURE() << "at (" << x << ", " << y << ") " << std::hex << got << " instead of " << want;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

const LargeCase kLargeCases[] = {
    {"JpegTag6", L"phone.jpg", 6, 12,
     [](int tag) {
         return WithOrientation(EncodeWithWic(GUID_ContainerFormatJpeg, kLargeWidth, kLargeHeight, RowsAndColumns),
                                tag);
     }},
    {"TiffTag3", L"scan3.tif", 3, 2,
     [](int tag) { return TiffWithOrientation(kLargeWidth, kLargeHeight, RowsAndColumns, tag); }},
    {"TiffTag8", L"scan8.tif", 8, 2,
     [](int tag) { return TiffWithOrientation(kLargeWidth, kLargeHeight, RowsAndColumns, tag); }},
};

INSTANTIATE_TEST_SUITE_P(Bands, LargePhotoTurns, ::testing::ValuesIn(kLargeCases),
                         [](const ::testing::TestParamInfo<LargeCase>& param) { return param.param.name; });

// The PNG with an eXIf chunk after its header: a big-endian TIFF directory holding the orientation
// tag (274) and nothing else.
Bytes WithPngExifOrientation(const Bytes& png, int orientation) {
    const BYTE exif[] = {'M',  'M',  0, 42, 0, 0, 0, 8, 0, 1,
                         0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, static_cast<BYTE>(orientation),
                         0,    0,    0, 0,  0, 0};
    Bytes chunk = {0, 0, 0, sizeof(exif), 'e', 'X', 'I', 'f'};
    chunk.insert(chunk.end(), std::begin(exif), std::end(exif));
    std::uint32_t crc = 0xFFFFFFFFu; // over the type and the data
    for (std::size_t i = 4; i < chunk.size(); ++i) {
        crc ^= chunk[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    crc = ~crc;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<BYTE>(crc >> shift));
    }
    constexpr std::size_t kAfterHeader = 8 + 25; // the signature, then IHDR with its 13 bytes
    Bytes out(png.begin(), png.begin() + kAfterHeader);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + kAfterHeader, png.end());
    return out;
}

TEST(PictureLoaderOrientation, TheTagOfAnotherFormatIsNotRead) {
    // A PNG that carries the tag in its eXIf chunk says 6 (a quarter turn): this loader turns
    // JPEGs and TIFFs only, so the quadrants stay where they are stored.
    TempDir dir;
    const auto path = (dir / L"tagged.png").wstring();
    const Bytes png = EncodeWithWic(GUID_ContainerFormatPng, kStoredWidth, kStoredHeight, Quadrants);
    ASSERT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    WriteBytes(path, WithPngExifOrientation(png, 6));
    auto picture = LoadPicture(path);
    ASSERT_TRUE(picture.has_value()) << picture.error().number;
    EXPECT_EQ(picture->NaturalWidth(), kStoredWidth);
    EXPECT_EQ(picture->NaturalHeight(), kStoredHeight);
    ExpectQuadrants(DrawPicture(*picture, kStoredWidth, kStoredHeight, kMagenta), kTags[1], "png");
}

} // namespace
} // namespace velmorant
