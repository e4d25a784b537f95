#pragma once
// The one picture loader of the saver and the preview. Raster files (BMP, GIF, ICO, JPEG; PNG and
// TIFF as well) decode through WIC; Windows metafiles (placeable and plain WMF, EMF) play through
// GDI. Only local regular files are opened: a URL, a device, a network path, a folder or a file
// that does not decode is a failed load, never a download or a wait on a device.

#include "platform/Failure.h"
#include "platform/Picture.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorant {

struct PictureLoadOptions {
    // Natural-size display: given the picture's size, the part of it that can show; only those
    // pixels are kept (the saver keeps what fits its screen).
    std::function<RECT(int width, int height)> keepOnly;
    // Stretched display: scale the pixels to exactly this size with a good filter (the preview).
    std::optional<SIZE> scaledTo;
    // Density at which a metafile's physical size becomes pixels.
    int dpi = 96;
};

Expected<Picture> LoadPicture(const std::wstring& path, const PictureLoadOptions& options = {});

// The same decoding for a picture file's bytes already in memory (a resource of the program).
Expected<Picture> DecodePicture(const std::vector<BYTE>& bytes, const PictureLoadOptions& options = {});

// The largest file the loader reads; bigger ones fail at once.
inline constexpr unsigned long long kMaxPictureFileBytes = 256ull * 1024 * 1024;
// The largest raster picture it decodes. Decoders may hold the whole frame (Wine's do), which
// must fit a 32-bit process; and their row and scaling arithmetic is 32-bit, which a side above
// 65535 or a header claiming billions of pixels overflows. 150 megapixels is well above any camera.
inline constexpr unsigned kMaxPictureSide = 65535;
inline constexpr unsigned long long kMaxPicturePixels = 150'000'000ull;

} // namespace velmorant
