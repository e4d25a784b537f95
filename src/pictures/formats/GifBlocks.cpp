/*
 * Walks a GIF from header to trailer without decoding pixels, stepping over extensions and images
 * by their lengths. WalkGif reads through a cache and moves one offset forward, which
 * SkipSubBlocks advances past the data. A broken structure ends the walk as not sound, while
 * running out of data can still pass once some image data has been seen. The sizes gathered so far
 * are returned either way.
 */
#include "pictures/formats/GifBlocks.h"

#include "pictures/formats/ByteOrder.h"

#include <cstring>

namespace velmorant {

namespace {

// Bit 7 says a table is there and the low three bits give its size: 0x91 gives 4 colours, 12
// bytes; 0xF7 gives 256 colours, 768 bytes.
std::uint64_t ColourTableBytes(std::uint8_t packed) {
    return (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u;
}

// Sub-blocks from offset up to and including their zero terminator; false when the file ends
// first (offset then stands at the end).
bool SkipSubBlocks(ByteSource& file, std::uint64_t& offset, unsigned& blocks) {
    const std::uint64_t size = file.Size();
    blocks = 0;
    while (offset < size) {
        std::uint8_t length = 0;
        if (!file.ReadByte(offset++, length)) {
            offset = size;
            return false;
        }
        if (length == 0) {
            return true;
        }
        // Only whole sub-blocks are counted, so a file cut off in an image's first one leaves
        // blocks at 0.
        if (length > size - offset) {
            offset = size;
            return false;
        }
        offset += length;
        ++blocks;
    }
    return false;
}

} // namespace

bool IsGif(ByteSource& file) {
    char signature[3] = {};
    return file.ReadAt(0, signature, 3) && std::memcmp(signature, "GIF", 3) == 0;
}

GifWalk WalkGif(ByteSource& source) {
    CachedSource file(source);
    GifWalk walk;
    const std::uint64_t size = file.Size();
    std::uint8_t header[13] = {};
    if (!file.ReadAt(0, header, sizeof(header)) ||
        (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0)) {
        return walk;
    }
    walk.screenWidth = Le16(header + 6);
    walk.screenHeight = Le16(header + 8);
    auto noteImage = [&walk](std::uint32_t width, std::uint32_t height) {
        if (static_cast<std::uint64_t>(width) * height >
            static_cast<std::uint64_t>(walk.largestWidth) * walk.largestHeight) {
            walk.largestWidth = width;
            walk.largestHeight = height;
        }
    };
    // A table running past the end puts offset beyond size: the loop is then skipped and, with no
    // image, the walk is not sound.
    std::uint64_t offset = 13 + ColourTableBytes(header[10]);
    unsigned images = 0;
    auto finish = [&walk](bool sound) {
        walk.sound = sound;
        return walk;
    };
    while (offset < size) {
        std::uint8_t introducer = 0;
        if (!file.ReadByte(offset++, introducer)) {
            return finish(false);
        }
        unsigned blocks = 0;
        if (introducer == 0x3B) {
            return finish(images > 0);
        }
        if (introducer == 0x21) {
            if (offset >= size) {
                return finish(false);
            }
            ++offset; // the label
            if (!SkipSubBlocks(file, offset, blocks)) {
                return finish(images > 0); // cut off after a whole image
            }
        } else if (introducer == 0x2C) {
            std::uint8_t descriptor[9] = {};
            if (!file.ReadAt(offset, descriptor, sizeof(descriptor))) {
                return finish(false);
            }
            const std::uint32_t width = Le16(descriptor + 4);
            const std::uint32_t height = Le16(descriptor + 6);
            const std::uint64_t table = ColourTableBytes(descriptor[8]);
            offset += 9;
            // The descriptor was read whole, so offset is at most size and the subtraction cannot
            // wrap.
            if (width == 0 || height == 0 || table > size - offset) {
                return finish(false);
            }
            // Noted before the image data is checked, so an image whose data is cut off counts
            // too.
            noteImage(width, height);
            offset += table;
            std::uint8_t codeSize = 0;
            if (!file.ReadByte(offset++, codeSize)) {
                return finish(false);
            }
            if (codeSize < kGifMinCodeSize || codeSize > kGifMaxCodeSize) {
                return finish(false);
            }
            if (!SkipSubBlocks(file, offset, blocks)) {
                return finish(blocks > 0 || images > 0); // a download cut off inside the image: its top shows
            }
            // An image whose data is only the terminator is refused, even after good ones.
            if (blocks == 0) {
                return finish(false);
            }
            ++images;
        } else {
            return finish(false);
        }
    }
    return finish(images > 0); // the trailer cut off: what was read shows
}

} // namespace velmorant
