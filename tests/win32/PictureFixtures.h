#pragma once
// Picture files made by the tests themselves: raster files through the WIC encoders, icons and a few
// JPEG variants written byte by byte, metafiles recorded through GDI metafile DCs.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace velmorant::testing {

using Bytes = std::vector<BYTE>;

// 0xAARRGGBB of the pixel at (x, y); straight (not premultiplied) alpha.
using PixelFunction = std::function<std::uint32_t(int x, int y)>;
PixelFunction Solid(std::uint32_t rgb);

// Encoded through WIC: container GUID_ContainerFormatBmp, Png, Gif, Tiff or Jpeg. GIF frames are
// palette pictures of the colours used; every other container gets 24-bit pixels, or 32-bit with
// alpha for PNG and TIFF when withAlpha.
Bytes EncodeWithWic(const GUID& container, int width, int height, const PixelFunction& pixel, bool withAlpha = false);
// A GIF with one frame per colour, each width x height.
Bytes AnimatedGif(int width, int height, const std::vector<std::uint32_t>& frameColours);
// JPEGs written by hand, one 8 x 8 block per 8 pixels across, 8 pixels high, one flat colour.
// CMYK as Adobe's programs write it (Adobe marker, inks stored inverted), one ink mix (0..255 each),
// stored as YCCK or as plain CMYK.
Bytes CmykJpeg(int blocksAcross, BYTE c, BYTE m, BYTE y, BYTE k, bool ycck);
// Grey, progressive (a DC scan and an AC scan) or baseline.
Bytes SolidGreyJpeg(int blocksAcross, BYTE grey, bool progressive);

// A baseline grey JPEG of any size, every block flat: small even at hundreds of megapixels.
Bytes GreyJpeg(int width, int height, BYTE grey);
// The JPEG with an EXIF block carrying the orientation tag (written after the JFIF segment).
Bytes WithOrientation(const Bytes& jpeg, int orientation);
// An uncompressed RGB TIFF whose first directory carries the orientation tag.
Bytes TiffWithOrientation(int width, int height, const PixelFunction& pixel, int orientation);
// A GIF of one image whose LZW stream has the given minimum code size (2 to 11), over a global
// table of up to 256 colours; each pixel is the palette index given.
Bytes GifWithCodeSize(int width, int height, const std::vector<std::uint32_t>& palette,
                      const std::function<BYTE(int x, int y)>& index, int codeSize);

// An icon file of 32-bit images, each sized and filled by its pixel function.
struct IconImage {
    int width;
    int height;
    PixelFunction pixel;
};
Bytes IconFile(const std::vector<IconImage>& images);

// A GIF with a header and a screen descriptor but no image in it.
Bytes GifWithoutImage();

// Metafiles recorded through GDI: a solid rectangle of rgb covering the picture.
// Placeable: width x height units at unitsPerInch.
Bytes PlaceableWmf(int width, int height, int unitsPerInch, std::uint32_t rgb);
// Plain: a window extent of width x height.
Bytes PlainWmf(int width, int height, std::uint32_t rgb);
// EMF whose frame is width x height hundredths of a millimetre.
Bytes Emf(int widthHimetric, int heightHimetric, std::uint32_t rgb);

// The path with the \\?\ prefix when it is too long for the plain form.
std::wstring ExtendedPath(const std::filesystem::path& file);
// Writes through CreateFileW, at any path length.
void WriteBytes(const std::filesystem::path& file, const Bytes& bytes);
Bytes ReadBytes(const std::filesystem::path& file);

} // namespace velmorant::testing
