// Writes the fuzzer's seed corpus: one small well-formed file of each kind the checks read, built
// here byte by byte (JPEG with an EXIF orientation, PNG, BMP, GIF, icon with a bitmap and a PNG
// image, TIFF in both byte orders, plain and placeable WMF, EMF), colour profiles of each kind
// (pictures' and displays'), and a JPEG and a TIFF that embed one.
//   usage: FuzzSeeds FOLDER

#include <cstdint>
#include <cstdio>
#include <tuple>
#include <string>
#include <vector>
#include "core/fixtures/ByteWriter.h"
#include "core/fixtures/IccWriter.h"

namespace {

using namespace velmorant::bytes;

// Offsets count from the byte-order mark: the 8-byte header is followed by the directory, whose
// count, three 12-byte entries and closing zero take 2 + 36 + 4 bytes, so the trailing filler
// starts at byte 50. Entries must stay in ascending tag order.
Bytes Tiff(bool big, std::uint32_t width, std::uint32_t height, unsigned orientation) {
    Bytes b;
    // Both lambdas append to `b` in the chosen order, so one sequence of calls gives either file;
    // a multi-byte value appended any other way would ignore `big`.
    auto p16 = [&](unsigned v) { big ? Be16(b, v) : Le16(b, v); };
    auto p32 = [&](std::uint32_t v) { big ? Be32(b, v) : Le32(b, v); };
    Append(b, big ? Bytes{'M', 'M'} : Bytes{'I', 'I'});
    p16(42);
    p32(8);
    p16(3);
    p16(256), p16(4), p32(1), p32(width);
    // Type 3 is a 16-bit value, which sits in the first two bytes of the 4-byte value field in
    // either byte order. The zero after it pads the entry to 12 bytes; without it every later
    // entry would shift.
    p16(257), p16(3), p32(1), p16(height), p16(0);
    p16(274), p16(3), p32(1), p16(orientation), p16(0);
    p32(0);
    Append(b, Bytes(12, 0x80));
    return b;
}

Bytes Jpeg() {
    Bytes b{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    Bytes exif{'E', 'x', 'i', 'f', 0, 0};
    // The EXIF block is a whole big-endian TIFF with orientation 6. Its width and height are 0
    // because the picture's size, 24 by 16, stands in the frame header below.
    Append(exif, Tiff(true, 0, 0, 6));
    Append(b, {0xFF, 0xE1});
    // A JPEG segment length counts its own two bytes but not the marker: 6 + 62 bytes of EXIF give
    // 70.
    Be16(b, static_cast<unsigned>(exif.size() + 2));
    Append(b, exif);
    Append(b, {0xFF, 0xDB, 0x00, 0x43, 0x00});
    Append(b, Bytes(64, 1));
    Append(b, {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x18, 0x01, 0x01, 0x11, 0x00});
    Append(b, {0xFF, 0xC4, 0x00, 0x14, 0x00, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Append(b, {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xFF, 0xD9});
    return b;
}

Bytes Png() {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A PNG chunk length covers the data alone, not the type or the checksum: width, height and
    // five single-byte fields make 13.
    Be32(b, 13);
    Append(b, {'I', 'H', 'D', 'R'});
    Be32(b, 30);
    Be32(b, 20);
    Append(b, {8, 2, 0, 0, 0, 0, 0, 0, 0});
    Be32(b, 0);
    Append(b, {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return b;
}

Bytes Bmp() {
    Bytes b{'B', 'M'};
    Le32(b, 14 + 40 + 16);
    Le32(b, 0);
    Le32(b, 54);
    Le32(b, 40);
    Le32(b, 2);
    // A negative height marks the rows as stored top down, so this is a 2 by 2 picture.
    Le32(b, static_cast<std::uint32_t>(-2));
    Le16(b, 1);
    Le16(b, 24);
    b.resize(54, 0);
    // Each row is 2 pixels of 3 bytes, padded from 6 to 8 as BMP rows must be multiples of 4; two
    // rows make the 16 bytes counted in the file size of 70.
    Append(b, Bytes(16, 0x40));
    return b;
}

// `codeSize` is the LZW minimum code size, and the first codes are one bit wider: 2 gives 3-bit
// codes, 11 gives 12-bit ones, the widest GIF has. The compressed bytes are the same for both.
Bytes Gif(unsigned codeSize) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a', 4, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    Append(b, {0x21, 0xF9, 4, 0, 0, 0, 0, 0});
    Append(b, {0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0});
    b.push_back(static_cast<std::uint8_t>(codeSize));
    // A sub-block of two bytes, one of a single byte, the empty block that ends the data, then the
    // trailer. Each count must match the bytes after it, or a block walk loses its place.
    Append(b, {2, 0x84, 0x8F, 1, 0x05, 0, 0x3B});
    return b;
}

Bytes Icon() {
    Bytes bitmap;
    Le32(bitmap, 40);
    Le32(bitmap, 4);
    // An icon's bitmap header gives twice the height, since the colour rows and the mask rows are
    // counted together: 8 for a 4 by 4 image.
    Le32(bitmap, 8);
    Le16(bitmap, 1);
    Le16(bitmap, 32);
    // After the 40-byte header come 4 rows of 4 four-byte pixels and 4 mask rows, each padded to 4
    // bytes: 40 + 64 + 16 = 120.
    bitmap.resize(40 + 4 * 4 * 4 + 4 * 4, 0x22);
    Bytes png = Png();
    Bytes b;
    Le16(b, 0);
    Le16(b, 1);
    Le16(b, 2);
    // Image data starts after the 6-byte header and two 16-byte entries, at 38, which puts the PNG
    // at 38 + 120 = 158. The images must be appended below in the order of the entries, or these
    // offsets point at the wrong data.
    const std::uint32_t first = 6 + 32;
    // The braced list needs both tuples to have one type, so `bitmap` and `png` must be equally
    // const. A side of 0 stands for 256, which does not fit in the byte.
    for (const auto& [side, image, offset] :
         {std::tuple{4, &bitmap, first}, std::tuple{0, &png, first + static_cast<std::uint32_t>(bitmap.size())}}) {
        b.push_back(static_cast<std::uint8_t>(side));
        b.push_back(static_cast<std::uint8_t>(side));
        b.resize(b.size() + 6, 0);
        Le32(b, static_cast<std::uint32_t>(image->size()));
        Le32(b, offset);
    }
    Append(b, bitmap);
    Append(b, png);
    return b;
}

// After an 18-byte header, given as 9 words, each record starts with its own size in 16-bit words,
// so SETWINDOWEXT's 5 means 10 bytes. Parameters are stored last first: 30 is the height and 40
// the width.
Bytes WmfBody() {
    Bytes b;
    Le16(b, 1);
    Le16(b, 9);
    Le16(b, 0x0300);
    Le32(b, 0);
    Le16(b, 1);
    Le32(b, 0);
    Le16(b, 0);
    Append(b, {5, 0, 0, 0, 0x0C, 0x02, 30, 0, 40, 0});              // SETWINDOWEXT
    Append(b, {7, 0, 0, 0, 0xFC, 0x02, 0, 0, 0xFF, 0, 0, 0, 0, 0}); // CREATEBRUSHINDIRECT
    Append(b, {4, 0, 0, 0, 0x2D, 0x01, 0, 0});                      // SELECTOBJECT 0
    Append(b, {7, 0, 0, 0, 0x1B, 0x04, 30, 0, 40, 0, 0, 0, 0, 0});  // RECTANGLE
    Append(b, {4, 0, 0, 0, 0xF0, 0x01, 0, 0});                      // DELETEOBJECT 0
    Append(b, {3, 0, 0, 0, 0, 0});                                  // EOF
    return b;
}

Bytes PlaceableWmf() {
    Bytes b;
    Le32(b, 0x9AC6CDD7);
    Le16(b, 0);
    // The bounds are left, top, right, bottom; at the 1440 units per inch written next, they make
    // 1 inch by half an inch.
    Le16(b, 0), Le16(b, 0), Le16(b, 1440), Le16(b, 720);
    Le16(b, 1440);
    Le32(b, 0);
    Le16(b, 0);
    Append(b, WmfBody());
    return b;
}

Bytes Emf() {
    Bytes b;
    Le32(b, 1);
    Le32(b, 88);
    // Padding to fixed offsets puts the signature at byte 40 and ends the header record at 88, the
    // size it declares.
    b.resize(40, 0);
    Le32(b, 0x464D4520);
    b.resize(88, 0);
    Append(b, {0x1B, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}); // MOVETOEX
    Le32(b, 14);
    Le32(b, 20);
    b.resize(b.size() + 12, 0);
    const auto total = static_cast<std::uint32_t>(b.size());
    // The file size is known only once the last record is in, so it is patched into the header
    // afterwards, low byte first: 88 + 16 + 20 = 124. A record added later must go in before
    // `total` is taken.
    for (int i = 0; i < 4; ++i) {
        b[48 + i] = static_cast<std::uint8_t>(total >> (8 * i)); // nBytes
    }
    return b;
}

} // namespace

// A JPEG with an EXIF block naming Adobe RGB and a profile in two APP2 chunks.
Bytes JpegWithProfile(const Bytes& profile) {
    Bytes b{0xFF, 0xD8};
    Bytes t{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8};
    // Directory offsets count from the `MM`, not from `Exif`. The first directory takes 18 bytes
    // from 8, so the next is at 26; that one takes 30, so the third is at 56. Adding an entry
    // moves every offset after it.
    Append(t, {0, 1, 0x87, 0x69, 0, 4, 0, 0, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0});
    Append(t, {0, 2, 0xA0, 0x01, 0, 3, 0, 0, 0, 1, 0xFF, 0xFF, 0, 0});
    Append(t, {0xA0, 0x05, 0, 4, 0, 0, 0, 1, 0, 0, 0, 56, 0, 0, 0, 0});
    Append(t, {0, 1, 0, 1, 0, 2, 0, 0, 0, 4, 'R', '0', '3', 0, 0, 0, 0, 0});
    Append(b, {0xFF, 0xE1});
    Be16(b, static_cast<unsigned>(t.size() + 2));
    Append(b, t);
    // With an odd size the second chunk gets the extra byte, so nothing is lost. Each half must be
    // at most 65519 bytes, as the 16-bit segment length also counts 16 bytes of its own and the
    // chunk header.
    const std::size_t half = profile.size() / 2;
    for (unsigned i = 0; i < 2; ++i) {
        const Bytes part(profile.begin() + static_cast<std::ptrdiff_t>(i == 0 ? 0 : half),
                         i == 0 ? profile.begin() + static_cast<std::ptrdiff_t>(half) : profile.end());
        Append(b, {0xFF, 0xE2});
        Be16(b, static_cast<unsigned>(2 + 14 + part.size()));
        // Chunk numbers start at 1, and the last byte is the total number of chunks, which must
        // agree with the loop's bound.
        Append(b, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, static_cast<std::uint8_t>(i + 1), 2});
        Append(b, part);
    }
    Append(b, {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x18, 0x01, 0x01, 0x11, 0x00});
    Append(b, {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xFF, 0xD9});
    return b;
}

Bytes TiffWithProfile(const Bytes& profile) {
    Bytes b{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
    Le16(b, 34675);
    Le16(b, 7);
    Le32(b, static_cast<std::uint32_t>(profile.size()));
    // The profile follows the header, the entry count, the single entry and the closing zero, so
    // it starts at byte 26.
    Le32(b, 8 + 2 + 12 + 4);
    Le32(b, 0);
    Append(b, profile);
    return b;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"photo.jpg", Jpeg()},
        {"picture.png", Png()},
        {"picture.bmp", Bmp()},
        {"picture.gif", Gif(2)},
        {"wide-codes.gif", Gif(11)},
        {"picture.ico", Icon()},
        {"le.tif", Tiff(false, 4, 3, 8)},
        {"be.tif", Tiff(true, 4, 3, 5)},
        {"plain.wmf", WmfBody()},
        {"placeable.wmf", PlaceableWmf()},
        {"picture.emf", Emf()},
        {"adobe-v2.icc", velmorant::icc::AdobeRgbProfile(2)},
        {"adobe-v4.icc", velmorant::icc::AdobeRgbProfile(4)},
        {"srgb-v2.icc", velmorant::icc::SrgbProfile(2)},
        {"grey.icc", velmorant::icc::GreyProfile(velmorant::icc::CurvTableOfGamma(16, 2.2))},
        {"para.icc",
         velmorant::icc::RgbProfile(4, velmorant::icc::kProPhotoColorants, velmorant::icc::Para(1, {2.2, 1.1, -0.1}),
                                    velmorant::icc::Para(2, {2.0, 0.95, 0.05, 0.01}),
                                    velmorant::icc::Para(4, {2.4, 0.9, 0.1, 0.08, 0.04, 0.01, 0.0}))},
        {"display-p3.icc",
         velmorant::icc::RgbProfile(4, velmorant::icc::kDisplayP3Colorants, velmorant::icc::SrgbPara(),
                                    velmorant::icc::SrgbPara(), velmorant::icc::SrgbPara())},
        {"display-lstar.icc",
         velmorant::icc::RgbProfile(4, velmorant::icc::kAdobeRgbColorants, velmorant::icc::LStarPara(),
                                    velmorant::icc::LStarPara(), velmorant::icc::LStarPara())},
        {"display-tables.icc",
         velmorant::icc::RgbProfile(2, velmorant::icc::kWideGamutColorants,
                                    velmorant::icc::CurvTable({0, 0, 9000, 30000, 26000, 50000, 65535, 65535}),
                                    velmorant::icc::CurvTableOfGamma(64, 2.2), velmorant::icc::CurvGamma(1.8))},
        {"profile.jpg", JpegWithProfile(velmorant::icc::AdobeRgbProfile(4))},
        {"profile.tif", TiffWithProfile(velmorant::icc::AdobeRgbProfile(2))},
    };
    // The folder must already exist, since `fopen` does not create it. The first failure ends the
    // run with 1 and leaves the files already written; existing files of the same names are
    // replaced.
    for (const auto& [name, bytes] : seeds) {
        const std::string path = std::string(argv[1]) + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // Binary mode keeps Windows from expanding newline bytes. The result of `fclose` counts
        // too, because buffered bytes may reach the disk only then.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
