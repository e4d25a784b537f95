#pragma once
// How big a raster picture the loader decodes, set from the address space the process really has.
// Decoders may hold the whole frame at 3 or 4 bytes a pixel (Wine's JPEG decoder does, before the
// size can even be asked), which must fit beside everything else the process holds: the caps count
// the larger, kFrameBytesPerPixel, whatever the format; and the
// decoders' row and scaling arithmetic is 32-bit, which a side above 65535 overflows. Portable.

#include <cstdint>

namespace velmorant {

struct PictureCaps {
    // The most pixels a frame may have.
    std::uint64_t maxPixels = 0;
    // The largest 32-bit DIB the loader makes of the part it keeps.
    std::uint64_t maxDibBytes = 0;
    friend bool operator==(const PictureCaps&, const PictureCaps&) = default;
};

inline constexpr std::uint32_t kMaxPictureSide = 65535;
// What a decoder's frame and the loader's DIB hold a pixel in, at most.
inline constexpr std::uint64_t kFrameBytesPerPixel = 4;

// A 32-bit process of 2 GB: 150 megapixels is 600 MB of frame, well above any camera, and the
// kept part's DIB may take half the space.
inline constexpr PictureCaps kCapsOf2GB{150'000'000ull, 1ull << 30};

// The caps for a process whose user address space is this many bytes (GlobalMemoryStatusEx's
// ullTotalVirtual): 2 GB or less, kCapsOf2GB; beyond that, a large-address-aware process on a
// 64-bit system (or with the 3 GB switch) has the space above 2 GB free in one run, and a frame may
// take three quarters of it at 4 bytes a pixel, the last quarter the margin for the kept part, the
// decoder's rows and the file's bytes: about 400 megapixels with 4 GB. Never more than a 32-bit
// frame buffer can count (4 GB at 4 bytes a pixel), nor a DIB over 2 GB.
PictureCaps CapsForAddressSpace(std::uint64_t totalVirtualBytes);

} // namespace velmorant
