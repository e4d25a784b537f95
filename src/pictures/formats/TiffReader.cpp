/*
 * Reads directory entries and integer values from a TIFF structure in either byte order. Open has
 * to succeed first, because it sets the byte order and the first directory's offset that later
 * calls depend on. Entry then works out where an entry's values lie, Find searches a directory
 * through it, and FirstInteger reads the value from the place Entry recorded.
 */
#include "pictures/formats/TiffReader.h"

#include <cstring>

namespace velmorant {

namespace {

unsigned ValueSize(std::uint16_t type) {
    switch (type) {
    case kTiffByte:
    case kTiffAscii:
    case kTiffUndefined:
    case 6: // SBYTE
        return 1;
    case kTiffShort:
    case kTiffSShort:
        return 2;
    case kTiffLong:
    case kTiffSLong:
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        return 0;
    }
}

} // namespace

bool TiffReader::Open() {
    char order[2] = {};
    std::uint16_t magic = 0;
    if (!source_.ReadAt(0, order, 2)) {
        return false;
    }
    if (std::memcmp(order, "II", 2) == 0) {
        big_ = false;
    } else if (std::memcmp(order, "MM", 2) == 0) {
        big_ = true;
    } else {
        return false;
    }
    // big_ is already set here, so the magic number is read in the file's own order.
    return Read16(2, magic) && magic == 42 && Read32(4, first_);
}

std::optional<TiffEntry> TiffReader::Entry(std::uint64_t directory, std::uint32_t i) {
    // Entries of 12 bytes follow a 2-byte count: entry 3 of a directory at 8 starts at 8 + 2 + 36
    // = 46.
    const std::uint64_t at = directory + 2 + 12ull * i;
    TiffEntry entry;
    if (!Read16(at, entry.tag) || !Read16(at + 2, entry.type) || !Read32(at + 4, entry.count)) {
        return std::nullopt;
    }
    entry.valuesAt = at + 8;
    const unsigned size = ValueSize(entry.type);
    // Two SHORTs fill the four bytes in place; three need 6, so the field holds an offset instead.
    // The product is 64-bit because a large count would wrap in 32. Unknown types have size 0 and
    // stay in place.
    if (size != 0 && static_cast<std::uint64_t>(entry.count) * size > 4) {
        std::uint32_t offset = 0;
        if (!Read32(at + 8, offset)) {
            return std::nullopt;
        }
        entry.valuesAt = offset;
    }
    return entry;
}

std::optional<TiffEntry> TiffReader::Find(std::uint64_t directory, std::uint16_t tag) {
    std::uint16_t entries = 0;
    if (!Read16(directory, entries)) {
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::optional<TiffEntry> entry = Entry(directory, i);
        if (!entry) {
            // An unreadable entry ends the search, even if the tag might come later.
            return std::nullopt;
        }
        if (entry->tag == tag) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> TiffReader::FirstInteger(const TiffEntry& entry) {
    if (entry.count == 0) {
        return std::nullopt;
    }
    std::uint8_t b = 0;
    std::uint16_t v16 = 0;
    std::uint32_t v32 = 0;
    switch (entry.type) {
    case kTiffByte:
        return source_.ReadByte(entry.valuesAt, b) ? std::optional<std::int64_t>(b) : std::nullopt;
    // Short values sit at the start of the four-byte field, so reading them at their own width
    // works in both byte orders.
    case kTiffShort:
        return Read16(entry.valuesAt, v16) ? std::optional<std::int64_t>(v16) : std::nullopt;
    case kTiffSShort:
        // Sign extension matters: 0xFFFF becomes -1, not 65535.
        return Read16(entry.valuesAt, v16) ? std::optional<std::int64_t>(static_cast<std::int16_t>(v16)) : std::nullopt;
    case kTiffLong:
        return Read32(entry.valuesAt, v32) ? std::optional<std::int64_t>(v32) : std::nullopt;
    case kTiffSLong:
        return Read32(entry.valuesAt, v32) ? std::optional<std::int64_t>(static_cast<std::int32_t>(v32)) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace velmorant
