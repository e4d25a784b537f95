#pragma once
// Windows metafiles as the loader plays them through GDI: placeable WMF (its header gives the
// physical size), plain WMF (its window extent, taken as pixels) and EMF (its frame), each checked
// record by record before GDI walks it. What a file starts with tells a metafile from a raster
// picture.

#include "platform/Failure.h"
#include "pictures/Picture.h"
#include "pictures/formats/ByteSource.h"

#include <windows.h>

#include <vector>

namespace velmorant {

enum class FileKind { PlaceableWmf, PlainWmf, Emf, Raster };

FileKind KindOf(ByteSource& file);

// The metafile in `bytes` (of a kind other than Raster), its natural size at `dpi`.
Expected<Picture> LoadMetafile(FileKind kind, const std::vector<BYTE>& bytes, int dpi);

} // namespace velmorant
