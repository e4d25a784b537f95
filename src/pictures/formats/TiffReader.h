#pragma once
// A TIFF structure in either byte order, at offset 0 of its source: the form of TIFF files and of
// EXIF blocks. Reads directory entries; follows no compression. Portable.

#include "pictures/formats/ByteSource.h"

#include <cstdint>
#include <optional>

namespace velmorant {

inline constexpr std::uint16_t kTiffByte = 1;
inline constexpr std::uint16_t kTiffAscii = 2;
inline constexpr std::uint16_t kTiffShort = 3;
inline constexpr std::uint16_t kTiffLong = 4;
inline constexpr std::uint16_t kTiffUndefined = 7;
inline constexpr std::uint16_t kTiffSShort = 8;
inline constexpr std::uint16_t kTiffSLong = 9;

// One directory entry: where its values are (in the entry itself when they fit its four bytes).
struct TiffEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint64_t valuesAt = 0;
};

class TiffReader {
public:
    explicit TiffReader(ByteSource& source) : source_(source) {}
    // Reads the byte order and the magic number; false when this is no TIFF structure (BigTIFF is not followed).
    bool Open();
    std::uint32_t FirstDirectory() const { return first_; }
    bool Read16(std::uint64_t offset, std::uint16_t& v) {
        return big_ ? source_.ReadBe16(offset, v) : source_.ReadLe16(offset, v);
    }
    bool Read32(std::uint64_t offset, std::uint32_t& v) {
        return big_ ? source_.ReadBe32(offset, v) : source_.ReadLe32(offset, v);
    }
    // The i-th entry of the directory at `directory`; nullopt when it lies outside the source.
    std::optional<TiffEntry> Entry(std::uint64_t directory, std::uint32_t i);
    // The entry with this tag in the directory at `directory`.
    std::optional<TiffEntry> Find(std::uint64_t directory, std::uint16_t tag);
    // The first value of an entry of any integer type (BYTE, SHORT, LONG, SSHORT, SLONG).
    std::optional<std::int64_t> FirstInteger(const TiffEntry& entry);
    // The first integer value of the entry with this tag in the directory at `directory`.
    std::optional<std::int64_t> IntegerOf(std::uint64_t directory, std::uint16_t tag) {
        const std::optional<TiffEntry> entry = Find(directory, tag);
        return entry ? FirstInteger(*entry) : std::nullopt;
    }
    ByteSource& Source() { return source_; }

private:
    ByteSource& source_;
    bool big_ = false;
    std::uint32_t first_ = 0;
};

} // namespace velmorant
