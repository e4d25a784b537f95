/*
 * Collects what a JPEG or TIFF file says about its colours into an EmbeddedProfile, and turns that
 * into a space to convert from. ReadEmbeddedProfile puts a cache over the source and hands it to
 * the format's reader, which fills in the raw ICC bytes and the EXIF flag independently of each
 * other, without parsing the profile. SpaceOfProfile then parses the bytes, and the flag counts
 * only when there are none. ProfileFitsChannels compares the resulting space with a frame's
 * channels.
 */
#include "pictures/colour/EmbeddedProfile.h"

#include "pictures/colour/IccProfile.h"
#include "pictures/formats/JpegSegments.h"
#include "pictures/formats/TiffReader.h"

#include <cstring>

namespace velmorant {

namespace {

// The EXIF and interoperability directory tags hold offsets of further directories, which
// NamesAdobeRgb follows one after the other.
constexpr std::uint16_t kExifDirectoryTag = 0x8769;
constexpr std::uint16_t kColourSpaceTag = 0xA001;
constexpr std::uint16_t kInteroperabilityTag = 0xA005;
constexpr std::uint16_t kInteroperabilityIndexTag = 0x0001;
constexpr std::uint16_t kIccProfileTag = 34675;

// EXIF's colour space 0xFFFF ("uncalibrated") with the interoperability index "R03" (DCF's
// option file, Adobe RGB), found from a TIFF structure's first directory.
bool NamesAdobeRgb(TiffReader& tiff) {
    const std::optional<std::int64_t> exifAt = tiff.IntegerOf(tiff.FirstDirectory(), kExifDirectoryTag);
    // The value is cast to an unsigned offset below, so zero and negative ones are turned away
    // first.
    if (!exifAt || *exifAt <= 0) {
        return false;
    }
    const std::optional<std::int64_t> space = tiff.IntegerOf(static_cast<std::uint64_t>(*exifAt), kColourSpaceTag);
    if (!space || *space != 0xFFFF) {
        return false;
    }
    const std::optional<std::int64_t> interopAt =
        tiff.IntegerOf(static_cast<std::uint64_t>(*exifAt), kInteroperabilityTag);
    if (!interopAt || *interopAt <= 0) {
        return false;
    }
    const std::optional<TiffEntry> index = tiff.Find(static_cast<std::uint64_t>(*interopAt), kInteroperabilityIndexTag);
    char text[3] = {};
    // Type and count are tested before the read, so the three bytes belong to the value; the
    // text's terminator is not compared.
    return index && index->type == kTiffAscii && index->count >= 3 && tiff.Source().ReadAt(index->valuesAt, text, 3) &&
           std::memcmp(text, "R03", 3) == 0;
}

EmbeddedProfile ReadJpegProfile(ByteSource& file) {
    static const char kIcc[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    static const char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    EmbeddedProfile result;
    // Where each chunk is, by its number (1 to count); a chunk is 1 to 65519 bytes.
    struct Chunk {
        std::uint64_t at = 0;
        std::uint16_t bytes = 0;
    };
    // Indexed by the chunk's one-byte number, so 256 slots cover whatever number a file gives;
    // assembly starts at slot 1.
    Chunk chunks[256];
    unsigned count = 0;
    bool sound = true;
    std::size_t total = 0;
    std::uint64_t exifAt = 0;
    std::uint16_t exifBytes = 0;
    WalkJpegSegments(file, [&](std::uint8_t marker, std::uint64_t at, std::uint16_t length) {
        char tag[12] = {};
        std::uint8_t numbers[2] = {}; // this chunk's number, and how many there are
        if (marker == 0xE2 && length >= 2 + 14 && file.ReadAt(at + 2, tag, 12) && std::memcmp(tag, kIcc, 12) == 0) {
            // A bad chunk spoils the profile, never the rest of the walk: an EXIF block may follow.
            if (!sound) {
                return true;
            }
            // A chunk must be numbered 1 to its count, agree with the count seen before, carry at
            // least one byte and land in a slot still empty. The segment's length includes its own
            // 2 bytes, the 12-byte tag and the 2 numbers, so the profile's part starts 16 bytes
            // in.
            sound = file.ReadAt(at + 14, numbers, 2) && numbers[0] != 0 && numbers[0] <= numbers[1] &&
                    (count == 0 || numbers[1] == count) && chunks[numbers[0]].bytes == 0 && length > 16;
            count = numbers[1];
            chunks[numbers[0]] = Chunk{at + 16, static_cast<std::uint16_t>(length - 16)};
            total += length - 16u;
            sound = sound && total <= kMaxProfileBytes;
            return true;
        }
        // exifBytes doubles as the "found" mark, so the first EXIF block is kept and later ones
        // are passed over.
        if (marker == 0xE1 && exifBytes == 0 && length >= 2 + 6 + 8 && file.ReadAt(at + 2, tag, 6) &&
            std::memcmp(tag, kExif, 6) == 0) {
            exifAt = at + 8;
            exifBytes = static_cast<std::uint16_t>(length - 8);
        }
        return true;
    });
    if (sound && count != 0 && total <= kMaxProfileBytes) {
        result.icc.resize(total);
        std::size_t filled = 0;
        // Chunks are joined by number, whatever their order in the file. An empty slot means a
        // missing chunk and drops the whole profile. Lengths of 65535 and 1016 give 65519 + 1000 =
        // 66519 bytes.
        for (unsigned i = 1; i <= count && sound; ++i) {
            sound = chunks[i].bytes != 0 && file.ReadAt(chunks[i].at, result.icc.data() + filled, chunks[i].bytes);
            filled += chunks[i].bytes;
        }
        if (!sound) {
            result.icc.clear();
        }
    }
    if (exifBytes != 0) {
        std::vector<std::uint8_t> exif(exifBytes);
        // The block gets a source of its own because its TIFF offsets count from the block's
        // start, not the file's.
        MemorySource exifSource(exif);
        TiffReader tiff(exifSource);
        result.adobeRgbByExif = file.ReadAt(exifAt, exif.data(), exif.size()) && tiff.Open() && NamesAdobeRgb(tiff);
    }
    return result;
}

EmbeddedProfile ReadTiffProfile(ByteSource& file) {
    EmbeddedProfile result;
    TiffReader tiff(file);
    if (!tiff.Open()) {
        return result;
    }
    const std::optional<TiffEntry> entry = tiff.Find(tiff.FirstDirectory(), kIccProfileTag);
    // Both types are one byte per value, so count is the size in bytes; it is bounded before the
    // buffer is sized by it.
    if (entry && (entry->type == kTiffUndefined || entry->type == kTiffByte) && entry->count != 0 &&
        entry->count <= kMaxProfileBytes) {
        result.icc.resize(entry->count);
        if (!file.ReadAt(entry->valuesAt, result.icc.data(), result.icc.size())) {
            result.icc.clear();
        }
    }
    result.adobeRgbByExif = NamesAdobeRgb(tiff);
    return result;
}

} // namespace

EmbeddedProfile ReadEmbeddedProfile(ByteSource& source, PictureFormat format) {
    CachedSource file(source, 4096);
    switch (format) {
    case PictureFormat::Jpeg:
        return ReadJpegProfile(file);
    case PictureFormat::Tiff:
        return ReadTiffProfile(file);
    default:
        return {};
    }
}

std::optional<ColourSpace> SpaceOfProfile(const EmbeddedProfile& profile) {
    if (!profile.icc.empty()) {
        // A profile that does not read leaves the values as stored, whatever EXIF says.
        return ReadIccProfile(profile.icc.data(), profile.icc.size());
    }
    if (profile.adobeRgbByExif) {
        return AdobeRgbSpace();
    }
    return std::nullopt;
}

bool ProfileFitsChannels(const ColourSpace& space, int frameChannels) {
    // The answer is 1 or 3, so a four-channel frame fits no space.
    return frameChannels == (space.grey ? 1 : 3);
}

} // namespace velmorant
