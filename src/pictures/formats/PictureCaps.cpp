#include "pictures/formats/PictureCaps.h"

#include <algorithm>

namespace velmorant {

PictureCaps CapsForAddressSpace(std::uint64_t totalVirtualBytes) {
    constexpr std::uint64_t kBase = 2ull << 30;
    // A frame buffer's size is a 32-bit count of bytes in the decoders.
    constexpr std::uint64_t kMostPixels = 0xFFFFFFFFull / kFrameBytesPerPixel;
    constexpr std::uint64_t kMostDibBytes = 2ull << 30;
    if (totalVirtualBytes <= kBase) {
        return kCapsOf2GB;
    }
    const std::uint64_t above = totalVirtualBytes - kBase;
    // Divided before it is multiplied, so that no address space overflows the product.
    const std::uint64_t framePixels = above / 4 * 3 / kFrameBytesPerPixel;
    PictureCaps caps;
    caps.maxPixels = std::clamp(framePixels, kCapsOf2GB.maxPixels, kMostPixels);
    caps.maxDibBytes = std::clamp(totalVirtualBytes / 2, kCapsOf2GB.maxDibBytes, kMostDibBytes);
    return caps;
}

} // namespace velmorant
