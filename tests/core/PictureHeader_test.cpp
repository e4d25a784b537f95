#include "pictures/formats/PictureHeader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>
#include "core/fixtures/ByteWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::bytes;

// A TIFF structure whose first directory holds the given (tag, type, value) entries.
Bytes Tiff(bool bigEndian, const std::vector<std::tuple<unsigned, unsigned, std::uint32_t>>& entries) {
    Bytes b;
    auto put16 = [&](unsigned v) { bigEndian ? Be16(b, v) : Le16(b, v); };
    auto put32 = [&](std::uint32_t v) { bigEndian ? Be32(b, v) : Le32(b, v); };
    b.push_back(bigEndian ? 'M' : 'I');
    b.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);
    put16(static_cast<unsigned>(entries.size()));
    for (const auto& [tag, type, value] : entries) {
        put16(tag);
        put16(type);
        put32(1);
        if (type == 3) { // a SHORT sits in the first two bytes of the value field
            put16(value);
            put16(0);
        } else {
            put32(value);
        }
    }
    put32(0);
    return b;
}

// A JPEG's start: SOI, optional APP1 EXIF block with the orientation, then a frame header.
Bytes Jpeg(std::uint32_t width, std::uint32_t height, int orientation = 0, bool bigEndianExif = false,
           std::uint8_t frameMarker = 0xC0) {
    Bytes b{0xFF, 0xD8};
    // A JFIF segment first, as encoders write it.
    Append(b, {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    if (orientation != 0) {
        Bytes exif{'E', 'x', 'i', 'f', 0, 0};
        Append(exif, Tiff(bigEndianExif, {{0x010F, 2, 0}, {274, 3, static_cast<std::uint32_t>(orientation)}}));
        Append(b, {0xFF, 0xE1});
        Be16(b, static_cast<unsigned>(exif.size() + 2));
        Append(b, exif);
    }
    // A quantisation table segment to walk over, and fill bytes before the frame header.
    Append(b, {0xFF, 0xDB, 0x00, 0x04, 0x00, 0x01, 0xFF, 0xFF, frameMarker, 0x00, 0x0B, 0x08});
    Be16(b, height);
    Be16(b, width);
    Append(b, {0x01, 0x01, 0x11, 0x00});
    Append(b, {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12, 0x34, 0xFF, 0xD9});
    return b;
}

Bytes Png(std::uint32_t width, std::uint32_t height, std::uint8_t colourType = 2) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Be32(b, 13);
    Append(b, {'I', 'H', 'D', 'R'});
    Be32(b, width);
    Be32(b, height);
    Append(b, {8, colourType, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

Bytes Bmp(std::int32_t width, std::int32_t height, std::uint32_t infoSize = 40) {
    Bytes b{'B', 'M'};
    Le32(b, 0);
    Le32(b, 0);
    Le32(b, 54);
    Le32(b, infoSize);
    if (infoSize == 12) {
        Le16(b, static_cast<unsigned>(width));
        Le16(b, static_cast<unsigned>(height));
        Le16(b, 1);
        Le16(b, 24);
    } else {
        Le32(b, static_cast<std::uint32_t>(width));
        Le32(b, static_cast<std::uint32_t>(height));
        Le16(b, 1);
        Le16(b, 24);
        b.resize(14 + infoSize, 0);
    }
    Append(b, Bytes(16, 0x55));
    return b;
}

// A GIF with one image of the given size and LZW minimum code size.
Bytes Gif(unsigned screenW, unsigned screenH, unsigned imageW, unsigned imageH, unsigned codeSize = 2) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Le16(b, screenW);
    Le16(b, screenH);
    Append(b, {0x80, 0, 0}); // a two-colour global table
    Append(b, {0, 0, 0, 255, 255, 255});
    b.push_back(0x2C);
    Le16(b, 0);
    Le16(b, 0);
    Le16(b, imageW);
    Le16(b, imageH);
    b.push_back(0);
    b.push_back(static_cast<std::uint8_t>(codeSize));
    Append(b, {2, 0x44, 0x01, 0});
    b.push_back(0x3B);
    return b;
}

PictureHeader Read(const Bytes& b) {
    MemorySource source(b);
    return ReadPictureHeader(source);
}

struct HeaderCase {
    const char* name;
    Bytes file;
    PictureFormat format;
    HeaderVerdict verdict;
    std::uint32_t width, height;
    int orientation;
};

class ReadsHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ReadsHeader, SizeVerdictAndOrientation) {
    const HeaderCase& c = GetParam();
    const PictureHeader h = Read(c.file);
    EXPECT_EQ(h.format, c.format);
    EXPECT_EQ(h.verdict, c.verdict);
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
    EXPECT_EQ(h.orientation, c.orientation);
}

using F = PictureFormat;
using V = HeaderVerdict;

INSTANTIATE_TEST_SUITE_P(
    Files, ReadsHeader,
    ::testing::Values(
        HeaderCase{"JpegSmall", Jpeg(640, 480), F::Jpeg, V::Decode, 640, 480, 1},
        // The picture of the report that froze the saver: 749 megapixels.
        HeaderCase{"JpegOverPixels", Jpeg(22500, 33300), F::Jpeg, V::OverCaps, 22500, 33300, 1},
        HeaderCase{"JpegAtTheCap", Jpeg(15000, 10000), F::Jpeg, V::Decode, 15000, 10000, 1},
        HeaderCase{"JpegJustOverTheCap", Jpeg(15000, 10001), F::Jpeg, V::OverCaps, 15000, 10001, 1},
        HeaderCase{"JpegProgressive", Jpeg(65535, 3, 0, false, 0xC2), F::Jpeg, V::Decode, 65535, 3, 1},
        HeaderCase{"JpegLossless", Jpeg(30000, 30000, 0, false, 0xC3), F::Jpeg, V::OverCaps, 30000, 30000, 1},
        HeaderCase{"JpegWidthZero", Jpeg(0, 100), F::Jpeg, V::Malformed, 0, 100, 1},
        // A height of 0 comes later in a DNL marker: not known, not refused.
        HeaderCase{"JpegHeightLater", Jpeg(100, 0), F::Jpeg, V::Decode, 100, 0, 1},
        HeaderCase{"JpegOrientation6", Jpeg(40, 30, 6), F::Jpeg, V::Decode, 40, 30, 6},
        HeaderCase{"JpegOrientation8BigEndian", Jpeg(40, 30, 8, true), F::Jpeg, V::Decode, 40, 30, 8},
        HeaderCase{"JpegOrientation1", Jpeg(40, 30, 1), F::Jpeg, V::Decode, 40, 30, 1},
        HeaderCase{"JpegOrientationOutOfRange", Jpeg(40, 30, 9), F::Jpeg, V::Decode, 40, 30, 1},
        HeaderCase{"JpegOrientationZero", Jpeg(40, 30, 0xFFFF), F::Jpeg, V::Decode, 40, 30, 1},
        HeaderCase{"PngSmall", Png(30, 20), F::Png, V::Decode, 30, 20, 1},
        HeaderCase{"PngSideOverTheCap", Png(65536, 1), F::Png, V::OverCaps, 65536, 1, 1},
        HeaderCase{"PngOverPixels", Png(20000, 20000), F::Png, V::OverCaps, 20000, 20000, 1},
        HeaderCase{"PngZero", Png(0, 20), F::Png, V::Malformed, 0, 20, 1},
        HeaderCase{"PngNegative", Png(0x80000000u, 20), F::Png, V::Malformed, 0x80000000u, 20, 1},
        HeaderCase{"BmpSmall", Bmp(37, 21), F::Bmp, V::Decode, 37, 21, 1},
        HeaderCase{"BmpTopDown", Bmp(37, -21), F::Bmp, V::Decode, 37, 21, 1},
        HeaderCase{"BmpHuge", Bmp(60000, 60000), F::Bmp, V::OverCaps, 60000, 60000, 1},
        HeaderCase{"BmpHugeTopDown", Bmp(60000, -60000), F::Bmp, V::OverCaps, 60000, 60000, 1},
        HeaderCase{"BmpRowsOverflow32Bits", Bmp(13, 0x40000009), F::Bmp, V::OverCaps, 13, 0x40000009, 1},
        HeaderCase{"BmpNegativeWidth", Bmp(-4, 4), F::Bmp, V::Malformed, 0, 0, 1},
        HeaderCase{"BmpMostNegativeHeight", Bmp(4, INT32_MIN), F::Bmp, V::Malformed, 0, 0, 1},
        HeaderCase{"BmpCoreHeader", Bmp(300, 200, 12), F::Bmp, V::Decode, 300, 200, 1},
        HeaderCase{"BmpV5Header", Bmp(70000, 10, 124), F::Bmp, V::OverCaps, 70000, 10, 1},
        // An info header this reader does not know: left to the decoder.
        HeaderCase{"BmpUnknownHeader", Bmp(70000, 10, 200), F::Bmp, V::Decode, 0, 0, 1},
        HeaderCase{"GifSmall", Gif(40, 30, 40, 30), F::Gif, V::Decode, 40, 30, 1},
        HeaderCase{"GifScreenOverPixels", Gif(65535, 65535, 10, 10), F::Gif, V::OverCaps, 65535, 65535, 1},
        HeaderCase{"GifImageOverPixels", Gif(10, 10, 65535, 65535), F::Gif, V::OverCaps, 10, 10, 1},
        HeaderCase{"GifTwelveBitCodes", Gif(10, 10, 10, 10, 11), F::Gif, V::Decode, 10, 10, 1},
        HeaderCase{"GifCodesOverTwelveBits", Gif(10, 10, 10, 10, 12), F::Gif, V::Malformed, 10, 10, 1},
        HeaderCase{"TiffLittleEndian", Tiff(false, {{256, 3, 300}, {257, 4, 200}, {274, 3, 3}}), F::Tiff, V::Decode,
                   300, 200, 3},
        HeaderCase{"TiffBigEndian", Tiff(true, {{256, 4, 300}, {257, 3, 200}, {274, 3, 7}}), F::Tiff, V::Decode, 300,
                   200, 7},
        HeaderCase{"TiffOverPixels", Tiff(false, {{256, 4, 40000}, {257, 4, 40000}}), F::Tiff, V::OverCaps, 40000,
                   40000, 1},
        HeaderCase{"TiffWithoutSize", Tiff(false, {{274, 3, 2}}), F::Tiff, V::Decode, 0, 0, 2},
        // One side over the side cap is over the caps, whatever the missing other side would say.
        HeaderCase{"TiffTooWideWithoutHeight", Tiff(false, {{256, 4, 100000}}), F::Tiff, V::OverCaps, 100000, 0, 1},
        HeaderCase{"NotAPicture", Bytes{'h', 'e', 'l', 'l', 'o'}, F::Unknown, V::Decode, 0, 0, 1},
        HeaderCase{"Empty", Bytes{}, F::Unknown, V::Decode, 0, 0, 1}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) { return std::string(param.param.name); });

// The channels the stored values have, which a decoder may not keep (a grey PNG with alpha comes
// out of some decoders in colour, and its grey profile must still fit it).
TEST(PictureHeader, SaysHowManyColourChannelsTheStoredValuesHave) {
    auto jpegWith = [](std::uint8_t components) {
        Bytes b = Jpeg(40, 30);
        // The component count follows the frame header's precision, height and width.
        const std::uint8_t frameMarker[] = {0xFF, 0xC0};
        const auto sof = std::search(b.begin(), b.end(), std::begin(frameMarker), std::end(frameMarker));
        b[static_cast<std::size_t>(sof - b.begin()) + 9] = components;
        return b;
    };
    const std::pair<Bytes, int> cases[] = {
        {Png(30, 20, 0), 1}, {Png(30, 20, 4), 1}, {Png(30, 20, 2), 3}, {Png(30, 20, 3), 3},
        {Png(30, 20, 6), 3}, {Png(30, 20, 5), 0}, {jpegWith(1), 1},    {jpegWith(3), 3},
        {jpegWith(4), 4},    {jpegWith(2), 0},    {Bmp(37, 21), 0},
    };
    for (const auto& [bytes, channels] : cases) {
        MemorySource file(bytes.data(), bytes.size());
        EXPECT_EQ(ReadPictureHeader(file).channels, channels) << "case with " << channels;
    }
}

TEST(PictureHeader, EveryCutOfAFileIsReadWithoutOverrunningIt) {
    // Under the sanitizers: every prefix of every kind is read within its bytes, and a cut file
    // is never refused as over the caps when its size was not yet there.
    const Bytes files[] = {Jpeg(640, 480, 6),   Jpeg(640, 480, 3, true),
                           Png(30, 20),         Bmp(37, 21),
                           Gif(40, 30, 40, 30), Tiff(true, {{256, 4, 300}, {257, 3, 200}, {274, 3, 7}})};
    for (const Bytes& file : files) {
        for (std::size_t n = 0; n <= file.size(); ++n) {
            const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            const PictureHeader h = Read(cut);
            EXPECT_NE(h.verdict, HeaderVerdict::OverCaps) << n;
            EXPECT_GE(h.orientation, 1);
            EXPECT_LE(h.orientation, 8);
        }
    }
}

TEST(PictureHeader, ASegmentRunningPastTheEndIsLeftToTheDecoder) {
    Bytes b{0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f', 0, 0};
    const PictureHeader h = Read(b);
    EXPECT_EQ(h.format, PictureFormat::Jpeg);
    EXPECT_EQ(h.verdict, HeaderVerdict::Decode);
    EXPECT_EQ(h.orientation, 1);
}

TEST(PictureHeader, ATiffDirectoryPointingOutsideItsBlockIsUnreadable) {
    Bytes t = Tiff(false, {{274, 3, 6}});
    t[4] = 0xF0; // the first directory's offset, far past the end
    MemorySource source(t);
    const TiffDirectory d = ReadTiffDirectory(source);
    EXPECT_FALSE(d.readable);
    EXPECT_EQ(d.orientation, 1);
}

// A TIFF directory holding only an orientation entry of the given type and count; values that do
// not fit the entry's four bytes follow the directory, where the entry points.
Bytes TiffOrientation(bool bigEndian, unsigned type, std::uint32_t count, std::int64_t value) {
    Bytes b;
    auto put16 = [&](unsigned v) { bigEndian ? Be16(b, v) : Le16(b, v); };
    auto put32 = [&](std::uint32_t v) { bigEndian ? Be32(b, v) : Le32(b, v); };
    const unsigned size = type == 1 ? 1 : (type == 3 || type == 8) ? 2 : 4;
    Bytes values;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint32_t>(i == 0 ? value : 1);
        if (size == 1) {
            values.push_back(static_cast<std::uint8_t>(v));
        } else if (size == 2) {
            bigEndian ? Be16(values, v & 0xFFFF) : Le16(values, v & 0xFFFF);
        } else {
            bigEndian ? Be32(values, v) : Le32(values, v);
        }
    }
    Append(b, bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'});
    put16(42);
    put32(8);
    put16(1);
    put16(274);
    put16(type);
    put32(count);
    if (values.size() > 4) {
        put32(8 + 2 + 12 + 4); // just past the directory
    } else {
        values.resize(4, 0);
        Append(b, values);
    }
    put32(0);
    if (values.size() > 4) {
        Append(b, values);
    }
    return b;
}

struct OrientationCase {
    const char* name;
    unsigned type;
    std::uint32_t count;
    std::int64_t value;
    int orientation;
};

class ReadsOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(ReadsOrientation, InEitherByteOrder) {
    const OrientationCase& c = GetParam();
    for (const bool big : {false, true}) {
        Bytes t = TiffOrientation(big, c.type, c.count, c.value);
        MemorySource source(t);
        EXPECT_EQ(ReadTiffDirectory(source).orientation, c.orientation) << (big ? "big-endian" : "little-endian");
        // The same directory as a JPEG's EXIF block.
        Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE1};
        Bytes exif{'E', 'x', 'i', 'f', 0, 0};
        Append(exif, t);
        Be16(jpeg, static_cast<unsigned>(exif.size() + 2));
        Append(jpeg, exif);
        Append(jpeg, {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x18, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9});
        EXPECT_EQ(Read(jpeg).orientation, c.orientation) << (big ? "big-endian" : "little-endian");
    }
}

INSTANTIATE_TEST_SUITE_P(
    PictureHeader, ReadsOrientation,
    ::testing::Values(OrientationCase{"Byte", 1, 1, 6, 6}, OrientationCase{"Short", 3, 1, 6, 6},
                      OrientationCase{"Long", 4, 1, 8, 8}, OrientationCase{"SignedShort", 8, 1, 5, 5},
                      OrientationCase{"SignedLong", 9, 1, 6, 6},
                      // Counts above one: the first value, in the entry or where it points.
                      OrientationCase{"FourBytes", 1, 4, 7, 7}, OrientationCase{"BytesPastTheEntry", 1, 6, 3, 3},
                      OrientationCase{"ThreeShorts", 3, 3, 2, 2}, OrientationCase{"TwoLongs", 4, 2, 8, 8},
                      OrientationCase{"TwoSignedLongs", 9, 2, 6, 6},
                      // Out of 1 to 8, or not an integer: as stored.
                      OrientationCase{"SignedShortNegative", 8, 1, -6, 1},
                      OrientationCase{"SignedLongNegative", 9, 1, -1, 1},
                      OrientationCase{"LongAboveSixteenBits", 4, 1, 0x10006, 1},
                      OrientationCase{"ByteNine", 1, 1, 9, 1}, OrientationCase{"CountZero", 3, 0, 6, 1},
                      OrientationCase{"Rational", 5, 1, 6, 1}, OrientationCase{"Ascii", 2, 1, 6, 1}),
    [](const ::testing::TestParamInfo<OrientationCase>& param) { return std::string(param.param.name); });

TEST(PictureHeader, AnOrientationPointingPastTheEndIsAsStored) {
    Bytes t = TiffOrientation(false, 3, 3, 6);
    t.resize(t.size() - 5); // the first value is cut
    MemorySource source(t);
    EXPECT_EQ(ReadTiffDirectory(source).orientation, 1);
}

TEST(PictureHeader, VerdictOnSizeHoldsTheCaps) {
    EXPECT_EQ(VerdictOnSize(kMaxPictureSide, 1), HeaderVerdict::Decode);
    EXPECT_EQ(VerdictOnSize(kMaxPictureSide + 1ull, 1), HeaderVerdict::OverCaps);
    EXPECT_EQ(VerdictOnSize(1, kMaxPictureSide + 1ull), HeaderVerdict::OverCaps);
    EXPECT_EQ(VerdictOnSize(12247, 12247), HeaderVerdict::Decode); // 149.99 megapixels
    EXPECT_EQ(VerdictOnSize(12248, 12248), HeaderVerdict::OverCaps);
    EXPECT_EQ(VerdictOnSize(0xFFFFFFFFull, 0xFFFFFFFFull), HeaderVerdict::OverCaps);
}

} // namespace
} // namespace velmorant
