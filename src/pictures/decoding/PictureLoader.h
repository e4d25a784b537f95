#pragma once
// The one picture loader of the saver and the preview. Raster files (BMP, GIF, ICO, JPEG; PNG and
// TIFF as well) decode through WIC, from a stream over the file rather than a copy of it, and only
// once their header shows a size within the caps (PictureHeader.h); JPEG and TIFF photos come out
// turned upright as their orientation tag says. Windows metafiles (placeable and plain WMF, EMF)
// play through GDI, once, into pixels: the part that shows, or the stretched size, over the
// background their viewer shows behind a picture. Files on disks and on network shares (\\server\share\..., also in the
// \\?\UNC\ form) are opened; a URL, a device (\\.\, \\?\GLOBALROOT, CON, COM1, NUL), a pipe, a
// folder or a file that does not decode is a failed load, never a download or a wait on a device.
// Running out of memory anywhere in a load is a failed load too (error 7).
//
// The loader keeps no state between calls: any thread that has initialised COM may call it.

#include "pictures/decoding/DiskFile.h"
#include "platform/Failure.h"
#include "pictures/Picture.h"
#include "pictures/colour/DisplayTarget.h"
#include "pictures/formats/PictureHeader.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmorant {

struct PictureLoadOptions {
    // Natural-size display: given the picture's size (upright), the part of it that can show; only
    // those pixels are kept (the saver keeps what fits its screen).
    std::function<RECT(int width, int height)> keepOnly;
    // Stretched display: scale the pixels to exactly this size with a good filter (the preview).
    std::optional<SIZE> scaledTo;
    // Density at which a metafile's physical size becomes pixels.
    int dpi = 96;
    // The display the pixels are converted for (never null). Metafiles are drawn by GDI as they
    // are.
    std::shared_ptr<const DisplayTarget> display = DisplayTarget::Srgb();
    // What a metafile is played over, so that what it leaves undrawn shows as its viewer shows it
    // (the saver's black, the preview's button face).
    COLORREF background = RGB(0, 0, 0);
    // Set by whoever runs the load once it is no longer wanted: the load stops at its next stage
    // (the frame opened, a band copied, a metafile record played) and fails. Null: wanted.
    const std::atomic<bool>* cancel = nullptr;

    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    // The part of a picture of this natural size whose pixels are kept: keepOnly's answer cut to
    // the picture (all of it without one), and one pixel where nothing shows, so that the picture
    // still has a size.
    RECT PartToKeep(int width, int height) const;
};

Expected<Picture> LoadPicture(const std::wstring& path, const PictureLoadOptions& options = {});

// The same decoding for a picture file's bytes already in memory (a resource of the program).
Expected<Picture> DecodePicture(const std::vector<BYTE>& bytes, const PictureLoadOptions& options = {});

} // namespace velmorant
