/*
 * Checks the directory entries in turn and stops at the first that fails, leaving sound false with
 * the largest size found so far. An entry must first point inside the file; the image's first
 * bytes then choose between the PNG path, which takes the size from the image itself, and the
 * bitmap path, which compares the image's header with the entry and checks that its pixels fit.
 */
#include "pictures/formats/IconDirectory.h"

#include <cstring>

namespace velmorant {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

} // namespace

bool IsIconFile(ByteSource& file) {
    std::uint16_t reserved = 1, type = 0;
    return file.ReadLe16(0, reserved) && file.ReadLe16(2, type) && reserved == 0 && (type == 1 || type == 2);
}

IconCheck CheckIconDirectory(ByteSource& file) {
    IconCheck check;
    std::uint16_t count = 0;
    if (!IsIconFile(file) || !file.ReadLe16(4, count) || count == 0) {
        return check;
    }
    const std::uint64_t fileSize = file.Size();
    // The product is 64-bit because a PNG's sides are 32-bit numbers; of equal sizes the first
    // stays.
    auto note = [&check](std::uint32_t width, std::uint32_t height) {
        if (static_cast<std::uint64_t>(width) * height >
            static_cast<std::uint64_t>(check.largestWidth) * check.largestHeight) {
            check.largestWidth = width;
            check.largestHeight = height;
        }
    };
    for (std::uint16_t i = 0; i < count; ++i) {
        // Six header bytes, then 16 per entry: entry 2 starts at 38.
        const std::uint64_t entry = 6 + static_cast<std::uint64_t>(i) * 16;
        std::uint8_t entryWidth = 0, entryHeight = 0;
        std::uint32_t size = 0, offset = 0;
        // The offset is tested before it is subtracted, so the difference cannot wrap; a size of
        // at least 8 leaves room for the signature.
        if (!file.ReadByte(entry, entryWidth) || !file.ReadByte(entry + 1, entryHeight) ||
            !file.ReadLe32(entry + 8, size) || !file.ReadLe32(entry + 12, offset) || offset > fileSize ||
            size > fileSize - offset || size < 8) {
            return check;
        }
        std::uint8_t signature[8] = {};
        if (!file.ReadAt(offset, signature, 8)) {
            return check;
        }
        if (std::memcmp(signature, kPngSignature, 8) == 0) {
            std::uint32_t width = 0, height = 0;
            if (size < 24 || !file.ReadBe32(offset + 16, width) || !file.ReadBe32(offset + 20, height)) {
                return check;
            }
            note(width, height);
            continue;
        }
        // BITMAPINFOHEADER: size, width, height, planes, bit count, compression, ..., colours used.
        std::uint32_t headerSize = 0, compression = 0, coloursUsed = 0, rawWidth = 0, rawHeight = 0;
        std::uint16_t planes = 0, bits = 0;
        if (!file.ReadLe32(offset, headerSize) || headerSize < 40 || headerSize > size ||
            !file.ReadLe32(offset + 4, rawWidth) || !file.ReadLe32(offset + 8, rawHeight) ||
            !file.ReadLe16(offset + 12, planes) || !file.ReadLe16(offset + 14, bits) ||
            !file.ReadLe32(offset + 16, compression) || !file.ReadLe32(offset + 32, coloursUsed) || planes != 1 ||
            compression != 0) {
            return check;
        }
        // An entry has one byte per side, so 0 stands for 256.
        const std::uint32_t width = entryWidth ? entryWidth : 256;
        const std::uint32_t height = entryHeight ? entryHeight : 256;
        // The stored height covers colour rows and mask rows: a 32-pixel icon must say 64. A
        // negative height reads as a huge number and fails too.
        if (rawWidth != width || rawHeight != 2 * height) {
            return check;
        }
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            return check;
        }
        const std::uint64_t colours = bits <= 8 ? (coloursUsed ? coloursUsed : 1ull << bits) : coloursUsed;
        const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
        // For 32 x 32 at 4 bits with no colour count given, 40 header bytes, 16 colours of 4 bytes
        // and 32 rows of 16 bytes need 616.
        if (headerSize + colours * 4 + stride * height > size) {
            return check;
        }
        note(width, height);
    }
    check.sound = true;
    return check;
}

} // namespace velmorant
