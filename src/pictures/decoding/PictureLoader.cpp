#include "pictures/decoding/PictureLoader.h"

#include "pictures/decoding/DiskFile.h"
#include "pictures/decoding/FileStream.h"
#include "pictures/decoding/ProcessPictureCaps.h"
#include "platform/Handles.h"
#include "pictures/colour/ColourTransform.h"
#include "pictures/colour/EmbeddedProfile.h"
#include "pictures/formats/MetafileRecords.h"
#include "pictures/formats/PictureHeader.h"
#include "pictures/formats/PictureOrientation.h"

#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace velmorant {

namespace {

Failure BadPicture() {
    return Failure::Of(ErrorNumber::InvalidPicture);
}
Failure NoMemory() {
    return Failure::Of(ErrorNumber::OutOfMemory);
}
// A decoder's failure: out of memory is said as such, anything else is a picture it cannot read.
Failure DecoderFailure(HRESULT hr) {
    return hr == E_OUTOFMEMORY ? NoMemory() : BadPicture();
}

template <class T> bool ReadAt(const std::vector<BYTE>& bytes, std::size_t offset, T& out) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
        return false;
    }
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

// ---- metafiles --------------------------------------------------------------------------------

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;

#pragma pack(push, 2)
struct PlaceableHeader {
    DWORD key;
    WORD handle;
    SHORT left, top, right, bottom;
    WORD inch;
    DWORD reserved;
    WORD checksum;
};
#pragma pack(pop)
static_assert(sizeof(PlaceableHeader) == 22);

Expected<Picture> MetafileFromWmf(const BYTE* data, std::size_t size, int widthPx, int heightPx, LONG xExtHimetric,
                                  LONG yExtHimetric) {
    METAFILEPICT mfp{MM_ANISOTROPIC, xExtHimetric, yExtHimetric, nullptr};
    UniqueEnhMetaFile emf(SetWinMetaFileBits(static_cast<UINT>(size), data, nullptr, &mfp));
    if (!emf) {
        return BadPicture();
    }
    return Picture::FromMetafile(std::move(emf), widthPx, heightPx);
}

Expected<Picture> LoadPlaceableWmf(const std::vector<BYTE>& bytes, int dpi) {
    PlaceableHeader h{};
    if (!ReadAt(bytes, 0, h) || h.inch == 0) {
        return BadPicture();
    }
    const int unitsWide = std::abs(h.right - h.left);
    const int unitsHigh = std::abs(h.bottom - h.top);
    if (unitsWide == 0 || unitsHigh == 0) {
        return BadPicture();
    }
    if (!CheckWmfRecords(bytes.data() + sizeof(h), bytes.size() - sizeof(h)).sound) {
        return BadPicture();
    }
    const int widthPx = MulDiv(unitsWide, dpi, h.inch);
    const int heightPx = MulDiv(unitsHigh, dpi, h.inch);
    // Smaller than a pixel at this density (a header claiming thousands of units per inch).
    if (widthPx <= 0 || heightPx <= 0) {
        return BadPicture();
    }
    return MetafileFromWmf(bytes.data() + sizeof(h), bytes.size() - sizeof(h), widthPx, heightPx,
                           MulDiv(unitsWide, 2540, h.inch), MulDiv(unitsHigh, 2540, h.inch));
}

// A plain metafile carries no physical size: its window extent is taken as pixels.
Expected<Picture> LoadPlainWmf(const std::vector<BYTE>& bytes, int dpi) {
    const WmfCheck check = CheckWmfRecords(bytes.data(), bytes.size());
    if (!check.sound || !check.hasWindowExt) {
        return BadPicture();
    }
    return MetafileFromWmf(bytes.data(), bytes.size(), check.extWidth, check.extHeight,
                           MulDiv(check.extWidth, 2540, dpi), MulDiv(check.extHeight, 2540, dpi));
}

Expected<Picture> LoadEmf(const std::vector<BYTE>& bytes, int dpi) {
    ENHMETAHEADER h{};
    if (!ReadAt(bytes, 0, h) || h.iType != EMR_HEADER || h.dSignature != ENHMETA_SIGNATURE || h.nBytes > bytes.size() ||
        h.nSize < 88 || h.nSize > h.nBytes) {
        return BadPicture();
    }
    // Every record must lie inside the file before GDI walks it.
    if (!CheckEmfRecords(bytes.data(), bytes.size(), h.nBytes)) {
        return BadPicture();
    }
    const int width = MulDiv(h.rclFrame.right - h.rclFrame.left, dpi, 2540);
    const int height = MulDiv(h.rclFrame.bottom - h.rclFrame.top, dpi, 2540);
    if (width <= 0 || height <= 0) {
        return BadPicture();
    }
    UniqueEnhMetaFile emf(SetEnhMetaFileBits(h.nBytes, bytes.data()));
    if (!emf) {
        return BadPicture();
    }
    return Picture::FromMetafile(std::move(emf), width, height);
}

// ---- raster pictures through WIC ---------------------------------------------------------------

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
// hold rect's size, or its sides swapped. Turning goes band by band, so only a band is held twice.
HRESULT CopyTurned(IWICBitmapSource* source, const WICRect& rect, int orientation, BYTE* bits) {
    const UINT stride = static_cast<UINT>(rect.Width) * 4;
    if (orientation == 1) {
        return source->CopyPixels(&rect, stride, stride * static_cast<UINT>(rect.Height), bits);
    }
    const INT bandRows = std::clamp<INT>(static_cast<INT>((4u << 20) / stride), 1, rect.Height);
    std::vector<std::uint32_t> band(static_cast<std::size_t>(rect.Width) * static_cast<std::size_t>(bandRows));
    for (INT first = 0; first < rect.Height; first += bandRows) {
        const INT rows = std::min(bandRows, rect.Height - first);
        const WICRect part{rect.X, rect.Y + first, rect.Width, rows};
        const HRESULT hr =
            source->CopyPixels(&part, stride, stride * static_cast<UINT>(rows), reinterpret_cast<BYTE*>(band.data()));
        if (FAILED(hr)) {
            return hr;
        }
        TurnRows(orientation, band.data(), rect.Width, rect.Height, first, rows,
                 reinterpret_cast<std::uint32_t*>(bits));
    }
    return S_OK;
}

// A 32-bit top-down DIB of the stored rect's pixels, turned, and converted to sRGB when the
// picture's values are in another colour space.
Expected<UniqueBitmap> DibFrom(IWICBitmapSource* source, const WICRect& rect, int orientation,
                               const std::optional<ColourTransform>& colour) {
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
    if (const HRESULT hr = CopyTurned(source, rect, orientation, static_cast<BYTE*>(bits)); FAILED(hr)) {
        return DecoderFailure(hr);
    }
    if (colour) {
        colour->Apply(static_cast<std::uint32_t*>(bits),
                      static_cast<std::size_t>(rect.Width) * static_cast<std::size_t>(rect.Height));
    }
    GdiFlush();
    return dib;
}

// The profile the decoder gives for the frame (WIC reads PNG's compressed iCCP, and on Windows
// JPEG's and TIFF's as well); empty when it gives none, as Wine's JPEG decoder does.
EmbeddedProfile ProfileFromDecoder(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
    EmbeddedProfile found;
    constexpr UINT kMostContexts = 4;
    UINT count = 0;
    if (FAILED(frame->GetColorContexts(0, nullptr, &count)) || count == 0) {
        return found;
    }
    count = std::min(count, kMostContexts);
    ComPtr<IWICColorContext> contexts[kMostContexts];
    IWICColorContext* raw[kMostContexts] = {};
    for (UINT i = 0; i < count; ++i) {
        if (FAILED(factory->CreateColorContext(contexts[i].put()))) {
            return found;
        }
        raw[i] = contexts[i].get();
    }
    if (FAILED(frame->GetColorContexts(count, raw, &count))) {
        return found;
    }
    for (UINT i = 0; i < count && i < kMostContexts; ++i) {
        WICColorContextType type{};
        if (FAILED(raw[i]->GetType(&type))) {
            continue;
        }
        UINT size = 0, exifSpace = 0;
        if (type == WICColorContextProfile && SUCCEEDED(raw[i]->GetProfileBytes(0, nullptr, &size)) && size > 0 &&
            size <= kMaxProfileBytes) {
            found.icc.resize(size);
            if (SUCCEEDED(raw[i]->GetProfileBytes(size, found.icc.data(), &size)) && size == found.icc.size()) {
                return found;
            }
            found.icc.clear();
        } else if (type == WICColorContextExifColorSpace && SUCCEEDED(raw[i]->GetExifColorSpace(&exifSpace))) {
            found.adobeRgbByExif = exifSpace == 2; // 1 is sRGB
        }
    }
    return found;
}

bool IsOneOf(const WICPixelFormatGUID& format, std::initializer_list<const GUID*> formats) {
    return std::any_of(formats.begin(), formats.end(), [&](const GUID* f) { return format == *f; });
}

// The conversion of the frame's values to sRGB, when its file says they are in another colour
// space; nothing for sRGB, for no profile and for one that does not read or does not fit the frame's
// channels (an RGB profile on a grey frame, any profile on CMYK).
std::optional<ColourTransform> ColourOf(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                        const std::optional<WICPixelFormatGUID>& framePixels, ByteSource& file,
                                        PictureFormat format) {
    if (format != PictureFormat::Jpeg && format != PictureFormat::Png && format != PictureFormat::Tiff) {
        return std::nullopt;
    }
    if (!framePixels) {
        return std::nullopt;
    }
    const WICPixelFormatGUID& pixels = *framePixels;
    if (IsOneOf(pixels, {&GUID_WICPixelFormat32bppCMYK, &GUID_WICPixelFormat64bppCMYK,
                         &GUID_WICPixelFormat40bppCMYKAlpha, &GUID_WICPixelFormat80bppCMYKAlpha})) {
        return std::nullopt;
    }
    const bool greyFrame =
        IsOneOf(pixels, {&GUID_WICPixelFormatBlackWhite, &GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat4bppGray,
                         &GUID_WICPixelFormat8bppGray, &GUID_WICPixelFormat16bppGray});
    EmbeddedProfile profile = ProfileFromDecoder(factory, frame);
    if (profile.icc.empty() && !profile.adobeRgbByExif) {
        profile = ReadEmbeddedProfile(file, format);
    }
    const std::optional<ColourSpace> space = SpaceOfProfile(profile);
    if (!space || space->grey != greyFrame) {
        return std::nullopt;
    }
    std::optional<ColourTransform> transform(std::in_place, *space);
    if (transform->Identity()) {
        return std::nullopt;
    }
    return transform;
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

// Photos are stored as the camera lay and carry the turn that shows them upright. (Wine's
// flip-rotator does no quarter turns, so the loader turns the pixels itself.)
int OrientationOf(const PictureHeader& header) {
    return header.format == PictureFormat::Jpeg || header.format == PictureFormat::Tiff ? header.orientation : 1;
}

Expected<RasterFrame> OpenFrame(IStream* stream, const PictureHeader& header) {
    RasterFrame raster;
    if (const HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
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
    raster.orientation = OrientationOf(header);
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
Expected<Picture> ScaledPicture(const RasterFrame& raster, SIZE size, const std::optional<ColourTransform>& colour) {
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
    auto dib = DibFrom(scaled, WICRect{0, 0, cx, cy}, raster.orientation, colour);
    if (!dib) {
        return dib.error();
    }
    // The pixels are the picture drawn at the scaled size; the natural size stays the file's.
    const int w = raster.Width();
    const int h = raster.Height();
    return Picture::FromBitmap(std::move(dib).value(), w, h, RECT{0, 0, w, h});
}

// The saver's pipeline: the picture at its natural size, of which only the part `keepOnly` names
// (upright coordinates; none: all of it) is decoded into pixels.
Expected<Picture> KeptPicture(const RasterFrame& raster, const std::function<RECT(int, int)>& keepOnly,
                              const std::optional<ColourTransform>& colour) {
    const int w = raster.Width();
    const int h = raster.Height();
    RECT part{0, 0, w, h};
    if (keepOnly) {
        part = keepOnly(w, h);
        part.left = std::clamp<LONG>(part.left, 0, w);
        part.top = std::clamp<LONG>(part.top, 0, h);
        part.right = std::clamp<LONG>(part.right, part.left, w);
        part.bottom = std::clamp<LONG>(part.bottom, part.top, h);
        // Nothing shows: keep one pixel, so that the picture still has a size and an identity.
        if (part.right == part.left || part.bottom == part.top) {
            part = RECT{0, 0, 1, 1};
        }
    }
    const PixelRect stored = StoredRectOf(raster.orientation, raster.storedWidth, raster.storedHeight,
                                          PixelRect{part.left, part.top, part.right, part.bottom});
    auto converter = ToPbgra(raster.factory.get(), raster.frame.get());
    if (!converter) {
        return converter.error();
    }
    auto dib = DibFrom(converter->get(), WICRect{stored.left, stored.top, stored.Width(), stored.Height()},
                       raster.orientation, colour);
    if (!dib) {
        return dib.error();
    }
    return Picture::FromBitmap(std::move(dib).value(), w, h, part);
}

// The raster picture in `stream`, whose header has been read as `header` from `file`.
Expected<Picture> LoadRaster(IStream* stream, ByteSource& file, const PictureHeader& header,
                             const PictureLoadOptions& options) {
    auto raster = OpenFrame(stream, header);
    if (!raster) {
        return raster.error();
    }
    const std::optional<ColourTransform> colour =
        ColourOf(raster->factory.get(), raster->frame.get(), raster->pixels, file, header.format);
    if (options.scaledTo && options.scaledTo->cx > 0 && options.scaledTo->cy > 0) {
        return ScaledPicture(*raster, *options.scaledTo, colour);
    }
    return KeptPicture(*raster, options.keepOnly, colour);
}

// What a file starts with decides how it is read: metafiles play through GDI from their bytes,
// everything else is a raster picture whose header is checked before a decoder sees it.
enum class FileKind { PlaceableWmf, PlainWmf, Emf, Raster };

FileKind KindOf(ByteSource& file) {
    std::uint32_t first = 0, emfSignature = 0;
    std::uint16_t type = 0, headerWords = 0;
    if (file.ReadLe32(0, first) && first == kPlaceableKey) {
        return FileKind::PlaceableWmf;
    }
    if (first == EMR_HEADER && file.ReadLe32(40, emfSignature) && emfSignature == ENHMETA_SIGNATURE) {
        return FileKind::Emf;
    }
    if (file.ReadLe16(0, type) && file.ReadLe16(2, headerWords) && (type == 1 || type == 2) && headerWords == 9) {
        return FileKind::PlainWmf;
    }
    return FileKind::Raster;
}

Expected<Picture> LoadMetafile(FileKind kind, const std::vector<BYTE>& bytes, int dpi) {
    switch (kind) {
    case FileKind::PlaceableWmf:
        return LoadPlaceableWmf(bytes, dpi);
    case FileKind::Emf:
        return LoadEmf(bytes, dpi);
    default:
        return LoadPlainWmf(bytes, dpi);
    }
}

// The one road of every load: `source` for the checks (and a metafile's bytes), `openStream` for
// the decoder.
template <class OpenStream>
Expected<Picture> Load(ByteSource& source, OpenStream openStream, const PictureLoadOptions& options) {
    const FileKind kind = KindOf(source);
    if (kind != FileKind::Raster) {
        // GDI takes metafiles as bytes; they are bounded by the file cap.
        std::vector<BYTE> bytes(static_cast<std::size_t>(source.Size()));
        if (!source.ReadAt(0, bytes.data(), bytes.size())) {
            return BadPicture();
        }
        return LoadMetafile(kind, bytes, options.dpi);
    }
    const PictureHeader header = ReadPictureHeader(source, ProcessPictureCaps());
    if (header.verdict != HeaderVerdict::Decode) {
        return BadPicture(); // over the caps or broken: no decoder is created
    }
    ComPtr<IStream> stream = openStream();
    if (!stream) {
        return BadPicture();
    }
    return LoadRaster(stream.get(), source, header, options);
}

} // namespace

Expected<Picture> LoadPicture(const std::wstring& path, const PictureLoadOptions& options) {
    try {
        auto file = OpenDiskFile(path);
        if (!file) {
            return file.error();
        }
        HANDLE handle = file->handle.get();
        const std::uint64_t size = file->size;
        FileSource source(handle, size);
        return Load(
            source,
            [&] {
                ComPtr<IStream> stream;
                *stream.put() = NewFileStream(handle, size);
                return stream;
            },
            options);
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
}

Expected<Picture> DecodePicture(const std::vector<BYTE>& bytes, const PictureLoadOptions& options) {
    try {
        if (bytes.empty() || bytes.size() > kMaxPictureFileBytes) {
            return BadPicture();
        }
        MemorySource source(bytes);
        return Load(
            source,
            [&] {
                // A stream over the caller's bytes, not a copy of them.
                ComPtr<IStream> stream;
                ComPtr<IWICImagingFactory> factory;
                ComPtr<IWICStream> wicStream;
                if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IWICImagingFactory, factory.put_void())) &&
                    SUCCEEDED(factory->CreateStream(wicStream.put())) &&
                    SUCCEEDED(wicStream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                                              static_cast<DWORD>(bytes.size())))) {
                    wicStream->QueryInterface(IID_IStream, stream.put_void());
                }
                return stream;
            },
            options);
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
}

} // namespace velmorant
