#pragma once
// What a raster picture file's own header says, read before any decoder sees the file: its
// format, its size and (JPEG, TIFF) its orientation tag. Decoders may decode a whole frame before
// they give its size (Wine's JPEG decoder does), so a picture too big to hold is refused here in
// milliseconds. Only what is plainly over the caps or plainly broken is refused; a header this
// reader cannot follow is left to the decoder. Portable.

#include "pictures/formats/ByteSource.h"
#include "pictures/formats/PictureCaps.h"

#include <cstdint>

namespace velmorant {

// The largest raster picture the loader decodes (PictureCaps.h); a 2 GB process's unless the
// loader passes the caps of its own process.
inline constexpr std::uint64_t kMaxPicturePixels = kCapsOf2GB.maxPixels;

enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp, Icon, Tiff };

enum class HeaderVerdict {
    Decode,    // within the caps, or not known: the decoder decides
    OverCaps,  // bigger than the loader decodes
    Malformed, // a header no decoder should be given (a zero or negative size, blocks outside the file)
};

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    HeaderVerdict verdict = HeaderVerdict::Decode;
    // The stored size, when the header gives it (0 where it does not).
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The orientation tag, 1 to 8 (1 when missing or out of range).
    int orientation = 1;
    // The colour channels of the stored values as the header gives them (1 grey, 3 colour, 4 CMYK;
    // alpha not counted), 0 where it does not say: a decoder may hand a grey picture over in colour.
    int channels = 0;
};

PictureHeader ReadPictureHeader(ByteSource& file, const PictureCaps& caps = kCapsOf2GB);

// The verdict on a size: over the caps (a side over kMaxPictureSide, or more pixels than the caps
// allow), or within them.
HeaderVerdict VerdictOnSize(std::uint64_t width, std::uint64_t height, const PictureCaps& caps = kCapsOf2GB);

// The orientation tag (274) of a TIFF structure's first directory, the form an EXIF block takes
// as well: the first value, stored as any integer type (BYTE, SHORT, LONG, SSHORT, SLONG); 1 when
// there is none or it is out of 1 to 8. Sizes come with it when asked.
struct TiffDirectory {
    bool readable = false;
    std::uint32_t width = 0; // 0 when the tag is missing
    std::uint32_t height = 0;
    int orientation = 1;
};
TiffDirectory ReadTiffDirectory(ByteSource& tiff);

} // namespace velmorant
