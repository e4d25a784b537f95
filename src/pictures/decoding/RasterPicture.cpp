#include "pictures/decoding/RasterPicture.h"

#include "platform/Handles.h"
#include "pictures/decoding/FrameColour.h"
#include "pictures/decoding/FrameOrientation.h"
#include "pictures/decoding/LoadFailures.h"
#include "pictures/decoding/ProcessPictureCaps.h"
#include "pictures/formats/PictureOrientation.h"
#include "platform/SystemLibraries.h"

#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmorant {

namespace {

// The frame that stands for the file: the first, or for an icon its largest image.
Expected<ComPtr<IWICBitmapFrameDecode>> ChooseFrame(IWICBitmapDecoder* decoder) {
    ComPtr<IWICBitmapFrameDecode> best;
    UINT count = 0;
    if (const HRESULT hr = decoder->GetFrameCount(&count); FAILED(hr) || count == 0) {
        return DecoderFailure(hr);
    }
    GUID format{};
    const bool isIcon = SUCCEEDED(decoder->GetContainerFormat(&format)) && format == GUID_ContainerFormatIco;
    UINT bestArea = 0;
    HRESULT failed = S_OK;
    for (UINT i = 0; i < (isIcon ? count : 1u); ++i) {
        ComPtr<IWICBitmapFrameDecode> frame;
        if (const HRESULT hr = decoder->GetFrame(i, frame.put()); FAILED(hr)) {
            failed = hr;
            continue;
        }
        UINT w = 0, h = 0;
        if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0) {
            continue;
        }
        if (!best || w * h > bestArea) {
            best = frame;
            bestArea = w * h;
        }
    }
    if (!best) {
        return DecoderFailure(failed);
    }
    return best;
}

// Copies `rect` of the source (stored pixels) into bits, turned as the orientation says: bits
// hold rect's size, or its sides swapped. The copy goes band by band, so that a load no longer
// wanted stops between two bands, and turning holds only a band twice.
HRESULT CopyTurned(IWICBitmapSource* source, const WICRect& rect, int orientation, BYTE* bits,
                   const PictureLoadOptions& options) {
    const UINT stride = static_cast<UINT>(rect.Width) * 4;
    const INT bandRows = std::clamp<INT>(static_cast<INT>((4u << 20) / stride), 1, rect.Height);
    std::vector<std::uint32_t> band;
    if (orientation != 1) {
        band.resize(static_cast<std::size_t>(rect.Width) * static_cast<std::size_t>(bandRows));
    }
    for (INT first = 0; first < rect.Height; first += bandRows) {
        if (options.Cancelled()) {
            return E_ABORT;
        }
        const INT rows = std::min(bandRows, rect.Height - first);
        const WICRect part{rect.X, rect.Y + first, rect.Width, rows};
        BYTE* const into = orientation == 1 ? bits + static_cast<std::size_t>(stride) * static_cast<std::size_t>(first)
                                            : reinterpret_cast<BYTE*>(band.data());
        if (const HRESULT hr = source->CopyPixels(&part, stride, stride * static_cast<UINT>(rows), into); FAILED(hr)) {
            return hr;
        }
        if (orientation != 1) {
            TurnRows(orientation, band.data(), rect.Width, rect.Height, first, rows,
                     reinterpret_cast<std::uint32_t*>(bits));
        }
    }
    return S_OK;
}

// A 32-bit top-down DIB of the stored rect's pixels, turned, and converted into the display's
// colours when the picture's values are in another colour space.
Expected<UniqueBitmap> DibFrom(IWICBitmapSource* source, const WICRect& rect, int orientation,
                               const std::optional<ColourTransform>& colour, const PictureLoadOptions& options) {
    const bool swap = SwapsSides(orientation);
    if (static_cast<unsigned long long>(rect.Width) * static_cast<unsigned long long>(rect.Height) * 4ull >
        ProcessPictureCaps().maxDibBytes) {
        return NoMemory();
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = swap ? rect.Height : rect.Width;
    bmi.bmiHeader.biHeight = -(swap ? rect.Width : rect.Height); // top-down, as WIC writes rows
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap dib(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) {
        return NoMemory();
    }
    if (const HRESULT hr = CopyTurned(source, rect, orientation, static_cast<BYTE*>(bits), options); FAILED(hr)) {
        return DecoderFailure(hr);
    }
    if (colour) {
        colour->Apply(static_cast<std::uint32_t*>(bits),
                      static_cast<std::size_t>(rect.Width) * static_cast<std::size_t>(rect.Height));
    }
    GdiFlush();
    return dib;
}

// The frame that stands for a raster file, with what every pipeline needs to know of it.
struct RasterFrame {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapFrameDecode> frame;
    int storedWidth = 0;
    int storedHeight = 0;
    // EXIF's turn that shows the picture upright (1: as stored).
    int orientation = 1;
    // The stored pixel format, read once: it decides the colour conversion and the preview's order.
    std::optional<WICPixelFormatGUID> pixels;

    // The natural size: the picture upright.
    int Width() const { return SwapsSides(orientation) ? storedHeight : storedWidth; }
    int Height() const { return SwapsSides(orientation) ? storedWidth : storedHeight; }
};

// Photos are stored as the camera lay and carry the turn that shows them upright: in the header
// the loader reads (JPEG, TIFF), or for a container it does not read, in the metadata its decoder
// gives. (Wine's flip-rotator does no quarter turns, so the loader turns the pixels itself.)
int OrientationOf(const PictureHeader& header, IWICBitmapFrameDecode* frame) {
    switch (header.format) {
    case PictureFormat::Jpeg:
    case PictureFormat::Tiff:
        return header.orientation;
    case PictureFormat::Unknown:
        return OrientationInMetadata(frame);
    default:
        return 1;
    }
}

Expected<RasterFrame> OpenFrame(IStream* stream, const PictureHeader& header) {
    RasterFrame raster;
    if (const HRESULT hr = ComCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IWICImagingFactory, raster.factory.put_void());
        FAILED(hr)) {
        return DecoderFailure(hr);
    }
    ComPtr<IWICBitmapDecoder> decoder;
    if (const HRESULT hr =
            raster.factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, decoder.put());
        FAILED(hr)) {
        return DecoderFailure(hr);
    }
    auto chosen = ChooseFrame(decoder.get());
    if (!chosen) {
        return chosen.error();
    }
    raster.frame = *chosen;
    UINT width = 0, height = 0;
    if (FAILED(raster.frame->GetSize(&width, &height)) || width == 0 || height == 0 ||
        VerdictOnSize(width, height, ProcessPictureCaps()) != HeaderVerdict::Decode) {
        return BadPicture();
    }
    raster.storedWidth = static_cast<int>(width);
    raster.storedHeight = static_cast<int>(height);
    raster.orientation = OrientationOf(header, raster.frame.get());
    if (WICPixelFormatGUID pixels{}; SUCCEEDED(raster.frame->GetPixelFormat(&pixels))) {
        raster.pixels = pixels;
    }
    return raster;
}

// Premultiplied BGRA: copied opaque, transparent parts come out black.
Expected<ComPtr<IWICFormatConverter>> ToPbgra(IWICImagingFactory* factory, IWICBitmapSource* from) {
    ComPtr<IWICFormatConverter> converter;
    if (const HRESULT hr = factory->CreateFormatConverter(converter.put()); FAILED(hr)) {
        return DecoderFailure(hr);
    }
    if (const HRESULT hr = converter->Initialize(from, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                                 0.0, WICBitmapPaletteTypeCustom);
        FAILED(hr)) {
        return DecoderFailure(hr);
    }
    return converter;
}

// The preview's pipeline: the whole picture scaled to `size` (upright) with a good filter.
Expected<Picture> ScaledPicture(const RasterFrame& raster, SIZE size, const std::optional<ColourTransform>& colour,
                                const PictureLoadOptions& options) {
    // Scaled as stored, to the size that turns into the one asked for.
    const bool swap = SwapsSides(raster.orientation);
    const LONG cx = swap ? size.cy : size.cx;
    const LONG cy = swap ? size.cx : size.cy;
    // The scaler straight after the frame, where WIC lets a decoder scale while it decodes (a
    // JPEG by its DCT); palette pictures are converted first, since a filter cannot mix indices.
    const bool indexed =
        raster.pixels && IsOneOf(*raster.pixels, {&GUID_WICPixelFormat1bppIndexed, &GUID_WICPixelFormat2bppIndexed,
                                                  &GUID_WICPixelFormat4bppIndexed, &GUID_WICPixelFormat8bppIndexed});
    IWICImagingFactory* const factory = raster.factory.get();
    ComPtr<IWICFormatConverter> before, after;
    if (indexed) {
        auto converted = ToPbgra(factory, raster.frame.get());
        if (!converted) {
            return converted.error();
        }
        before = *converted;
    }
    ComPtr<IWICBitmapScaler> scaler;
    if (const HRESULT hr = factory->CreateBitmapScaler(scaler.put()); FAILED(hr)) {
        return DecoderFailure(hr);
    }
    IWICBitmapSource* const input = indexed ? static_cast<IWICBitmapSource*>(before.get()) : raster.frame.get();
    if (const HRESULT hr =
            scaler->Initialize(input, static_cast<UINT>(cx), static_cast<UINT>(cy), WICBitmapInterpolationModeFant);
        FAILED(hr)) {
        return DecoderFailure(hr);
    }
    if (!indexed) {
        auto converted = ToPbgra(factory, scaler.get());
        if (!converted) {
            return converted.error();
        }
        after = *converted;
    }
    IWICBitmapSource* const scaled = indexed ? static_cast<IWICBitmapSource*>(scaler.get()) : after.get();
    auto dib = DibFrom(scaled, WICRect{0, 0, cx, cy}, raster.orientation, colour, options);
    if (!dib) {
        return dib.error();
    }
    // The pixels are the picture drawn at the scaled size; the natural size stays the file's.
    const int w = raster.Width();
    const int h = raster.Height();
    return Picture::FromBitmap(std::move(dib).value(), w, h, RECT{0, 0, w, h});
}

// The saver's pipeline: the picture at its natural size, of which only the part the options keep
// (upright coordinates; none: all of it) is decoded into pixels.
Expected<Picture> KeptPicture(const RasterFrame& raster, const std::optional<ColourTransform>& colour,
                              const PictureLoadOptions& options) {
    const int w = raster.Width();
    const int h = raster.Height();
    const RECT part = options.PartToKeep(w, h);
    const PixelRect stored = StoredRectOf(raster.orientation, raster.storedWidth, raster.storedHeight,
                                          PixelRect{part.left, part.top, part.right, part.bottom});
    auto converter = ToPbgra(raster.factory.get(), raster.frame.get());
    if (!converter) {
        return converter.error();
    }
    auto dib = DibFrom(converter->get(), WICRect{stored.left, stored.top, stored.Width(), stored.Height()},
                       raster.orientation, colour, options);
    if (!dib) {
        return dib.error();
    }
    return Picture::FromBitmap(std::move(dib).value(), w, h, part);
}

} // namespace

Expected<Picture> LoadRaster(IStream* stream, ByteSource& file, const PictureHeader& header,
                             const PictureLoadOptions& options) {
    auto raster = OpenFrame(stream, header);
    if (!raster) {
        return raster.error();
    }
    if (options.Cancelled()) {
        return BadPicture(); // no longer wanted: nobody takes this result
    }
    const std::optional<ColourTransform> colour =
        ColourOf(raster->factory.get(), raster->frame.get(), raster->pixels, file, header, options.display);
    if (options.scaledTo && options.scaledTo->cx > 0 && options.scaledTo->cy > 0) {
        return ScaledPicture(*raster, *options.scaledTo, colour, options);
    }
    return KeptPicture(*raster, colour, options);
}

} // namespace velmorant
