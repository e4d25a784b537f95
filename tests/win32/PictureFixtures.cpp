/*
 * Builds small picture files in memory for tests: through WIC encoders, by writing JPEG, TIFF, GIF
 * and icon bytes directly, and by recording GDI metafiles. Pixel functions give the colour at a
 * position as 0xAARRGGBB, and the builders put it into the byte order of their format. The WIC
 * builders share MemoryEncoder, the JPEG builders share SolidJpeg, and the number helpers serve
 * the handwritten files. A failed WIC step throws, so a test stops at its fixture instead of
 * running on a half-made picture.
 */
#include "PictureFixtures.h"

#include "platform/Handles.h"

#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmorant::testing {

namespace {

void Check(HRESULT hr, const char* what) {
    if (FAILED(hr)) {
        throw std::runtime_error(std::string("fixture: ") + what + " failed");
    }
}

// COM must already be initialised on the calling thread, or the creation fails and Check throws.
ComPtr<IWICImagingFactory> Factory() {
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           factory.put_void()),
          "WIC factory");
    return factory;
}

// An encoder writing into memory, and the bytes it wrote.
class MemoryEncoder {
public:
    explicit MemoryEncoder(const GUID& container) : factory_(Factory()) {
        // TRUE ties the memory block to the stream: it is freed with the last reference, so the
        // bytes have to be copied out before the encoder object goes.
        Check(CreateStreamOnHGlobal(nullptr, TRUE, memory_.put()), "memory stream");
        Check(factory_->CreateEncoder(container, nullptr, encoder_.put()), "encoder");
        Check(encoder_->Initialize(memory_.get(), WICBitmapEncoderNoCache), "encoder init");
    }
    IWICImagingFactory* factory() const { return factory_.get(); }

    // Writes one frame of rows in the given format; returns the format the encoder settled on.
    void AddFrame(int width, int height, WICPixelFormatGUID format, const std::vector<BYTE>& pixels, UINT stride,
                  IWICPalette* palette = nullptr) {
        // WIC fixes the order from here on: initialise, size, pixel format, palette, pixels,
        // commit. A frame must be committed before the next one is created.
        ComPtr<IWICBitmapFrameEncode> frame;
        ComPtr<IPropertyBag2> options;
        Check(encoder_->CreateNewFrame(frame.put(), options.put()), "new frame");
        Check(frame->Initialize(options.get()), "frame init");
        Check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), "frame size");
        // SetPixelFormat overwrites its argument with the nearest format the encoder supports and
        // still succeeds. Without this copy the rows could be written in a layout they do not
        // have.
        const WICPixelFormatGUID wanted = format;
        Check(frame->SetPixelFormat(&format), "pixel format");
        if (format != wanted) {
            throw std::runtime_error("fixture: the encoder does not take this pixel format");
        }
        if (palette) {
            Check(frame->SetPalette(palette), "palette");
        }
        // WritePixels takes a non-const pointer but just reads from it, hence the cast.
        Check(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(pixels.size()),
                                 const_cast<BYTE*>(pixels.data())),
              "write pixels");
        Check(frame->Commit(), "frame commit");
    }

    // Call once, after the last frame; the encoder commit completes the file and no frame can
    // follow it.
    Bytes Finish() {
        Check(encoder_->Commit(), "encoder commit");
        // The length comes from the stream, because the global block behind it may be larger than
        // what was written.
        STATSTG stat{};
        Check(memory_->Stat(&stat, STATFLAG_NONAME), "stat");
        HGLOBAL global = nullptr;
        Check(GetHGlobalFromStream(memory_.get(), &global), "hglobal");
        const auto* data = static_cast<const BYTE*>(GlobalLock(global));
        Bytes out(data, data + stat.cbSize.QuadPart);
        GlobalUnlock(global);
        return out;
    }

private:
    ComPtr<IWICImagingFactory> factory_;
    ComPtr<IStream> memory_;
    ComPtr<IWICBitmapEncoder> encoder_;
};

// Low byte first, as TIFF "II", GIF, icon and metafile headers need it: 0x1234 becomes 34 12.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<BYTE>(v & 0xFF));
    b.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// High byte first, for JPEG segments and the big-endian EXIF block: 0x1234 becomes 12 34.
void PutBig16(Bytes& b, unsigned v) {
    b.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    b.push_back(static_cast<BYTE>(v & 0xFF));
}

// Entropy-coded bits with the JPEG byte stuffing; the last byte is padded with ones.
class JpegBits {
public:
    // Sends the lowest count bits of value, highest first: Put(5, 4) adds 0101. A count of 0 adds
    // nothing.
    void Put(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            current_ = static_cast<BYTE>((current_ << 1) | ((value >> i) & 1));
            if (++used_ == 8) {
                Flush();
            }
        }
    }
    Bytes Finish() {
        // Flush sets used_ back to 0, which ends the loop; with no bits pending nothing is added.
        while (used_ != 0) {
            Put(1, 1);
        }
        return std::move(out_);
    }

private:
    void Flush() {
        out_.push_back(current_);
        // In JPEG scan data 0xFF starts a marker, so a zero byte after it tells the decoder that
        // it is data.
        if (current_ == 0xFF) {
            out_.push_back(0);
        }
        current_ = 0;
        used_ = 0;
    }
    Bytes out_;
    BYTE current_ = 0;
    int used_ = 0;
};

} // namespace

// Forces the alpha to 255, so callers can pass a plain 0xRRGGBB.
PixelFunction Solid(std::uint32_t rgb) {
    return [rgb](int, int) { return 0xFF000000u | rgb; };
}

Bytes EncodeWithWic(const GUID& container, int width, int height, const PixelFunction& pixel, bool withAlpha) {
    MemoryEncoder encoder(container);
    // GIF stores indices, so the palette is gathered first, in order of first appearance. The
    // picture may have at most 256 different colours, since an index is one byte.
    if (container == GUID_ContainerFormatGif) {
        std::vector<WICColor> colours;
        std::vector<BYTE> indices(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Alpha is forced to opaque, so colours that differ in alpha alone share one
                // entry.
                const WICColor c = pixel(x, y) | 0xFF000000u;
                auto it = std::find(colours.begin(), colours.end(), c);
                if (it == colours.end()) {
                    colours.push_back(c);
                    // push_back may move the array, so the old iterator cannot be used; the new
                    // entry is the last one.
                    it = colours.end() - 1;
                }
                indices[static_cast<std::size_t>(y) * width + x] = static_cast<BYTE>(it - colours.begin());
            }
        }
        // A picture of one colour gets a black filler entry that no pixel refers to.
        while (colours.size() < 2) {
            colours.push_back(0xFF000000u);
        }
        ComPtr<IWICPalette> palette;
        Check(encoder.factory()->CreatePalette(palette.put()), "palette");
        Check(palette->InitializeCustom(colours.data(), static_cast<UINT>(colours.size())), "palette init");
        encoder.AddFrame(width, height, GUID_WICPixelFormat8bppIndexed, indices, static_cast<UINT>(width),
                         palette.get());
        return encoder.Finish();
    }
    // Alpha is kept for PNG and TIFF; with other containers withAlpha has no effect and the rows
    // are 24-bit.
    const bool alpha = withAlpha && (container == GUID_ContainerFormatPng || container == GUID_ContainerFormatTiff);
    const int bytesPerPixel = alpha ? 4 : 3;
    // Rounds each row up to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, stored as 16. The
    // padding stays zero.
    const UINT stride = static_cast<UINT>((width * bytesPerPixel + 3) & ~3);
    std::vector<BYTE> rows(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = pixel(x, y);
            BYTE* p = rows.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * bytesPerPixel;
            // Both WIC formats used below want blue first, then green, then red.
            p[0] = static_cast<BYTE>(c & 0xFF);
            p[1] = static_cast<BYTE>((c >> 8) & 0xFF);
            p[2] = static_cast<BYTE>((c >> 16) & 0xFF);
            if (alpha) {
                p[3] = static_cast<BYTE>(c >> 24);
            }
        }
    }
    encoder.AddFrame(width, height, alpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR, rows, stride);
    return encoder.Finish();
}

Bytes AnimatedGif(int width, int height, const std::vector<std::uint32_t>& frameColours) {
    MemoryEncoder encoder(GUID_ContainerFormatGif);
    for (std::uint32_t rgb : frameColours) {
        // Every index of the frame is 0, so the first entry fills it and the black one is never
        // shown. Each frame brings its own palette, and no delay is set.
        WICColor colours[2] = {0xFF000000u | rgb, 0xFF000000u};
        ComPtr<IWICPalette> palette;
        Check(encoder.factory()->CreatePalette(palette.put()), "palette");
        Check(palette->InitializeCustom(colours, 2), "palette init");
        std::vector<BYTE> indices(static_cast<std::size_t>(width) * height, 0);
        encoder.AddFrame(width, height, GUID_WICPixelFormat8bppIndexed, indices, static_cast<UINT>(width),
                         palette.get());
    }
    return encoder.Finish();
}

namespace {
// A JPEG written by hand: one row of 8 x 8 blocks, every block of every component one flat sample
// value. One component is grey; four carry the Adobe marker with its colour transform (0: CMYK,
// 2: YCCK). Progressive files carry a DC scan and then an AC scan (one component only).
Bytes SolidJpeg(int blocksAcross, const std::vector<BYTE>& samples, bool progressive, BYTE adobeTransform = 0,
                int width = 0, int height = 8) {
    // Width 0 means whole blocks: 3 blocks make 24 pixels. A given width must need exactly
    // blocksAcross blocks, or the scan data will not match the header.
    if (width == 0) {
        width = blocksAcross * 8;
    }
    const int blocksDown = (height + 7) / 8;
    const BYTE components = static_cast<BYTE>(samples.size());
    Bytes b;
    b.reserve(1024);
    b.insert(b.end(), {0xFF, 0xD8});
    if (components == 4) {
        // The length 14 counts itself (2), the name (5), version (2), two flag words (4) and the
        // transform (1). The transform tells a decoder how to read the four components.
        b.insert(b.end(), {0xFF, 0xEE, 0x00, 14, 'A', 'd', 'o', 'b', 'e', 0x00, 0x64, 0, 0, 0, 0, adobeTransform});
    }
    // All quantisers 1: a block's DC coefficient is 8 times its mean offset from 128.
    b.insert(b.end(), {0xFF, 0xDB, 0x00, 67, 0x00});
    b.insert(b.end(), 64, 1);
    // The length grows by 3 bytes a component: 11 for grey, 20 for four. The marker picks
    // progressive (C2) or baseline (C0), and the samples have 8 bits.
    b.insert(b.end(),
             {0xFF, static_cast<BYTE>(progressive ? 0xC2 : 0xC0), 0x00, static_cast<BYTE>(8 + 3 * components), 8});
    PutBig16(b, static_cast<unsigned>(height));
    PutBig16(b, static_cast<unsigned>(width));
    b.push_back(components);
    for (BYTE c = 1; c <= components; ++c) {
        // Sampling 1 x 1 for each component, so an interleaved unit holds one block of each and
        // the loop in scan can simply go through the components.
        b.insert(b.end(), {c, 0x11, 0});
    }
    // DC table: categories 0 to 11, each a 4-bit code equal to the category.
    b.insert(b.end(), {0xFF, 0xC4, 0x00, static_cast<BYTE>(2 + 1 + 16 + 12), 0x00});
    // Twelve codes of length 4 and none of another length; JPEG hands codes out in counting order,
    // so category 5 gets 0101.
    for (int len = 1; len <= 16; ++len) {
        b.push_back(len == 4 ? 12 : 0);
    }
    for (BYTE s = 0; s < 12; ++s) {
        b.push_back(s);
    }
    // AC table: the end-of-block code alone, one bit "0".
    b.insert(b.end(), {0xFF, 0xC4, 0x00, static_cast<BYTE>(2 + 1 + 16 + 1), 0x10, 1});
    b.insert(b.end(), 15, 0);
    b.push_back(0x00);

    auto scan = [&](BYTE ss, BYTE se, bool dcPart, bool acPart) {
        b.insert(b.end(), {0xFF, 0xDA, 0x00, static_cast<BYTE>(6 + 2 * components), components});
        for (BYTE c = 1; c <= components; ++c) {
            b.insert(b.end(), {c, 0x00});
        }
        b.insert(b.end(), {ss, se, 0x00});
        JpegBits bits;
        // DC values are coded as the difference from the same component's previous block, starting
        // from 0 in each scan.
        std::vector<int> previous(components, 0);
        for (long long i = 0; i < static_cast<long long>(blocksAcross) * blocksDown; ++i) {
            for (std::size_t c = 0; c < components; ++c) {
                if (dcPart) {
                    // Grey 200 gives 8 * 72 = 576. The first block has category 10, as 576 needs
                    // 10 bits, and writes 1010 and then 576 in 10 bits. Later blocks differ by 0
                    // and write just 0000. The largest size, 1024 for sample 0, needs category 11,
                    // the last one in the table.
                    const int dc = 8 * (static_cast<int>(samples[c]) - 128);
                    const int diff = dc - previous[c];
                    previous[c] = dc;
                    int magnitude = diff < 0 ? -diff : diff;
                    int category = 0;
                    while (magnitude) {
                        ++category;
                        magnitude >>= 1;
                    }
                    bits.Put(static_cast<unsigned>(category), 4);
                    if (category) {
                        // A negative difference is stored as diff + 2^category - 1. Grey 100 gives
                        // -224, category 8, and so 31 in 8 bits; the leading 0 marks it as
                        // negative.
                        bits.Put(static_cast<unsigned>(diff >= 0 ? diff : diff + (1 << category) - 1), category);
                    }
                }
                if (acPart) {
                    // End of block at once: all 63 AC coefficients are zero, which keeps the block
                    // flat.
                    bits.Put(0, 1);
                }
            }
        }
        const Bytes data = bits.Finish();
        b.insert(b.end(), data.begin(), data.end());
    };
    // A progressive scan may not mix DC and AC coefficients, so the blocks are walked twice; a
    // baseline scan writes both parts block by block.
    if (progressive) {
        scan(0, 0, true, false);
        scan(1, 63, false, true);
    } else {
        scan(0, 63, true, true);
    }
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}
} // namespace

Bytes CmykJpeg(int blocksAcross, BYTE c, BYTE m, BYTE y, BYTE k, bool ycck) {
    // Adobe's programs store the inks inverted.
    const BYTE stored[4] = {static_cast<BYTE>(255 - c), static_cast<BYTE>(255 - m), static_cast<BYTE>(255 - y),
                            static_cast<BYTE>(255 - k)};
    if (!ycck) {
        return SolidJpeg(blocksAcross, {stored[0], stored[1], stored[2], stored[3]}, false, 0);
    }
    // YCCK: the stored C, M, Y taken as 255 - R, G, B, and that RGB as YCbCr; K as it is.
    const double r = 255 - stored[0], g = 255 - stored[1], bl = 255 - stored[2];
    // Adds a half so that the cast rounds to nearest, and clamps because the sums can pass 255.
    // With c = 255 and m = y = 0, r is 255 and the others 0: luma 76, cb 85, and cr 256 cut to
    // 255.
    auto clamp = [](double v) { return static_cast<BYTE>(std::clamp(v + 0.5, 0.0, 255.0)); };
    const BYTE luma = clamp(0.299 * r + 0.587 * g + 0.114 * bl);
    const BYTE cb = clamp(-0.168736 * r - 0.331264 * g + 0.5 * bl + 128);
    const BYTE cr = clamp(0.5 * r - 0.418688 * g - 0.081312 * bl + 128);
    return SolidJpeg(blocksAcross, {luma, cb, cr, stored[3]}, false, 2);
}

Bytes SolidGreyJpeg(int blocksAcross, BYTE grey, bool progressive) {
    return SolidJpeg(blocksAcross, {grey}, progressive);
}

// Rounds up to whole blocks while the header keeps the true size: 20 x 10 is coded as 3 x 2
// blocks, and the decoder drops the surplus.
Bytes GreyJpeg(int width, int height, BYTE grey) {
    return SolidJpeg((width + 7) / 8, {grey}, false, 0, width, height);
}

// The JPEG must begin with its start marker. The orientation is not checked, so values outside 1
// to 8 can be written as well.
Bytes WithOrientation(const Bytes& jpeg, int orientation) {
    // An EXIF block in big-endian TIFF form, as cameras write it: IFD0 with the orientation alone.
    Bytes exif{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1};
    exif.insert(exif.end(), {0x01, 0x12, 0, 3, 0, 0, 0, 1});
    PutBig16(exif, static_cast<unsigned>(orientation));
    // Two bytes fill up the 4-byte value field, and four say that no further directory follows.
    exif.insert(exif.end(), {0, 0, 0, 0, 0, 0});
    Bytes segment{0xFF, 0xE1};
    // A segment length counts its own two bytes: the 32 bytes of EXIF give 34.
    PutBig16(segment, static_cast<unsigned>(exif.size() + 2));
    segment.insert(segment.end(), exif.begin(), exif.end());
    // After the start marker and the JFIF segment, if there is one.
    std::size_t at = 2;
    if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) {
        // The JFIF length counts from offset 4, so a length of 16 puts the insertion point at 20.
        at = 4 + ((static_cast<std::size_t>(jpeg[4]) << 8) | jpeg[5]);
    }
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return out;
}

Bytes TiffWithOrientation(int width, int height, const PixelFunction& pixel, int orientation) {
    // Little-endian, uncompressed 8-bit RGB in one strip after the directory.
    const unsigned entries = 10;
    const std::uint32_t directory = 8;
    // The directory takes a 2-byte count, 12 bytes an entry and a 4-byte link: 8 + 2 + 120 + 4 =
    // 134. The three bit depths stand there and the pixels start at 140. The number of entry calls
    // below must match entries, or these offsets shift.
    const std::uint32_t bitsAt = directory + 2 + 12 * entries + 4;
    const std::uint32_t pixelsAt = bitsAt + 6;
    const std::uint32_t stripBytes = static_cast<std::uint32_t>(width * height * 3);
    Bytes b{'I', 'I', 42, 0};
    Put32(b, directory);
    Put16(b, entries);
    auto entry = [&](unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
        Put16(b, tag);
        Put16(b, type);
        Put32(b, count);
        // A single 16-bit value sits in the first half of the field and zeros fill the rest. Three
        // of them do not fit into 4 bytes, so the bit depths are given by offset instead.
        if (type == 3 && count == 1) {
            Put16(b, value);
            Put16(b, 0);
        } else {
            Put32(b, value);
        }
    };
    // TIFF wants the entries in ascending order of tag, so a new one has to go in its place by
    // number.
    entry(256, 4, 1, static_cast<std::uint32_t>(width));
    entry(257, 4, 1, static_cast<std::uint32_t>(height));
    entry(258, 3, 3, bitsAt); // 8, 8, 8
    entry(259, 3, 1, 1);      // no compression
    entry(262, 3, 1, 2);      // RGB
    entry(273, 4, 1, pixelsAt);
    entry(274, 3, 1, static_cast<std::uint32_t>(orientation));
    entry(277, 3, 1, 3);
    // As many rows to the strip as the picture has, which makes it a single strip.
    entry(278, 4, 1, static_cast<std::uint32_t>(height));
    entry(279, 4, 1, stripBytes);
    Put32(b, 0);
    Put16(b, 8);
    Put16(b, 8);
    Put16(b, 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = pixel(x, y);
            b.insert(b.end(), {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c)});
        }
    }
    return b;
}

Bytes GifWithCodeSize(int width, int height, const std::vector<std::uint32_t>& palette,
                      const std::function<BYTE(int x, int y)>& index, int codeSize) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, static_cast<unsigned>(width));
    Put16(b, static_cast<unsigned>(height));
    b.insert(b.end(), {0xF7, 0, 0}); // a global table of 256 colours
    // The header promises 256 entries, so a shorter palette is filled up with black and a longer
    // one is cut.
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t c = i < palette.size() ? palette[i] : 0;
        b.insert(b.end(), {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c)});
    }
    b.push_back(0x2C);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, static_cast<unsigned>(width));
    Put16(b, static_cast<unsigned>(height));
    b.push_back(0);
    b.push_back(static_cast<BYTE>(codeSize));
    // Every pixel a literal code, with a clear code often enough that the code width never grows.
    const unsigned clear = 1u << codeSize;
    const int bitsPerCode = codeSize + 1;
    Bytes data;
    std::uint32_t accumulator = 0;
    int held = 0;
    // GIF packs codes from the low bit up. Fewer than 8 bits are left over between calls, so the
    // 32-bit accumulator has ample room.
    auto put = [&](unsigned code) {
        accumulator |= code << held;
        held += bitsPerCode;
        while (held >= 8) {
            data.push_back(static_cast<BYTE>(accumulator & 0xFF));
            accumulator >>= 8;
            held -= 8;
        }
    };
    // The first code after a clear adds no table entry; the table has 2^codeSize - 2 entries
    // before the width grows.
    const int perClear = std::min(64, std::max(1, (1 << codeSize) - 4));
    int sinceClear = 0;
    put(clear);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (sinceClear == perClear) {
                put(clear);
                sinceClear = 0;
            }
            put(index(x, y));
            ++sinceClear;
        }
    }
    put(clear + 1); // end of information
    if (held > 0) {
        data.push_back(static_cast<BYTE>(accumulator & 0xFF));
    }
    // GIF data goes in sub-blocks of at most 255 bytes, each after its length: 600 bytes become
    // 255, 255 and 90. The zero length pushed after the loop ends the data.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        b.push_back(static_cast<BYTE>(n));
        b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

Bytes IconFile(const std::vector<IconImage>& images) {
    Bytes dir;
    Put16(dir, 0);
    Put16(dir, 1);
    Put16(dir, static_cast<unsigned>(images.size()));
    // The images are built first, because the directory in front of them needs their sizes and
    // offsets.
    std::vector<Bytes> bodies;
    for (const IconImage& image : images) {
        Bytes body;
        Put32(body, 40);
        Put32(body, static_cast<std::uint32_t>(image.width));
        Put32(body, static_cast<std::uint32_t>(image.height * 2)); // colour rows, then mask rows
        Put16(body, 1);
        Put16(body, 32);
        Put32(body, 0);
        // Mask rows have one bit a pixel and are padded to 4 bytes: 20 pixels take 4 bytes, 33
        // take 8.
        const std::uint32_t maskStride = static_cast<std::uint32_t>(((image.width + 31) / 32) * 4);
        Put32(body, static_cast<std::uint32_t>(image.width * image.height * 4) + maskStride * image.height);
        body.insert(body.end(), 16, 0);
        // Bitmap rows run from the bottom up. Put32 turns 0xAARRGGBB into the bytes blue, green,
        // red, alpha.
        for (int y = image.height - 1; y >= 0; --y) {
            for (int x = 0; x < image.width; ++x) {
                Put32(body, image.pixel(x, y));
            }
        }
        // A mask of zeros hides no pixel and leaves transparency to the alpha channel.
        body.insert(body.end(), static_cast<std::size_t>(maskStride) * image.height, 0);
        bodies.push_back(std::move(body));
    }
    // The first image follows the 6-byte header and the 16-byte entries, at 38 for two images;
    // each later one starts where the one before it ends.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // One byte cannot hold 256, so the format writes that size as 0.
        dir.push_back(static_cast<BYTE>(images[i].width >= 256 ? 0 : images[i].width));
        dir.push_back(static_cast<BYTE>(images[i].height >= 256 ? 0 : images[i].height));
        dir.push_back(0);
        dir.push_back(0);
        Put16(dir, 1);
        Put16(dir, 32);
        Put32(dir, static_cast<std::uint32_t>(bodies[i].size()));
        Put32(dir, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    for (const Bytes& body : bodies) {
        dir.insert(dir.end(), body.begin(), body.end());
    }
    return dir;
}

// A 40 x 30 screen without a colour table, with the end marker straight after it: a GIF signature
// and size, but no frame to decode.
Bytes GifWithoutImage() {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, 40);
    Put16(b, 30);
    b.insert(b.end(), {0x00, 0x00, 0x00, 0x3B});
    return b;
}

namespace {
// Records a filled rectangle into a plain metafile with the given window extent.
Bytes RecordWmf(int width, int height, std::uint32_t rgb) {
    HDC dc = CreateMetaFileW(nullptr);
    if (!dc) {
        throw std::runtime_error("fixture: CreateMetaFile failed");
    }
    // The mode has to come first, as GDI ignores a window extent in the fixed mapping modes.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, width, height, nullptr);
    UniqueBrush brush(CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)));
    SelectObject(dc, brush.get());
    SelectObject(dc, GetStockObject(NULL_PEN));
    // Rectangle leaves out the right and bottom edge, and without a pen it draws one unit less
    // again; the extra unit makes up for the missing outline.
    Rectangle(dc, 0, 0, width + 1, height + 1);
    HMETAFILE metafile = CloseMetaFile(dc);
    // The first call, without a buffer, just returns the size.
    const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
    Bytes out(size);
    GetMetaFileBitsEx(metafile, size, out.data());
    DeleteMetaFile(metafile);
    return out;
}
} // namespace

Bytes PlainWmf(int width, int height, std::uint32_t rgb) {
    return RecordWmf(width, height, rgb);
}

Bytes PlaceableWmf(int width, int height, int unitsPerInch, std::uint32_t rgb) {
    Bytes header;
    Put32(header, 0x9AC6CDD7);
    Put16(header, 0);
    Put16(header, 0);
    Put16(header, 0);
    Put16(header, static_cast<unsigned>(width));
    Put16(header, static_cast<unsigned>(height));
    Put16(header, static_cast<unsigned>(unitsPerInch));
    Put32(header, 0);
    WORD checksum = 0;
    // The checksum is the XOR of the ten 16-bit words before it, so it must be taken before the
    // body is appended.
    for (std::size_t i = 0; i < header.size(); i += 2) {
        checksum ^= static_cast<WORD>(header[i] | (header[i + 1] << 8));
    }
    Put16(header, checksum);
    const Bytes body = RecordWmf(width, height, rgb);
    header.insert(header.end(), body.begin(), body.end());
    return header;
}

Bytes Emf(int widthHimetric, int heightHimetric, std::uint32_t rgb) {
    HDC screen = GetDC(nullptr);
    const RECT frame{0, 0, widthHimetric, heightHimetric};
    HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    // The frame in the reference device's pixels.
    const int w = MulDiv(widthHimetric, GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, HORZSIZE) * 100);
    const int h = MulDiv(heightHimetric, GetDeviceCaps(screen, VERTRES), GetDeviceCaps(screen, VERTSIZE) * 100);
    ReleaseDC(nullptr, screen);
    if (!dc) {
        throw std::runtime_error("fixture: CreateEnhMetaFile failed");
    }
    UniqueBrush brush(CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)));
    const RECT all{0, 0, w, h};
    FillRect(dc, &all, brush.get());
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    const UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
    Bytes out(size);
    GetEnhMetaFileBits(emf, size, out.data());
    DeleteEnhMetaFile(emf);
    return out;
}

std::wstring ExtendedPath(const std::filesystem::path& file) {
    const std::wstring p = file.wstring();
    // Paths of 260 characters or more need the prefix to get past the usual limit. Those that
    // begin with two backslashes are left alone, being prefixed already or network paths. Windows
    // takes a prefixed path literally, so it must be absolute.
    if (p.size() >= MAX_PATH && p.rfind(L"\\\\", 0) != 0) {
        return L"\\\\?\\" + p;
    }
    return p;
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    // Replaces an existing file and shares it with nobody until the handle closes on return. A
    // short write counts as a failure.
    UniqueHandle out(CreateFileW(ExtendedPath(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!out || !WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        throw std::runtime_error("fixture: could not write a file");
    }
}

// A file that cannot be opened gives empty bytes and no exception.
Bytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace velmorant::testing
