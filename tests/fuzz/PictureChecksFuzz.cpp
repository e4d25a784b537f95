// libFuzzer target over the picture-file checks that run before any decoder or GDI sees a file:
// the header reader, the GIF block walk, the icon directory check, the TIFF directory reader, the
// metafile record walks, the turning arithmetic, the colour profile reader (the bytes as a profile,
// and a profile that reads cut at every length) with the conversion it builds, the bytes as a
// display's profile with the target made from it and conversions into it, and the search for a
// profile in a JPEG or TIFF file. Any overrun, overflow or crash the sanitizers
// see is a finding; so is a verdict that contradicts the caps.

#include "pictures/colour/ColourTransform.h"
#include "pictures/colour/DisplayProfile.h"
#include "pictures/colour/EmbeddedProfile.h"
#include "pictures/colour/IccProfile.h"
#include "pictures/formats/ByteSource.h"
#include "pictures/formats/GifBlocks.h"
#include "pictures/formats/IconDirectory.h"
#include "pictures/formats/MetafileRecords.h"
#include "pictures/formats/PictureHeader.h"
#include "pictures/formats/PictureOrientation.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace velmorant;

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemorySource source(data, size);
    const PictureHeader header = ReadPictureHeader(source);
    Require(header.orientation >= 1 && header.orientation <= 8);

    // The same walks through a small cache, so that reads straddle its blocks.
    MemorySource inner(data, size);
    CachedSource cached(inner, 7);
    const GifWalk gif = WalkGif(cached);
    const GifWalk direct = WalkGif(source);
    Require(gif.sound == direct.sound && gif.largestWidth == direct.largestWidth &&
            gif.largestHeight == direct.largestHeight && gif.screenWidth == direct.screenWidth &&
            gif.screenHeight == direct.screenHeight);
    const IconCheck icon = CheckIconDirectory(cached);
    const IconCheck iconDirect = CheckIconDirectory(source);
    Require(icon.sound == iconDirect.sound && icon.largestWidth == iconDirect.largestWidth &&
            icon.largestHeight == iconDirect.largestHeight);
    const TiffDirectory tiff = ReadTiffDirectory(source);
    Require(tiff.orientation >= 1 && tiff.orientation <= 8);

    // The verdict agrees with the caps both ways: "over the caps" only for a size over them, and
    // "decode" never for a size over them. GIFs are judged by their screen and their largest image,
    // icons by their largest image, TIFFs by a directory that could be read.
    const bool overCaps = [&] {
        switch (header.format) {
        case PictureFormat::Gif:
            return VerdictOnSize(direct.screenWidth, direct.screenHeight) == HeaderVerdict::OverCaps ||
                   VerdictOnSize(direct.largestWidth, direct.largestHeight) == HeaderVerdict::OverCaps;
        case PictureFormat::Icon:
            return VerdictOnSize(iconDirect.largestWidth, iconDirect.largestHeight) == HeaderVerdict::OverCaps;
        case PictureFormat::Tiff: // a directory the reader cannot follow is left to the decoder
            return tiff.readable && VerdictOnSize(tiff.width, tiff.height) == HeaderVerdict::OverCaps;
        default:
            return VerdictOnSize(header.width, header.height) == HeaderVerdict::OverCaps;
        }
    }();
    if (header.verdict == HeaderVerdict::OverCaps) {
        Require(overCaps);
    }
    if (header.verdict == HeaderVerdict::Decode) {
        Require(!overCaps);
        Require(header.format != PictureFormat::Gif || direct.sound);
        Require(header.format != PictureFormat::Icon || iconDirect.sound);
    }

    // A metafile's verdict depends on its records up to the end record, never on bytes after it:
    // sound over a prefix of the bytes, sound over all of them, with the same window extent.
    const WmfCheck wmf = CheckWmfRecords(data, size);
    Require(!wmf.hasWindowExt || (wmf.extWidth > 0 && wmf.extHeight > 0));
    if (size > 0) {
        const std::size_t prefix = data[size - 1] % (size + 1);
        const WmfCheck part = CheckWmfRecords(data, prefix);
        if (part.sound) {
            Require(wmf.sound && wmf.hasWindowExt == part.hasWindowExt && wmf.extWidth == part.extWidth &&
                    wmf.extHeight == part.extHeight);
        }
        const auto length = static_cast<std::uint32_t>(prefix);
        Require(CheckEmfRecords(data, size, length) == CheckEmfRecords(data, prefix, length));
        if (CheckEmfRecords(data, prefix, length)) {
            Require(CheckEmfRecords(data, size, static_cast<std::uint32_t>(size)));
        }
    }
    if (size >= 4) {
        const std::uint32_t length =
            data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
        (void)CheckEmfRecords(data, size, length);
    }

    // The bytes as a colour profile. One that reads gives a conversion that keeps every alpha, and
    // any cut of it short of its declared size reads as nothing.
    if (const std::optional<ColourSpace> space = ReadIccProfile(data, size)) {
        const ColourTransform transform(*space);
        std::uint32_t pixels[4] = {0xFF000000u, 0xFFFFFFFFu, 0x80402010u, 0x00000000u};
        transform.Apply(pixels, 4);
        Require(pixels[0] >> 24 == 0xFF && pixels[1] >> 24 == 0xFF && pixels[2] >> 24 == 0x80 && pixels[3] == 0);
        for (std::size_t n = 0; n < size; ++n) {
            const std::vector<std::uint8_t> cut(data, data + n);
            const std::uint32_t declared =
                n >= 4 ? (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) | (data[2] << 8) | data[3] : 0;
            if (n < declared) {
                Require(!ReadIccProfile(cut.data(), cut.size()).has_value());
            }
        }
    }
    // The bytes as a display's profile. One that reads makes a target whose conversions keep every
    // alpha; one that does not is sRGB's target.
    const std::optional<ColourSpace> display = ReadDisplayProfile(data, size);
    const std::shared_ptr<const DisplayTarget> target = DisplayTarget::For(display);
    Require(display.has_value() || target == DisplayTarget::Srgb());
    if (display) {
        Require(ReadIccProfile(data, size, ProfileUse::Display).has_value() && !display->grey);
        for (const ColourSpace& source : {SrgbSpace(), AdobeRgbSpace()}) {
            const ColourTransform into(source, target);
            std::uint32_t pixels[4] = {0xFF000000u, 0xFFFFFFFFu, 0x80402010u, 0x00000000u};
            into.Apply(pixels, 4);
            Require(pixels[0] >> 24 == 0xFF && pixels[1] >> 24 == 0xFF && pixels[2] >> 24 == 0x80 && pixels[3] == 0);
        }
        // A display that is sRGB to within the tables leaves untagged pictures alone.
        Require(!target->IsSrgb() || ColourTransform(SrgbSpace(), target).Identity());
        if (const std::optional<ColourSpace> space = ReadIccProfile(data, size)) {
            std::uint32_t pixel = 0xFF123456u;
            ColourTransform(*space, target).Apply(&pixel, 1);
            Require(pixel >> 24 == 0xFF);
        }
    }
    // The bytes as a JPEG or a TIFF file that may embed one.
    for (const PictureFormat format : {PictureFormat::Jpeg, PictureFormat::Tiff}) {
        const EmbeddedProfile embedded = ReadEmbeddedProfile(cached, format);
        Require(embedded.icc.size() <= kMaxProfileBytes && embedded.icc.size() <= size);
        if (const std::optional<ColourSpace> space = SpaceOfProfile(embedded)) {
            std::uint32_t pixel = 0xFF123456u;
            ColourTransform(*space).Apply(&pixel, 1);
            Require(pixel >> 24 == 0xFF);
        }
    }

    // A small picture and a rectangle of it taken from the bytes: the stored rectangle lies inside
    // the picture and turning it writes only inside the shown part.
    if (size >= 7) {
        const int orientation = data[0] % 10;
        const int w = 1 + data[1] % 9, h = 1 + data[2] % 9;
        const int sw = SwapsSides(orientation) ? h : w, sh = SwapsSides(orientation) ? w : h;
        const int l = data[3] % sw, t = data[4] % sh;
        const int r = l + 1 + data[5] % (sw - l), b = t + 1 + data[6] % (sh - t);
        const PixelRect part = StoredRectOf(orientation, w, h, PixelRect{l, t, r, b});
        Require(part.left >= 0 && part.top >= 0 && part.right <= w && part.bottom <= h);
        Require(part.Width() * part.Height() == (r - l) * (b - t));
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(part.Width() * part.Height()), 1);
        std::vector<std::uint32_t> shown(rows.size(), 0);
        TurnRows(orientation, rows.data(), part.Width(), part.Height(), 0, part.Height(), shown.data());
        for (std::uint32_t v : shown) {
            Require(v == 1);
        }
    }
    return 0;
}
