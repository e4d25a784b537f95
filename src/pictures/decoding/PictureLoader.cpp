#include "pictures/decoding/PictureLoader.h"

#include "platform/Handles.h"
#include "pictures/decoding/DiskFile.h"
#include "pictures/decoding/FileStream.h"
#include "pictures/decoding/LoadFailures.h"
#include "pictures/decoding/MetafilePicture.h"
#include "pictures/decoding/ProcessPictureCaps.h"
#include "pictures/decoding/RasterPicture.h"
#include "pictures/formats/PictureHeader.h"
#include "platform/SystemLibraries.h"

#include <wincodec.h>

#include <algorithm>
#include <new>
#include <vector>

namespace velmorant {

namespace {

// The one road of every load: `source` for the checks (and a metafile's bytes), `openStream` for
// the decoder. What a file starts with decides how it is read: metafiles play through GDI from
// their bytes into pixels, everything else is a raster picture whose header is checked before a decoder sees
// it.
template <class OpenStream>
Expected<Picture> Load(ByteSource& source, OpenStream openStream, const PictureLoadOptions& options) {
    const FileKind kind = KindOf(source);
    if (kind != FileKind::Raster) {
        // GDI takes metafiles as bytes; they are bounded by the file cap.
        std::vector<BYTE> bytes(static_cast<std::size_t>(source.Size()));
        if (!source.ReadAt(0, bytes.data(), bytes.size())) {
            return BadPicture();
        }
        return LoadMetafile(kind, bytes, options);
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

RECT PictureLoadOptions::PartToKeep(int width, int height) const {
    RECT part{0, 0, width, height};
    if (keepOnly) {
        part = keepOnly(width, height);
        part.left = std::clamp<LONG>(part.left, 0, width);
        part.top = std::clamp<LONG>(part.top, 0, height);
        part.right = std::clamp<LONG>(part.right, part.left, width);
        part.bottom = std::clamp<LONG>(part.bottom, part.top, height);
        if (part.right == part.left || part.bottom == part.top) {
            part = RECT{0, 0, 1, 1};
        }
    }
    return part;
}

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
                if (SUCCEEDED(ComCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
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
