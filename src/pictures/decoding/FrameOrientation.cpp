#include "pictures/decoding/FrameOrientation.h"

#include "platform/Handles.h"
#include "pictures/formats/PictureOrientation.h"
#include "platform/SystemLibraries.h"

#include <cstdint>
#include <optional>

namespace velmorant {

namespace {

// The value of a query, when it is an integer: metadata handlers give a tag as the type it is
// stored as, and cameras store the orientation as whichever integer type they like.
std::optional<std::int64_t> IntegerAt(IWICMetadataQueryReader* reader, const wchar_t* query) {
    PROPVARIANT value;
    PropVariantInit(&value);
    if (FAILED(reader->GetMetadataByName(query, &value))) {
        return std::nullopt;
    }
    std::optional<std::int64_t> integer;
    switch (value.vt) {
    case VT_UI1:
        integer = value.bVal;
        break;
    case VT_UI2:
        integer = value.uiVal;
        break;
    case VT_UI4:
        integer = value.ulVal;
        break;
    case VT_I2:
        integer = value.iVal;
        break;
    case VT_I4:
        integer = value.lVal;
        break;
    default:
        break;
    }
    ComClearPropVariant(&value);
    return integer;
}

} // namespace

int OrientationInMetadata(IWICBitmapFrameDecode* frame) {
    ComPtr<IWICMetadataQueryReader> reader;
    if (FAILED(frame->GetMetadataQueryReader(reader.put())) || !reader) {
        return 1;
    }
    // The HEIF item by its name, else by its id (WICHeifOrientation): were it missed, EXIF's copy
    // beside it would turn a picture its decoder has turned already.
    std::optional<std::int64_t> heif = IntegerAt(reader.get(), L"/heifProps/Orientation");
    if (!heif) {
        heif = IntegerAt(reader.get(), L"/heifProps/{ushort=1}");
    }
    return OrientationFromMetadata(heif, IntegerAt(reader.get(), L"System.Photo.Orientation"));
}

} // namespace velmorant
