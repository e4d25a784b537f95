/*
 * Recognises a picture by its first bytes and reads its size, and where it can its channels and
 * orientation, without decoding pixels. ReadPictureHeader picks one format reader, which fills a
 * PictureHeader and has VerdictOnSize compare the size with the caps. The verdict starts as
 * Decode, so a reader that runs out of bytes or meets a layout it does not know returns early and
 * leaves the choice to the decoder. ReadTiffDirectory serves both TIFF files and the EXIF block
 * inside a JPEG, so both follow one orientation rule.
 */
#include "pictures/formats/PictureHeader.h"

#include "pictures/formats/ByteOrder.h"
#include "pictures/formats/GifBlocks.h"
#include "pictures/formats/IconDirectory.h"
#include "pictures/formats/JpegSegments.h"
#include "pictures/formats/TiffReader.h"

#include <cstring>
#include <vector>

namespace velmorant {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsFrameHeader(std::uint8_t marker) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The orientation of an APP1 segment's body, if it is an EXIF block.
int ExifOrientation(ByteSource& file, std::uint64_t body, std::uint16_t length) {
    static const char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    // The shortest body worth reading has 14 bytes: the 6-byte tag and a TIFF header of 8 (byte
    // order 2, magic number 2, directory offset 4).
    if (length < sizeof(kExif) + 8) {
        return 1;
    }
    std::vector<std::uint8_t> block(length);
    char tag[6] = {};
    // APP1 also carries other data, such as XMP, so the tag is checked before the whole body is
    // read.
    if (!file.ReadAt(body, tag, 6) || std::memcmp(tag, kExif, 6) != 0 || !file.ReadAt(body, block.data(), length)) {
        return 1;
    }
    // TIFF offsets count from the byte-order mark, so the source has to start just past the tag;
    // otherwise the offsets would land 6 bytes early.
    MemorySource tiff(block.data() + 6, block.size() - 6);
    return ReadTiffDirectory(tiff).orientation;
}

PictureHeader ReadJpeg(ByteSource& file, const PictureCaps& caps) {
    PictureHeader header;
    header.format = PictureFormat::Jpeg;
    WalkJpegSegments(file, [&](std::uint8_t marker, std::uint64_t at, std::uint16_t length) {
        if (IsFrameHeader(marker)) {
            std::uint8_t frame[6] = {}; // precision, height, width, components
            // The segment length counts its own two bytes, so the 6 bytes read here need a length
            // of at least 8 and start at at + 2.
            if (length < 8 || !file.ReadAt(at + 2, frame, sizeof(frame))) {
                return false;
            }
            // Height is stored before width: the bytes 08 02 58 03 20 03 give a height of 600, a
            // width of 800 and 3 channels.
            header.height = Be16(frame + 1);
            header.width = Be16(frame + 3);
            header.channels = frame[5] == 1 || frame[5] == 3 || frame[5] == 4 ? frame[5] : 0;
            // A height of 0 is given later in the file (a DNL marker); a width of 0 never is.
            if (header.width == 0) {
                header.verdict = HeaderVerdict::Malformed;
            } else {
                // With a height of 0 the pixel count is 0 too, so just the width can put the
                // picture over the caps.
                header.verdict = VerdictOnSize(header.width, header.height, caps);
            }
            return false;
        }
        // An orientation of 2 to 8 is final once found; while it is still 1, a later APP1 segment
        // may set it.
        if (marker == 0xE1 && header.orientation == 1) {
            header.orientation = ExifOrientation(file, at + 2, static_cast<std::uint16_t>(length - 2));
        }
        return true;
    });
    return header;
}

PictureHeader ReadPng(ByteSource& file, const PictureCaps& caps) {
    PictureHeader header;
    header.format = PictureFormat::Png;
    std::uint32_t length = 0, width = 0, height = 0;
    char type[4] = {};
    // The first chunk follows the 8-byte signature: length at 8, type at 12, data from 16, where
    // width and height take 8 bytes. If any of this fails, the size stays 0 and the verdict
    // Decode.
    if (!file.ReadBe32(8, length) || !file.ReadAt(12, type, 4) || std::memcmp(type, "IHDR", 4) != 0 || length < 8 ||
        !file.ReadBe32(16, width) || !file.ReadBe32(20, height)) {
        return header;
    }
    header.width = width;
    header.height = height;
    // Colour types 0 and 4 are grey (4 with alpha); 2, 3 (a palette) and 6 are colour.
    if (std::uint8_t colourType = 0; file.ReadAt(25, &colourType, 1)) {
        header.channels = colourType == 0 || colourType == 4                      ? 1
                          : colourType == 2 || colourType == 3 || colourType == 6 ? 3
                                                                                  : 0;
    }
    // The format allows sides of 1 to 2^31 - 1.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
        header.verdict = HeaderVerdict::Malformed;
    } else {
        header.verdict = VerdictOnSize(width, height, caps);
    }
    return header;
}

PictureHeader ReadBmp(ByteSource& file, const PictureCaps& caps) {
    PictureHeader header;
    header.format = PictureFormat::Bmp;
    std::uint32_t infoSize = 0;
    // The file header takes 14 bytes; the info header after it begins with its own size, which
    // tells the two layouts apart.
    if (!file.ReadLe32(14, infoSize)) {
        return header;
    }
    std::int64_t width = 0, height = 0;
    if (infoSize == 12) { // the OS/2 core header: unsigned 16-bit sides
        std::uint16_t w = 0, h = 0;
        if (!file.ReadLe16(18, w) || !file.ReadLe16(20, h)) {
            return header;
        }
        width = w;
        height = h;
    } else if (infoSize >= 16 && infoSize <= 124) {
        // Sixteen bytes are the least that hold the 32-bit sides, the planes and the bit count;
        // 124 is the size of BITMAPV5HEADER.
        std::uint32_t w = 0, h = 0;
        if (!file.ReadLe32(18, w) || !file.ReadLe32(22, h)) {
            return header;
        }
        width = static_cast<std::int32_t>(w);
        // The sign matters: 0xFFFFFDA8 is read as -600 and becomes 600 rows below.
        height = static_cast<std::int32_t>(h); // negative: rows stored top-down
        // Set to 0, this value ends as Malformed; its magnitude of 2147483648 would otherwise be
        // reported as OverCaps.
        if (height == INT32_MIN) {
            height = 0;
        }
    } else {
        return header;
    }
    if (height < 0) {
        height = -height;
    }
    // A negative width has no meaning, unlike a negative height. The header's size stays 0 in this
    // case.
    if (width <= 0 || height == 0) {
        header.verdict = HeaderVerdict::Malformed;
        return header;
    }
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.verdict = VerdictOnSize(header.width, header.height, caps);
    return header;
}

PictureHeader ReadGif(ByteSource& file, const PictureCaps& caps) {
    PictureHeader header;
    header.format = PictureFormat::Gif;
    const GifWalk walk = WalkGif(file);
    header.width = walk.screenWidth;
    header.height = walk.screenHeight;
    // The screen size and the largest sides found by the walk are tested separately, and either
    // can put the file over the caps. If both fit, the verdict keeps its default of Decode.
    if (!walk.sound) {
        header.verdict = HeaderVerdict::Malformed;
    } else if (VerdictOnSize(walk.screenWidth, walk.screenHeight, caps) == HeaderVerdict::OverCaps ||
               VerdictOnSize(walk.largestWidth, walk.largestHeight, caps) == HeaderVerdict::OverCaps) {
        header.verdict = HeaderVerdict::OverCaps;
    }
    return header;
}

PictureHeader ReadIcon(ByteSource& file, const PictureCaps& caps) {
    PictureHeader header;
    header.format = PictureFormat::Icon;
    const IconCheck check = CheckIconDirectory(file);
    header.width = check.largestWidth;
    header.height = check.largestHeight;
    if (!check.sound) {
        header.verdict = HeaderVerdict::Malformed;
    } else {
        header.verdict = VerdictOnSize(check.largestWidth, check.largestHeight, caps);
    }
    return header;
}

PictureHeader ReadTiff(ByteSource& file, const PictureCaps& caps) {
    PictureHeader header;
    header.format = PictureFormat::Tiff;
    const TiffDirectory directory = ReadTiffDirectory(file);
    // Sides found before an entry failed are still passed on, but an unreadable directory leaves
    // the verdict at Decode.
    header.width = directory.width;
    header.height = directory.height;
    header.orientation = directory.orientation;
    // A side over its cap is over the caps even where the other side is missing.
    if (directory.readable && ((directory.width != 0 && directory.height != 0) ||
                               VerdictOnSize(directory.width, directory.height, caps) == HeaderVerdict::OverCaps)) {
        // A width of 70000 without a height gets OverCaps here, since the side limit needs no
        // second side.
        header.verdict = VerdictOnSize(directory.width, directory.height, caps);
    }
    return header;
}

} // namespace

// The sides are tested first, so the product is at most 65535 * 65535 and cannot overflow 64 bits.
// With kCapsOf2GB, 20000 x 10000 is 200 million pixels and over the caps. A side of 0 passes, so
// readers that refuse empty pictures check for it themselves.
HeaderVerdict VerdictOnSize(std::uint64_t width, std::uint64_t height, const PictureCaps& caps) {
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > caps.maxPixels) {
        return HeaderVerdict::OverCaps;
    }
    return HeaderVerdict::Decode;
}

TiffDirectory ReadTiffDirectory(ByteSource& source) {
    TiffDirectory directory;
    TiffReader tiff(source);
    // An offset of 0 stands both for a failed Open and for a structure without a directory.
    const std::uint32_t first = tiff.Open() ? tiff.FirstDirectory() : 0;
    std::uint16_t entries = 0;
    if (first == 0 || !tiff.Read16(first, entries)) {
        return directory;
    }
    directory.readable = true;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::optional<TiffEntry> entry = tiff.Entry(first, i);
        if (!entry) {
            // One entry outside the source makes the directory unreadable, though the values
            // gathered so far are returned with it.
            directory.readable = false;
            return directory;
        }
        if (entry->tag == 274) {
            // Cameras write the orientation in whichever integer type they like; the first value counts.
            if (const std::optional<std::int64_t> value = tiff.FirstInteger(*entry);
                value && *value >= 1 && *value <= 8) {
                // An out-of-range value changes nothing, and a later valid duplicate replaces an
                // earlier one.
                directory.orientation = static_cast<int>(*value);
            }
        } else if ((entry->tag == 256 || entry->tag == 257) && entry->count == 1 &&
                   (entry->type == kTiffShort || entry->type == kTiffLong)) {
            // SHORT and LONG are unsigned and at most 32 bits wide, so the cast below loses
            // nothing.
            if (const std::optional<std::int64_t> value = tiff.FirstInteger(*entry)) {
                (entry->tag == 256 ? directory.width : directory.height) = static_cast<std::uint32_t>(*value);
            }
        }
    }
    return directory;
}

PictureHeader ReadPictureHeader(ByteSource& source, const PictureCaps& caps) {
    CachedSource file(source, 4096);
    std::uint8_t start[8] = {};
    // Files shorter than 8 bytes are still examined; the tests below check have, so that the zeros
    // filling start are not taken for file bytes.
    const std::size_t have = static_cast<std::size_t>(file.Size() < 8 ? file.Size() : 8);
    if (!file.ReadAt(0, start, have)) {
        return {};
    }
    if (have >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) {
        return ReadJpeg(file, caps);
    }
    if (have == 8 && std::memcmp(start, kPngSignature, 8) == 0) {
        return ReadPng(file, caps);
    }
    if (have >= 3 && std::memcmp(start, "GIF", 3) == 0) {
        return ReadGif(source, caps); // the walk keeps its own, larger block
    }
    if (have >= 2 && start[0] == 'B' && start[1] == 'M') {
        return ReadBmp(file, caps);
    }
    // The literal holds a zero byte, which memcmp compares like any other where a string
    // comparison would stop.
    if (have >= 4 && ((std::memcmp(start, "II*", 4) == 0) || std::memcmp(start, "MM\0*", 4) == 0)) {
        return ReadTiff(file, caps);
    }
    if (IsIconFile(file)) {
        return ReadIcon(file, caps);
    }
    // No signature matched: the format is Unknown and the verdict Decode, so the decoder gets its
    // try.
    return {};
}

} // namespace velmorant
