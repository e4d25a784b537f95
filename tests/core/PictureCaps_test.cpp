/*
 * Pins down how the limits on a picture's pixel count and DIB size grow with the address space of
 * the process, and what the header check makes of concrete sizes under them. A table pairs address
 * spaces with the two expected caps; a second test computes the caps for two of those spaces and
 * hands them to VerdictOnSize.
 */
#include "pictures/formats/PictureCaps.h"
#include "pictures/formats/PictureHeader.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velmorant {
namespace {

// The 64-bit type carries through the products below: 4 * kGiB is 2^32, which would wrap to 0 in
// 32 bits.
constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kGiB = kKiB * kKiB * kKiB;

// A totalVirtual of 0 means the size is not known and expects the same caps as 2 GB.
struct SpaceCase {
    const char* name;
    std::uint64_t totalVirtual;
    std::uint64_t maxPixels;
    std::uint64_t maxDibBytes;
};

// The address spaces a 32-bit process meets, as GlobalMemoryStatusEx gives them, and a 64-bit one.
const SpaceCase kSpaces[] = {
    {"not known", 0, 150'000'000, 1 * kGiB},
    {"a 32-bit Windows, or WoW64 without the flag", 2 * kGiB - 128 * kKiB, 150'000'000, 1 * kGiB},
    {"exactly 2 GB", 2 * kGiB, 150'000'000, 1 * kGiB},
    {"2 GB and a little: the first step stays at 150 megapixels", 2 * kGiB + 100 * kKiB* kKiB, 150'000'000,
     1 * kGiB + 50 * kKiB* kKiB},
    {"a 32-bit Windows with the 3 GB switch", 3 * kGiB - 128 * kKiB, (1 * kGiB - 128 * kKiB) / 4 * 3 / 4,
     (3 * kGiB - 128 * kKiB) / 2},
    {"WoW64 with the flag", 4 * kGiB - 128 * kKiB, (2 * kGiB - 128 * kKiB) / 4 * 3 / 4, (4 * kGiB - 128 * kKiB) / 2},
    {"a 64-bit process: a 32-bit frame buffer's count and 2 GB of DIB", 128ull * 1024 * kGiB, 0xFFFFFFFFull / 4,
     2 * kGiB},
    {"the largest number there is", ~0ull, 0xFFFFFFFFull / 4, 2 * kGiB},
};

// Up to 2 GB the caps sit at a floor of 150 million pixels and 1 GiB. Above it the DIB cap is half
// the space, at most 2 GiB, and the pixel cap is three quarters of a fourth of the bytes beyond 2
// GB, once that passes the floor. An extra 100 MiB gives only about 19.7 million, so 150 million
// stays; 3 GB less 128 KiB gives about 201.3 million.
TEST(PictureCaps, TheCapsFollowTheAddressSpace) {
    for (const SpaceCase& c : kSpaces) {
        const PictureCaps caps = CapsForAddressSpace(c.totalVirtual);
        EXPECT_EQ(caps.maxPixels, c.maxPixels) << c.name;
        EXPECT_EQ(caps.maxDibBytes, c.maxDibBytes) << c.name;
    }
}

// The larger space allows about 402.6 million pixels, so 400 megapixels decode there and 410 do
// not. 65536 x 100 is only about 6.6 million pixels: the side cap alone refuses it, and more
// address space does not raise that cap.
TEST(PictureCaps, A300MegapixelPanoramaFitsA4GbProcessOnlyAndTheSideCapStays) {
    const PictureCaps two = CapsForAddressSpace(2 * kGiB - 128 * kKiB);
    const PictureCaps four = CapsForAddressSpace(4 * kGiB - 128 * kKiB);
    EXPECT_EQ(two, kCapsOf2GB);
    struct Size {
        std::uint64_t width, height;
        HeaderVerdict onTwo, onFour;
    };
    const Size sizes[] = {
        {12247, 12247, HeaderVerdict::Decode, HeaderVerdict::Decode},     // 149.99 megapixels
        {20000, 10000, HeaderVerdict::OverCaps, HeaderVerdict::Decode},   // 200 megapixels
        {30000, 10000, HeaderVerdict::OverCaps, HeaderVerdict::Decode},   // 300 megapixels
        {40000, 10000, HeaderVerdict::OverCaps, HeaderVerdict::Decode},   // 400 megapixels
        {41000, 10000, HeaderVerdict::OverCaps, HeaderVerdict::OverCaps}, // 410 megapixels
        {65535, 4000, HeaderVerdict::OverCaps, HeaderVerdict::Decode},    // the longest side
        {65536, 100, HeaderVerdict::OverCaps, HeaderVerdict::OverCaps},   // one over it
        {100, 65536, HeaderVerdict::OverCaps, HeaderVerdict::OverCaps},
    };
    for (const Size& s : sizes) {
        EXPECT_EQ(VerdictOnSize(s.width, s.height, two), s.onTwo) << s.width << " x " << s.height;
        EXPECT_EQ(VerdictOnSize(s.width, s.height, four), s.onFour) << s.width << " x " << s.height;
    }
    // Without caps of its own, the header reader keeps those of 2 GB.
    EXPECT_EQ(VerdictOnSize(30000, 10000), HeaderVerdict::OverCaps);
}

} // namespace
} // namespace velmorant
