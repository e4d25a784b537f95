#include "pictures/formats/MetafileRecords.h"

#include "pictures/formats/ByteOrder.h"

namespace velmorant {

namespace {

constexpr std::size_t kMetaHeaderBytes = 18;

// Records that put a new object into the metafile's object table.
bool CreatesObject(std::uint16_t function) {
    switch (function) {
    case 0x00F7: // META_CREATEPALETTE
    case 0x01F9: // META_CREATEPATTERNBRUSH
    case 0x0142: // META_DIBCREATEPATTERNBRUSH
    case 0x02FA: // META_CREATEPENINDIRECT
    case 0x02FB: // META_CREATEFONTINDIRECT
    case 0x02FC: // META_CREATEBRUSHINDIRECT
    case 0x06FF: // META_CREATEREGION
        return true;
    default:
        return false;
    }
}

// How many object-table indices a record starts its parameters with.
unsigned ObjectIndexParameters(std::uint16_t function) {
    switch (function) {
    case 0x012D: // META_SELECTOBJECT
    case 0x01F0: // META_DELETEOBJECT
    case 0x0234: // META_SELECTPALETTE
    case 0x012C: // META_SELECTCLIPREGION
    case 0x012A: // META_INVERTREGION
    case 0x012B: // META_PAINTREGION
        return 1;
    case 0x0228: // META_FILLREGION: region, brush
    case 0x0429: // META_FRAMEREGION: region, brush, ...
        return 2;
    default:
        return 0;
    }
}

} // namespace

WmfCheck CheckWmfRecords(const std::uint8_t* data, std::size_t size) {
    WmfCheck check;
    if (size < kMetaHeaderBytes) {
        return check;
    }
    // METAHEADER: type, header words, version, size (2 words), objects, largest record, 0.
    const std::uint16_t type = Le16(data);
    const std::uint16_t headerWords = Le16(data + 2);
    const std::uint16_t version = Le16(data + 4);
    const std::uint16_t objects = Le16(data + 10);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0300 && version != 0x0100)) {
        return check;
    }
    std::size_t offset = kMetaHeaderBytes;
    // Objects alive at once must fit the header's object table: GDI drops (and leaks) one that
    // finds no free slot.
    unsigned liveObjects = 0;
    while (offset + 6 <= size) {
        const std::uint32_t words = Le32(data + offset);
        const std::uint16_t function = Le16(data + offset + 4);
        if (words < 3 || words > (size - offset) / 2) {
            return check;
        }
        if (function == 0) { // META_EOF
            check.sound = true;
            return check;
        }
        if (CreatesObject(function) && ++liveObjects > objects) {
            return check;
        }
        // GDI looks an object index up in the table without a bounds check.
        const unsigned indices = ObjectIndexParameters(function);
        if (indices > words - 3) {
            return check;
        }
        for (unsigned k = 0; k < indices; ++k) {
            if (Le16(data + offset + 6 + std::size_t{2} * k) >= objects) {
                return check;
            }
        }
        if (function == 0x01F0 && liveObjects > 0) { // META_DELETEOBJECT
            --liveObjects;
        }
        if (function == 0x020C && words >= 5 && !check.hasWindowExt) { // META_SETWINDOWEXT: y, x
            const auto y = static_cast<std::int16_t>(Le16(data + offset + 6));
            const auto x = static_cast<std::int16_t>(Le16(data + offset + 8));
            check.extWidth = x < 0 ? -x : x;
            check.extHeight = y < 0 ? -y : y;
            check.hasWindowExt = check.extWidth > 0 && check.extHeight > 0;
        }
        offset += static_cast<std::size_t>(words) * 2;
    }
    return check; // no end record
}

bool CheckEmfRecords(const std::uint8_t* data, std::size_t size, std::uint32_t length) {
    if (length > size) {
        return false;
    }
    constexpr std::uint32_t kEmrEof = 14;
    std::size_t offset = 0;
    while (offset + 8 <= length) {
        const std::uint32_t type = Le32(data + offset);
        const std::uint32_t recordSize = Le32(data + offset + 4);
        if (recordSize < 8 || recordSize % 4 != 0 || recordSize > length - offset) {
            return false;
        }
        offset += recordSize;
        if (type == kEmrEof) {
            return true;
        }
    }
    return false;
}

} // namespace velmorant
