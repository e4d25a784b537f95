#include "pictures/decoding/MetafilePicture.h"

#include "platform/Handles.h"
#include "pictures/decoding/LoadFailures.h"
#include "pictures/decoding/ProcessPictureCaps.h"
#include "pictures/formats/MetafileRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmorant {

namespace {

template <class T> bool ReadAt(const std::vector<BYTE>& bytes, std::size_t offset, T& out) {
    // Comparing what is left after offset, not offset plus size, cannot overflow.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
        return false;
    }
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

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
// Unpacked, the struct would be padded to 24 bytes, and the records after it would be sought two
// bytes too far on.
static_assert(sizeof(PlaceableHeader) == 22);

// A metafile as GDI holds it, with its natural size in pixels.
struct Metafile {
    UniqueEnhMetaFile emf;
    int width = 0;
    int height = 0;
};

Expected<Metafile> MetafileFromWmf(const BYTE* data, std::size_t size, int widthPx, int heightPx, LONG xExtHimetric,
                                   LONG yExtHimetric) {
    METAFILEPICT mfp{MM_ANISOTROPIC, xExtHimetric, yExtHimetric, nullptr};
    UniqueEnhMetaFile emf(SetWinMetaFileBits(static_cast<UINT>(size), data, nullptr, &mfp));
    if (!emf) {
        return BadPicture();
    }
    return Metafile{std::move(emf), widthPx, heightPx};
}

Expected<Metafile> LoadPlaceableWmf(const std::vector<BYTE>& bytes, int dpi) {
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
Expected<Metafile> LoadPlainWmf(const std::vector<BYTE>& bytes, int dpi) {
    const WmfCheck check = CheckWmfRecords(bytes.data(), bytes.size());
    if (!check.sound || !check.hasWindowExt) {
        return BadPicture();
    }
    return MetafileFromWmf(bytes.data(), bytes.size(), check.extWidth, check.extHeight,
                           MulDiv(check.extWidth, 2540, dpi), MulDiv(check.extHeight, 2540, dpi));
}

Expected<Metafile> LoadEmf(const std::vector<BYTE>& bytes, int dpi) {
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
    return Metafile{std::move(emf), width, height};
}

// What PlayEnhMetaFile does, record by record, so that a load nobody wants any more stops
// between two records.
struct Playback {
    const PictureLoadOptions* options = nullptr;
    bool stopped = false;
};

int CALLBACK PlayRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int objects, LPARAM data) {
    auto* playback = reinterpret_cast<Playback*>(data);
    if (playback->options->Cancelled()) {
        playback->stopped = true;
        return 0;
    }
    return PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
}

// The metafile played once into a 32-bit DIB over the background: the whole picture stretched to
// `scaledTo`, or `part` of it at its natural size, placed as drawing the whole picture at that
// size over that background would place it.
Expected<Picture> Played(const Metafile& metafile, const PictureLoadOptions& options) {
    const bool stretched = options.scaledTo && options.scaledTo->cx > 0 && options.scaledTo->cy > 0;
    const RECT part =
        stretched ? RECT{0, 0, metafile.width, metafile.height} : options.PartToKeep(metafile.width, metafile.height);
    const LONG pixelsWide = stretched ? options.scaledTo->cx : part.right - part.left;
    const LONG pixelsHigh = stretched ? options.scaledTo->cy : part.bottom - part.top;
    // Where the whole picture lands, in the bitmap's pixels.
    const RECT whole = stretched ? RECT{0, 0, pixelsWide, pixelsHigh}
                                 : RECT{-part.left, -part.top, metafile.width - part.left, metafile.height - part.top};
    if (static_cast<unsigned long long>(pixelsWide) * static_cast<unsigned long long>(pixelsHigh) * 4ull >
        ProcessPictureCaps().maxDibBytes) {
        return NoMemory();
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = pixelsWide;
    bmi.bmiHeader.biHeight = -pixelsHigh;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap dib(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    UniqueBrush background(CreateSolidBrush(options.background));
    if (!dib || !bits || !dc || !background) {
        return NoMemory();
    }
    Playback playback{&options};
    {
        SelectedObject selected(dc.get(), dib.get());
        const RECT all{0, 0, pixelsWide, pixelsHigh};
        FillRect(dc.get(), &all, background.get());
        // Hatches and patterns line up with the picture's corner, as in a window that shows all of it.
        SetBrushOrgEx(dc.get(), whole.left, whole.top, nullptr);
        EnumEnhMetaFile(dc.get(), metafile.emf.get(), &PlayRecord, &playback, &whole);
        GdiFlush();
    }
    if (playback.stopped) {
        return BadPicture(); // no longer wanted: nobody takes this result
    }
    return Picture::FromBitmap(std::move(dib), metafile.width, metafile.height, part);
}

Expected<Metafile> Parsed(FileKind kind, const std::vector<BYTE>& bytes, int dpi) {
    switch (kind) {
    case FileKind::PlaceableWmf:
        return LoadPlaceableWmf(bytes, dpi);
    case FileKind::Emf:
        return LoadEmf(bytes, dpi);
    default:
        return LoadPlainWmf(bytes, dpi);
    }
}

} // namespace

FileKind KindOf(ByteSource& file) {
    std::uint32_t first = 0, emfSignature = 0;
    std::uint16_t type = 0, headerWords = 0;
    if (file.ReadLe32(0, first) && first == kPlaceableKey) {
        return FileKind::PlaceableWmf;
    }
    // EMR_HEADER is just 1, too common a start to prove an EMF, so the signature at offset 40 must
    // match too.
    if (first == EMR_HEADER && file.ReadLe32(40, emfSignature) && emfSignature == ENHMETA_SIGNATURE) {
        return FileKind::Emf;
    }
    if (file.ReadLe16(0, type) && file.ReadLe16(2, headerWords) && (type == 1 || type == 2) && headerWords == 9) {
        return FileKind::PlainWmf;
    }
    // Anything unrecognised, including a file too short for these reads, is left to the raster
    // decoders.
    return FileKind::Raster;
}

Expected<Picture> LoadMetafile(FileKind kind, const std::vector<BYTE>& bytes, const PictureLoadOptions& options) {
    const Expected<Metafile> metafile = Parsed(kind, bytes, options.dpi);
    if (!metafile) {
        return metafile.error();
    }
    if (options.Cancelled()) {
        return BadPicture();
    }
    return Played(*metafile, options);
}

} // namespace velmorant
