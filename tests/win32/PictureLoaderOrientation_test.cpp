// Photos come out upright: a JPEG or TIFF whose orientation tag says 2 to 8 is turned and mirrored
// as the tag says, at its upright (natural) size, whether it is loaded whole, cut to what shows or
// scaled for the preview. Each case is a picture whose four quadrants differ.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/QuadrantPictures.h"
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

// The orientation tag as a file holds it (0: no EXIF block at all), and the turn it makes: none for
// a value outside 1 to 8.
struct TagCase {
    int tag;
    Turn turn;
};

const TagCase kTags[] = {{0, kAsStored}, {1, kTurns[0]}, {2, kTurns[1]},     {3, kTurns[2]},
                         {4, kTurns[3]}, {5, kTurns[4]}, {6, kTurns[5]},     {7, kTurns[6]},
                         {8, kTurns[7]}, {9, kAsStored}, {0xFFFF, kAsStored}};

struct FileCase {
    const char* name;
    const wchar_t* fileName;
    std::function<Bytes(int tag)> make;
};

class TurnsByItsTag : public ::testing::TestWithParam<std::tuple<FileCase, TagCase>> {};

TEST_P(TurnsByItsTag, WholeCutAndScaled) {
    const auto& [file, tag] = GetParam();
    TempDir dir;
    const auto path = (dir / file.fileName).wstring();
    WriteBytes(path, file.make(tag.tag));
    ExpectTurnedOnEveryRoad(path, tag.turn);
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
    const Turn& six = kTurns[5];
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
    ExpectQuadrants(DrawPicture(*picture, kStoredWidth, kStoredHeight, kMagenta), kAsStored, "png");
}

} // namespace
} // namespace velmorant
