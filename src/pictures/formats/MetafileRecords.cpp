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

namespace {

// An enhanced-metafile record that names an entry of the metafile's object table: its type, where
// the index stands in it, and whether a stock object (the index's high bit set) may stand there.
struct ObjectIndexAt {
    std::uint32_t type;
    std::uint32_t offset;
    bool stock;
};
constexpr ObjectIndexAt kEmfObjectIndices[] = {
    {37, 8, true},   // EMR_SELECTOBJECT
    {40, 8, false},  // EMR_DELETEOBJECT
    {48, 8, true},   // EMR_SELECTPALETTE
    {38, 8, false},  // EMR_CREATEPEN
    {39, 8, false},  // EMR_CREATEBRUSHINDIRECT
    {49, 8, false},  // EMR_CREATEPALETTE
    {50, 8, false},  // EMR_SETPALETTEENTRIES
    {51, 8, false},  // EMR_RESIZEPALETTE
    {71, 28, false}, // EMR_FILLRGN: its brush
    {72, 28, false}, // EMR_FRAMERGN: its brush
    {82, 8, false},  // EMR_EXTCREATEFONTINDIRECTW
    {93, 8, false},  // EMR_CREATEMONOBRUSH
    {94, 8, false},  // EMR_CREATEDIBPATTERNBRUSHPT
    {95, 8, false},  // EMR_EXTCREATEPEN
    {99, 8, false},  // EMR_CREATECOLORSPACE
    {100, 8, false}, // EMR_SETCOLORSPACE
    {101, 8, false}, // EMR_DELETECOLORSPACE
    {122, 8, false}, // EMR_CREATECOLORSPACEW
};

// GDI reads and writes the object table at whatever index a record gives: an index must name one
// of the header's nHandles entries other than the first (the metafile's own), or a stock object
// where one may stand.
bool ObjectIndexSound(const std::uint8_t* record, std::uint32_t type, std::uint32_t recordSize, std::uint32_t objects) {
    for (const ObjectIndexAt& at : kEmfObjectIndices) {
        if (at.type != type) {
            continue;
        }
        if (recordSize < at.offset + 4) {
            return false;
        }
        const std::uint32_t index = Le32(record + at.offset);
        if ((index & 0x80000000u) != 0) {
            return at.stock;
        }
        return index >= 1 && index < objects;
    }
    return true;
}

} // namespace

bool CheckEmfRecords(const std::uint8_t* data, std::size_t size, std::uint32_t length) {
    // The header's nHandles, the size of the object table GDI makes for the records.
    constexpr std::size_t kHandlesAt = 56;
    if (length > size || length < kHandlesAt + 2) {
        return false;
    }
    const std::uint32_t objects = Le16(data + kHandlesAt);
    constexpr std::uint32_t kEmrEof = 14;
    std::size_t offset = 0;
    while (offset + 8 <= length) {
        const std::uint32_t type = Le32(data + offset);
        const std::uint32_t recordSize = Le32(data + offset + 4);
        if (recordSize < 8 || recordSize % 4 != 0 || recordSize > length - offset) {
            return false;
        }
        if (!ObjectIndexSound(data + offset, type, recordSize, objects)) {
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
