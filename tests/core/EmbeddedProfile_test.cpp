/*
 * Builds small JPEG and TIFF files in memory and checks which colour profile is found in them and
 * what colour space follows from it. The segment builders feed Jpeg, whose bytes go through Read
 * to ReadEmbeddedProfile; the result holds the raw ICC bytes and a flag for Adobe RGB named by
 * EXIF. SpaceOfProfile turns that result into a space, and ProfileFitsChannels tells whether the
 * space suits a frame's channel count. The shared profile constants are initialised in the order
 * they are defined, so the halves must stay below the whole.
 */
#include "pictures/colour/EmbeddedProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::bytes;

// An APP2 ICC_PROFILE chunk: number of count, carrying part.
Bytes IccChunk(unsigned number, unsigned count, const Bytes& part) {
    Bytes b{0xFF, 0xE2};
    // The length counts its own two bytes and the 14 of the name with its NUL, the number and the
    // count, but not the marker. It is 16 bits wide, so a part can hold at most 65535 - 16 = 65519
    // bytes.
    Be16(b, static_cast<unsigned>(2 + 14 + part.size()));
    Append(b, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0});
    b.push_back(static_cast<std::uint8_t>(number));
    b.push_back(static_cast<std::uint8_t>(count));
    Append(b, part);
    return b;
}

// An EXIF block naming a colour space (1 sRGB, 0xFFFF uncalibrated) and an interoperability index.
Bytes ExifSegment(unsigned colourSpace, const char* index) {
    // Offsets count from this block's own first byte, not from the segment's. A directory takes 2
    // bytes for its entry count, 12 per entry and 4 for the next directory's offset: 8 + 18 = 26,
    // then 26 + 2 + 24 + 4 = 56. An added entry moves the offsets after it.
    Bytes t{'M', 'M', 0, 42, 0, 0, 0, 8};
    // IFD0 at 8: one entry, the EXIF directory at 26.
    Append(t, {0, 1, 0x87, 0x69, 0, 4, 0, 0, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0});
    // The EXIF directory at 26: the colour space and the interoperability directory at 56.
    Append(t, {0, 2, 0xA0, 0x01, 0, 3, 0, 0, 0, 1});
    // A 16-bit value sits in the first two of the entry's four value bytes; the zeros after it
    // fill the rest.
    Be16(t, colourSpace);
    Be16(t, 0);
    Append(t, {0xA0, 0x05, 0, 4, 0, 0, 0, 1, 0, 0, 0, 56, 0, 0, 0, 0});
    // The interoperability directory at 56: its index, four ASCII bytes in the entry.
    Append(t, {0, 1, 0, 1, 0, 2, 0, 0, 0, 4});
    // Reads three characters, so `index` must have at least that many. With the NUL they are four
    // bytes, which fit in the entry itself and need no offset.
    Append(t, {static_cast<std::uint8_t>(index[0]), static_cast<std::uint8_t>(index[1]),
               static_cast<std::uint8_t>(index[2]), 0});
    Append(t, {0, 0, 0, 0});
    Bytes b{0xFF, 0xE1};
    Be16(b, static_cast<unsigned>(2 + 6 + t.size()));
    Append(b, {'E', 'x', 'i', 'f', 0, 0});
    Append(b, t);
    return b;
}

// A JPEG skeleton: the given segments stand between the JFIF segment and the header of a
// one-channel frame, 24 wide and 16 high. It has no quantisation or Huffman tables, so it serves
// for walking the segments, not for decoding.
Bytes Jpeg(const std::vector<Bytes>& segments) {
    Bytes b{0xFF, 0xD8};
    Append(b, {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    for (const Bytes& s : segments) {
        Append(b, s);
    }
    Append(b, {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x18, 0x01, 0x01, 0x11, 0x00});
    Append(b, {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12, 0x34, 0xFF, 0xD9});
    return b;
}

// Takes the bytes from `from` up to but not including `to`, so neighbouring parts can share a
// bound without overlapping. It needs from <= to <= b.size() and does not check it.
Bytes Part(const Bytes& b, std::size_t from, std::size_t to) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to));
}

EmbeddedProfile Read(const Bytes& file, PictureFormat format = PictureFormat::Jpeg) {
    MemorySource source(file);
    return ReadEmbeddedProfile(source, format);
}

const Bytes kProfile = icc::AdobeRgbProfile(4);

TEST(EmbeddedProfile, AJpegProfileInOneChunk) {
    EXPECT_EQ(Read(Jpeg({IccChunk(1, 1, kProfile)})).icc, kProfile);
}

TEST(EmbeddedProfile, AJpegProfileInChunksIsJoinedByTheirNumbers) {
    // The division rounds down and the last part takes the remainder: 500 bytes would split into
    // 166, 166 and 168.
    const std::size_t third = kProfile.size() / 3;
    const Bytes a = Part(kProfile, 0, third), b = Part(kProfile, third, 2 * third),
                c = Part(kProfile, 2 * third, kProfile.size());
    EXPECT_EQ(Read(Jpeg({IccChunk(1, 3, a), IccChunk(2, 3, b), IccChunk(3, 3, c)})).icc, kProfile);
    // Written out of order, with another segment between them.
    EXPECT_EQ(
        Read(Jpeg({IccChunk(3, 3, c), IccChunk(1, 3, a), Bytes{0xFF, 0xFE, 0, 4, 'h', 'i'}, IccChunk(2, 3, b)})).icc,
        kProfile);
}

struct BrokenChunks {
    const char* name;
    std::vector<Bytes> segments;
};

class IgnoresChunksThatDoNotAgree : public ::testing::TestWithParam<BrokenChunks> {};

TEST_P(IgnoresChunksThatDoNotAgree, AndTheProfileIsNone) {
    EXPECT_TRUE(Read(Jpeg(GetParam().segments)).icc.empty());
}

const Bytes kHalf1 = Part(kProfile, 0, kProfile.size() / 2);
const Bytes kHalf2 = Part(kProfile, kProfile.size() / 2, kProfile.size());

// Doubled carries both halves in full and repeats the first unchanged, so a repeat alone spoils
// the set. NumberZero holds the entire profile, but chunk numbers start at 1. Empty is numbered
// correctly and has no bytes to give.
INSTANTIATE_TEST_SUITE_P(
    EmbeddedProfile, IgnoresChunksThatDoNotAgree,
    ::testing::Values(BrokenChunks{"Missing", {IccChunk(1, 2, kHalf1)}},
                      BrokenChunks{"Doubled", {IccChunk(1, 2, kHalf1), IccChunk(1, 2, kHalf1), IccChunk(2, 2, kHalf2)}},
                      BrokenChunks{"CountsDisagree", {IccChunk(1, 2, kHalf1), IccChunk(2, 3, kHalf2)}},
                      BrokenChunks{"NumberZero", {IccChunk(0, 1, kProfile)}},
                      BrokenChunks{"NumberPastTheCount", {IccChunk(1, 2, kHalf1), IccChunk(3, 2, kHalf2)}},
                      BrokenChunks{"Empty", {IccChunk(1, 1, {})}}),
    [](const ::testing::TestParamInfo<BrokenChunks>& param) { return std::string(param.param.name); });

// Runs on the same broken sets as the test above. A bad set must drop the profile without ending
// the walk over the segments, or the EXIF block behind it would be missed.
TEST_P(IgnoresChunksThatDoNotAgree, AndAnExifBlockAfterThemIsStillRead) {
    std::vector<Bytes> segments = GetParam().segments;
    segments.push_back(ExifSegment(0xFFFF, "R03"));
    const EmbeddedProfile read = Read(Jpeg(segments));
    EXPECT_TRUE(read.icc.empty());
    EXPECT_TRUE(read.adobeRgbByExif);
}

TEST(EmbeddedProfile, GoodChunksAfterABadOneDoNotMendTheProfile) {
    // The bad chunk is the first; the two after it would make a whole profile on their own.
    EXPECT_TRUE(Read(Jpeg({IccChunk(0, 2, kHalf1), IccChunk(1, 2, kHalf1), IccChunk(2, 2, kHalf2)})).icc.empty());
}

TEST(EmbeddedProfile, ATiffProfileFromItsTag) {
    Bytes t{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
    Le16(t, 34675);
    Le16(t, 7);
    Le32(t, static_cast<std::uint32_t>(kProfile.size()));
    // Where the profile starts: after 8 bytes of header, 2 of entry count, 12 of entry and 4 of
    // next-directory offset, at 26.
    Le32(t, 8 + 2 + 12 + 4);
    Le32(t, 0);
    Append(t, kProfile);
    EXPECT_EQ(Read(t, PictureFormat::Tiff).icc, kProfile);
    // The tag still declares the full length, so the answer is no profile rather than a shortened
    // one.
    t.resize(t.size() - 1); // the profile runs past the end
    EXPECT_TRUE(Read(t, PictureFormat::Tiff).icc.empty());
}

// Both signs are needed: either one with a different partner leaves the flag unset. The flag is
// then enough for a space without any ICC bytes.
TEST(EmbeddedProfile, ExifNamesAdobeRgbByUncalibratedAndR03) {
    EXPECT_TRUE(Read(Jpeg({ExifSegment(0xFFFF, "R03")})).adobeRgbByExif);
    EXPECT_FALSE(Read(Jpeg({ExifSegment(0xFFFF, "R98")})).adobeRgbByExif);
    EXPECT_FALSE(Read(Jpeg({ExifSegment(1, "R03")})).adobeRgbByExif);
    EXPECT_FALSE(Read(Jpeg({})).adobeRgbByExif);

    const std::optional<ColourSpace> adobe = SpaceOfProfile(Read(Jpeg({ExifSegment(0xFFFF, "R03")})));
    ASSERT_TRUE(adobe.has_value());
    EXPECT_NEAR(adobe->toXyz[1][1], 0.6257, 1e-3); // Adobe RGB's green
}

// The cut profile sits in a correctly numbered chunk and still outranks EXIF: the answer is no
// space, not Adobe RGB.
TEST(EmbeddedProfile, AnEmbeddedProfileComesBeforeWhatExifSays) {
    const Bytes prophoto =
        icc::RgbProfile(2, icc::kProPhotoColorants, icc::CurvGamma(1.8), icc::CurvGamma(1.8), icc::CurvGamma(1.8));
    const std::optional<ColourSpace> space =
        SpaceOfProfile(Read(Jpeg({ExifSegment(0xFFFF, "R03"), IccChunk(1, 1, prophoto)})));
    ASSERT_TRUE(space.has_value());
    // Red's X tells the two candidates apart: about 0.80 for ProPhoto, about 0.61 for Adobe RGB.
    EXPECT_NEAR(space->toXyz[0][0], 0.7976, 1e-3);
    // A profile that does not read leaves the picture as stored.
    EXPECT_FALSE(SpaceOfProfile(Read(Jpeg({ExifSegment(0xFFFF, "R03"), IccChunk(1, 1, Part(prophoto, 0, 200))}))));
    EXPECT_FALSE(SpaceOfProfile(Read(Jpeg({}))).has_value());
}

TEST(EmbeddedProfile, EveryCutOfAFileIsReadWithoutOverrunningIt) {
    const Bytes file = Jpeg({ExifSegment(0xFFFF, "R03"), IccChunk(1, 2, kHalf1), IccChunk(2, 2, kHalf2)});
    for (std::size_t n = 0; n <= file.size(); ++n) {
        const EmbeddedProfile p = Read(Part(file, 0, n));
        // A cut between the two chunks leaves half a profile, which must come out as none and not
        // as a partial one.
        EXPECT_TRUE(p.icc.empty() || p.icc == kProfile) << n;
    }
}

TEST(EmbeddedProfile, AProfileFitsOnlyAFrameOfItsOwnChannels) {
    const std::optional<ColourSpace> rgb = SpaceOfProfile(EmbeddedProfile{kProfile, false});
    const Bytes greyBytes = icc::GreyProfile(icc::CurvGamma(2.2));
    const std::optional<ColourSpace> grey = SpaceOfProfile(EmbeddedProfile{greyBytes, false});
    // Stops here if either space is missing, since both are dereferenced below.
    ASSERT_TRUE(rgb && grey);
    EXPECT_TRUE(ProfileFitsChannels(*rgb, 3));
    EXPECT_TRUE(ProfileFitsChannels(*grey, 1));
    // Crossed, and either on CMYK: shown as stored.
    EXPECT_FALSE(ProfileFitsChannels(*grey, 3));
    EXPECT_FALSE(ProfileFitsChannels(*rgb, 1));
    EXPECT_FALSE(ProfileFitsChannels(*rgb, 4));
    EXPECT_FALSE(ProfileFitsChannels(*grey, 4));
    // Adobe RGB by EXIF is an RGB space.
    EXPECT_FALSE(ProfileFitsChannels(AdobeRgbSpace(), 1));
}

} // namespace
} // namespace velmorant
