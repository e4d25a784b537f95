#include "platform/PictureLoader.h"

#include "platform/Handles.h"

#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmorant {

namespace {

Failure BadPicture() { return Failure::Of(ErrorNumber::InvalidPicture); }
Failure NoFile() { return Failure::Of(ErrorNumber::FileNotFound); }

bool StartsWith(const std::wstring& s, const wchar_t* prefix) { return s.rfind(prefix, 0) == 0; }

// The full path in the form CreateFileW takes at any length; empty when the path names no local
// file (a device, a network share, a URL).
std::wstring LocalFilePath(const std::wstring& path) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos) {
        return {};
    }
    std::wstring p = path;
    for (auto& c : p) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (StartsWith(p, L"\\\\?\\") && !StartsWith(p, L"\\\\?\\UNC\\")) {
        p = p.substr(4);
    }
    if (StartsWith(p, L"\\\\")) {
        return {}; // \\server\share, \\.\device, \\?\UNC\...
    }
    const DWORD needed = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return {};
    }
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(p.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) {
        return {};
    }
    full.resize(written);
    // A drive-letter path and nothing else: GetFullPathName turns device names (NUL, CON, COM1)
    // into \\.\ paths, and a URL never gets a drive letter of its own.
    if (full.size() < 3 || full[1] != L':' || full[2] != L'\\' || full.find(L':', 2) != std::wstring::npos) {
        return {};
    }
    return L"\\\\?\\" + full;
}

Expected<std::vector<BYTE>> ReadLocalFile(const std::wstring& path) {
    const std::wstring local = LocalFilePath(path);
    if (local.empty()) {
        return NoFile();
    }
    UniqueHandle file(CreateFileW(local.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        return NoFile();
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        return NoFile();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return NoFile();
    }
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size == 0 || size > kMaxPictureFileBytes) {
        return BadPicture();
    }
    std::vector<BYTE> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
        if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr) || got == 0) {
            return BadPicture();
        }
        done += got;
    }
    return bytes;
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

// Records that put a new object into the metafile's object table.
bool CreatesObject(WORD function) {
    switch (function) {
    case 0x00F7: // META_CREATEPALETTE
    case 0x01F9: // META_CREATEPATTERNBRUSH
    case 0x0142: // META_DIBCREATEPATTERNBRUSH
    case 0x02FA: // META_CREATEPENINDIRECT
    case 0x02FB: // META_CREATEFONTINDIRECT
    case 0x02FC: // META_CREATEBRUSHINDIRECT
    case 0x06FF: // META_CREATEREGION
        return true;
    default:
        return false;
    }
}

// How many object-table indices a record starts its parameters with.
unsigned ObjectIndexParameters(WORD function) {
    switch (function) {
    case 0x012D: // META_SELECTOBJECT
    case 0x01F0: // META_DELETEOBJECT
    case 0x0234: // META_SELECTPALETTE
    case 0x012C: // META_SELECTCLIPREGION
    case 0x012A: // META_INVERTREGION
    case 0x012B: // META_PAINTREGION
        return 1;
    case 0x0228: // META_FILLREGION: region, brush
    case 0x0429: // META_FRAMEREGION: region, brush, ...
        return 2;
    default:
        return 0;
    }
}

// A plain metafile body that GDI can be trusted with: header fields and record sizes consistent
// with the bytes there are. Returns the window extent it sets, if any.
bool CheckWindowsMetafile(const BYTE* data, std::size_t size, SIZE& windowExt, bool& hasWindowExt) {
    hasWindowExt = false;
    if (size < sizeof(METAHEADER)) {
        return false;
    }
    METAHEADER header;
    std::memcpy(&header, data, sizeof(header));
    if ((header.mtType != 1 && header.mtType != 2) || header.mtHeaderSize != 9 ||
        (header.mtVersion != 0x0300 && header.mtVersion != 0x0100)) {
        return false;
    }
    std::size_t offset = sizeof(METAHEADER);
    // Objects alive at once must fit the header's object table: GDI drops (and leaks) one that
    // finds no free slot.
    unsigned liveObjects = 0;
    while (offset + 6 <= size) {
        DWORD words = 0;
        WORD function = 0;
        std::memcpy(&words, data + offset, 4);
        std::memcpy(&function, data + offset + 4, 2);
        if (words < 3 || words > (size - offset) / 2) {
            return false;
        }
        if (function == 0) {
            return true; // META_EOF
        }
        if (CreatesObject(function) && ++liveObjects > header.mtNoObjects) {
            return false;
        }
        // GDI looks an object index up in the table without a bounds check.
        const unsigned indices = ObjectIndexParameters(function);
        if (indices > words - 3) {
            return false;
        }
        for (unsigned k = 0; k < indices; ++k) {
            WORD index = 0;
            std::memcpy(&index, data + offset + 6 + 2 * k, 2);
            if (index >= header.mtNoObjects) {
                return false;
            }
        }
        if (function == 0x01F0 && liveObjects > 0) { // META_DELETEOBJECT
            --liveObjects;
        }
        if (function == 0x020C && words >= 5 && !hasWindowExt) { // META_SETWINDOWEXT: y, x
            SHORT y = 0, x = 0;
            std::memcpy(&y, data + offset + 6, 2);
            std::memcpy(&x, data + offset + 8, 2);
            windowExt = SIZE{x < 0 ? -x : x, y < 0 ? -y : y};
            hasWindowExt = windowExt.cx > 0 && windowExt.cy > 0;
        }
        offset += static_cast<std::size_t>(words) * 2;
    }
    return false; // no end record
}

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
    SIZE ext{};
    bool hasExt = false;
    if (!CheckWindowsMetafile(bytes.data() + sizeof(h), bytes.size() - sizeof(h), ext, hasExt)) {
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
    SIZE ext{};
    bool hasExt = false;
    if (!CheckWindowsMetafile(bytes.data(), bytes.size(), ext, hasExt) || !hasExt) {
        return BadPicture();
    }
    return MetafileFromWmf(bytes.data(), bytes.size(), ext.cx, ext.cy, MulDiv(ext.cx, 2540, dpi),
                           MulDiv(ext.cy, 2540, dpi));
}

Expected<Picture> LoadEmf(const std::vector<BYTE>& bytes, int dpi) {
    ENHMETAHEADER h{};
    if (!ReadAt(bytes, 0, h) || h.iType != EMR_HEADER || h.dSignature != ENHMETA_SIGNATURE || h.nBytes > bytes.size() ||
        h.nSize < 88 || h.nSize > h.nBytes) {
        return BadPicture();
    }
    // Every record must lie inside the file before GDI walks it.
    std::size_t offset = 0;
    bool sawEof = false;
    while (offset + 8 <= h.nBytes) {
        DWORD type = 0, recordSize = 0;
        std::memcpy(&type, bytes.data() + offset, 4);
        std::memcpy(&recordSize, bytes.data() + offset + 4, 4);
        if (recordSize < 8 || recordSize % 4 != 0 || recordSize > h.nBytes - offset) {
            return BadPicture();
        }
        offset += recordSize;
        if (type == EMR_EOF) {
            sawEof = true;
            break;
        }
    }
    if (!sawEof) {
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

// A GIF whose blocks all lie inside the file, in the order the format allows, with at least one
// image (a file cut off at its end is forgiven, as every viewer does). Wine's decoder reads the whole file up front and loses memory on every
// way out of that read that is not a clean end; only files that read cleanly are given to it.
bool GifLooksSound(const std::vector<BYTE>& bytes) {
    const std::size_t size = bytes.size();
    if (size < 13 || (std::memcmp(bytes.data(), "GIF87a", 6) != 0 && std::memcmp(bytes.data(), "GIF89a", 6) != 0)) {
        return false;
    }
    auto colourTable = [](BYTE packed) -> std::size_t { return (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u; };
    // Sub-blocks from offset up to and including their zero terminator; false when the file ends
    // first (offset then stands at the end).
    auto skipSubBlocks = [&](std::size_t& offset, unsigned& blocks) {
        blocks = 0;
        while (offset < size) {
            const BYTE length = bytes[offset++];
            if (length == 0) {
                return true;
            }
            if (length > size - offset) {
                offset = size;
                return false;
            }
            offset += length;
            ++blocks;
        }
        return false;
    };
    std::size_t offset = 13 + colourTable(bytes[10]);
    unsigned images = 0;
    while (offset < size) {
        const BYTE introducer = bytes[offset++];
        if (introducer == 0x3B) {
            return images > 0;
        }
        unsigned blocks = 0;
        if (introducer == 0x21) {
            if (offset >= size) {
                return false;
            }
            ++offset; // the label
            if (!skipSubBlocks(offset, blocks)) {
                return images > 0; // cut off after a whole image
            }
        } else if (introducer == 0x2C) {
            if (size - offset < 9) {
                return false;
            }
            WORD width = 0, height = 0;
            std::memcpy(&width, bytes.data() + offset + 4, 2);
            std::memcpy(&height, bytes.data() + offset + 6, 2);
            const std::size_t table = colourTable(bytes[offset + 8]);
            offset += 9;
            if (width == 0 || height == 0 || table > size - offset) {
                return false;
            }
            offset += table;
            if (offset >= size) {
                return false;
            }
            const BYTE codeSize = bytes[offset++];
            if (codeSize < 2 || codeSize > 8) {
                return false;
            }
            if (!skipSubBlocks(offset, blocks)) {
                return blocks > 0 || images > 0; // a download cut off inside the image: its top shows
            }
            if (blocks == 0) {
                return false;
            }
            ++images;
        } else {
            return false;
        }
    }
    return images > 0; // the trailer cut off: what was read shows
}

// An icon or cursor file whose images lie inside it, and whose bitmap images agree with their
// directory entries: a decoder sizes its buffer from the entry and fills it from the image's own
// header (a mismatch overran the heap in Wine's decoder).
bool IconLooksSound(const std::vector<BYTE>& bytes) {
    WORD reserved = 0, type = 0, count = 0;
    if (!ReadAt(bytes, 0, reserved) || !ReadAt(bytes, 2, type) || !ReadAt(bytes, 4, count) || count == 0) {
        return false;
    }
    for (WORD i = 0; i < count; ++i) {
        const std::size_t entry = 6 + static_cast<std::size_t>(i) * 16;
        BYTE entryWidth = 0, entryHeight = 0;
        DWORD size = 0, offset = 0;
        if (!ReadAt(bytes, entry, entryWidth) || !ReadAt(bytes, entry + 1, entryHeight) ||
            !ReadAt(bytes, entry + 8, size) || !ReadAt(bytes, entry + 12, offset) || offset > bytes.size() ||
            size > bytes.size() - offset || size < 8) {
            return false;
        }
        static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (std::memcmp(bytes.data() + offset, kPng, 8) == 0) {
            continue; // a PNG image carries and checks its own size
        }
        BITMAPINFOHEADER h{};
        if (!ReadAt(bytes, offset, h) || h.biSize < sizeof(h) || h.biSize > size || h.biPlanes != 1 ||
            h.biCompression != BI_RGB) {
            return false;
        }
        const LONG width = entryWidth ? entryWidth : 256;
        const LONG height = entryHeight ? entryHeight : 256;
        if (h.biWidth != width || h.biHeight != 2 * height) {
            return false;
        }
        const unsigned bits = h.biBitCount;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            return false;
        }
        const unsigned long long colours = bits <= 8 ? (h.biClrUsed ? h.biClrUsed : 1ull << bits) : h.biClrUsed;
        const unsigned long long stride = ((static_cast<unsigned long long>(width) * bits + 31) / 32) * 4;
        if (h.biSize + colours * 4 + stride * static_cast<unsigned long long>(height) > size) {
            return false;
        }
    }
    return true;
}

// The frame that stands for the file: the first, or for an icon its largest image.
ComPtr<IWICBitmapFrameDecode> ChooseFrame(IWICBitmapDecoder* decoder) {
    ComPtr<IWICBitmapFrameDecode> best;
    UINT count = 0;
    if (FAILED(decoder->GetFrameCount(&count)) || count == 0) {
        return best;
    }
    GUID format{};
    const bool isIcon = SUCCEEDED(decoder->GetContainerFormat(&format)) && format == GUID_ContainerFormatIco;
    UINT bestArea = 0;
    for (UINT i = 0; i < (isIcon ? count : 1u); ++i) {
        ComPtr<IWICBitmapFrameDecode> frame;
        if (FAILED(decoder->GetFrame(i, frame.put()))) {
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
    return best;
}

Expected<UniqueBitmap> DibFrom(IWICBitmapSource* source, const WICRect& rect) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = rect.Width;
    bmi.bmiHeader.biHeight = -rect.Height; // top-down, as WIC writes rows
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap dib(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) {
        return Failure{7, L"Out of memory"};
    }
    const UINT stride = static_cast<UINT>(rect.Width) * 4;
    const UINT bufferSize = stride * static_cast<UINT>(rect.Height);
    if (FAILED(source->CopyPixels(&rect, stride, bufferSize, static_cast<BYTE*>(bits)))) {
        return BadPicture();
    }
    GdiFlush();
    return dib;
}

Expected<Picture> LoadRaster(const std::vector<BYTE>& bytes, const PictureLoadOptions& options) {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.put_void()))) {
        return BadPicture();
    }
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())))) {
        return BadPicture();
    }
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.put()))) {
        return BadPicture();
    }
    ComPtr<IWICBitmapFrameDecode> frame = ChooseFrame(decoder.get());
    if (!frame) {
        return BadPicture();
    }
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxPictureSide ||
        height > kMaxPictureSide ||
        static_cast<unsigned long long>(width) * height > kMaxPicturePixels) {
        return BadPicture();
    }

    // Premultiplied BGRA: copied opaque, transparent parts come out black.
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return BadPicture();
    }

    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (options.scaledTo && options.scaledTo->cx > 0 && options.scaledTo->cy > 0) {
        ComPtr<IWICBitmapScaler> scaler;
        const UINT sw = static_cast<UINT>(options.scaledTo->cx);
        const UINT sh = static_cast<UINT>(options.scaledTo->cy);
        if (FAILED(factory->CreateBitmapScaler(scaler.put())) ||
            FAILED(scaler->Initialize(converter.get(), sw, sh, WICBitmapInterpolationModeFant))) {
            return BadPicture();
        }
        auto dib = DibFrom(scaler.get(), WICRect{0, 0, options.scaledTo->cx, options.scaledTo->cy});
        if (!dib) {
            return dib.error();
        }
        // The pixels are the picture drawn at the scaled size; the natural size stays the file's.
        Picture p = Picture::FromBitmap(std::move(dib).value(), w, h, RECT{0, 0, w, h});
        return p;
    }

    WICRect rect{0, 0, w, h};
    if (options.keepOnly) {
        RECT part = options.keepOnly(w, h);
        part.left = std::clamp<LONG>(part.left, 0, w);
        part.top = std::clamp<LONG>(part.top, 0, h);
        part.right = std::clamp<LONG>(part.right, part.left, w);
        part.bottom = std::clamp<LONG>(part.bottom, part.top, h);
        // Nothing shows: keep one pixel, so that the picture still has a size and an identity.
        if (part.right == part.left || part.bottom == part.top) {
            part = RECT{0, 0, 1, 1};
        }
        rect = WICRect{part.left, part.top, part.right - part.left, part.bottom - part.top};
    }
    if (static_cast<unsigned long long>(rect.Width) * static_cast<unsigned long long>(rect.Height) * 4ull >
        0x40000000ull) {
        return Failure{7, L"Out of memory"};
    }
    auto dib = DibFrom(converter.get(), rect);
    if (!dib) {
        return dib.error();
    }
    return Picture::FromBitmap(std::move(dib).value(), w, h,
                               RECT{rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height});
}

} // namespace

Expected<Picture> LoadPicture(const std::wstring& path, const PictureLoadOptions& options) {
    auto read = ReadLocalFile(path);
    if (!read) {
        return read.error();
    }
    return DecodePicture(*read, options);
}

Expected<Picture> DecodePicture(const std::vector<BYTE>& bytes, const PictureLoadOptions& options) {
    if (bytes.empty()) {
        return BadPicture();
    }
    DWORD first = 0;
    ReadAt(bytes, 0, first);
    if (first == kPlaceableKey) {
        return LoadPlaceableWmf(bytes, options.dpi);
    }
    DWORD emfSignature = 0;
    if (first == EMR_HEADER && ReadAt(bytes, 40, emfSignature) && emfSignature == ENHMETA_SIGNATURE) {
        return LoadEmf(bytes, options.dpi);
    }
    WORD type = 0, headerWords = 0;
    if (ReadAt(bytes, 0, type) && ReadAt(bytes, 2, headerWords) && (type == 1 || type == 2) && headerWords == 9) {
        return LoadPlainWmf(bytes, options.dpi);
    }
    WORD reserved = 1, iconType = 0;
    if (ReadAt(bytes, 0, reserved) && ReadAt(bytes, 2, iconType) && reserved == 0 && (iconType == 1 || iconType == 2) &&
        !IconLooksSound(bytes)) {
        return BadPicture();
    }
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "GIF", 3) == 0 && !GifLooksSound(bytes)) {
        return BadPicture();
    }
    return LoadRaster(bytes, options);
}

} // namespace velmorant
