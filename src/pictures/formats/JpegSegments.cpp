/*
 * Steps from marker to marker by the stored lengths without looking inside a segment; the file's
 * first two bytes are skipped unchecked.
 */
#include "pictures/formats/JpegSegments.h"

namespace velmorant {

void WalkJpegSegments(ByteSource& file, const JpegSegmentVisitor& visit) {
    const std::uint64_t size = file.Size();
    std::uint64_t offset = 2;
    while (offset < size) {
        std::uint8_t byte = 0;
        if (!file.ReadByte(offset, byte) || byte != 0xFF) {
            return;
        }
        while (byte == 0xFF) { // fill bytes before the marker
            if (!file.ReadByte(++offset, byte)) {
                return;
            }
        }
        const std::uint8_t marker = byte;
        ++offset;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0xD8) {
            continue; // no length follows
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return; // the end, or the first scan
        }
        std::uint16_t length = 0;
        // The length is not compared with the file size, so a visitor must allow for a body that
        // runs past the end.
        if (!file.ReadBe16(offset, length) || length < 2 || !visit(marker, offset, length)) {
            return;
        }
        // The length counts its own two bytes: at offset 4 with length 16, the next marker is at
        // 20.
        offset += length;
    }
}

} // namespace velmorant
