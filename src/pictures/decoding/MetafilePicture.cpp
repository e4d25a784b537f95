/*
 * Recognises a metafile by its first bytes and turns its contents into a picture with a pixel size
 * for the given density. KindOf picks the format, and LoadMetafile passes the whole file to the
 * matching loader. Each loader checks header and records before GDI gets the bytes, and works out
 * the size its own way. Both WMF kinds end as enhanced metafiles, so every loader hands Picture
 * the same sort of handle, and ownership with it.
 */
#include "pictures/decoding/MetafilePicture.h"

#include "platform/Handles.h"
#include "pictures/decoding/LoadFailures.h"
#include "pictures/formats/MetafileRecords.h"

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

Expected<Picture> MetafileFromWmf(const BYTE* data, std::size_t size, int widthPx, int heightPx, LONG xExtHimetric,
                                  LONG yExtHimetric) {
    // The extents tell GDI the intended physical size, in hundredths of a millimetre, as a WMF
    // does not store it in its records.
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
    // Edges may be given in either order, so the distance is taken; SHORTs widen to int, so the
    // subtraction cannot overflow.
    const int unitsWide = std::abs(h.right - h.left);
    const int unitsHigh = std::abs(h.bottom - h.top);
    if (unitsWide == 0 || unitsHigh == 0) {
        return BadPicture();
    }
    if (!CheckWmfRecords(bytes.data() + sizeof(h), bytes.size() - sizeof(h)).sound) {
        return BadPicture();
    }
    // 2880 units at 1440 to the inch are 2 inches: 192 pixels at 96 dpi, and 5080 hundredths of a
    // millimetre below. MulDiv rounds, and gives -1 on overflow, which the next test also refuses.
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
    // Pixels become physical size through dpi: 192 pixels at 96 dpi are 5080 hundredths of a
    // millimetre.
    return MetafileFromWmf(bytes.data(), bytes.size(), check.extWidth, check.extHeight,
                           MulDiv(check.extWidth, 2540, dpi), MulDiv(check.extHeight, 2540, dpi));
}

Expected<Picture> LoadEmf(const std::vector<BYTE>& bytes, int dpi) {
    ENHMETAHEADER h{};
    // nBytes may be less than the file's length, so trailing bytes are tolerated; only the first
    // nBytes are given to GDI.
    if (!ReadAt(bytes, 0, h) || h.iType != EMR_HEADER || h.dSignature != ENHMETA_SIGNATURE || h.nBytes > bytes.size() ||
        h.nSize < 88 || h.nSize > h.nBytes) {
        return BadPicture();
    }
    // Every record must lie inside the file before GDI walks it.
    if (!CheckEmfRecords(bytes.data(), bytes.size(), h.nBytes)) {
        return BadPicture();
    }
    // rclFrame is in hundredths of a millimetre, 2540 to the inch: a frame 5080 wide is 192 pixels
    // at 96 dpi. An empty or reversed frame is refused below.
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

} // namespace velmorant
