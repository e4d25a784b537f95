#pragma once
// Windows metafiles as the loader plays them through GDI: placeable WMF (its header gives the
// physical size), plain WMF (its window extent, taken as pixels) and EMF (its frame), each checked
// record by record before GDI walks it. What a file starts with tells a metafile from a raster
// picture. A metafile is played once, where it is loaded, into the pixels of the part that shows
// (or of the stretched size), so that showing it never plays it again: a drawing of many records
// can take seconds.

#include "platform/Failure.h"
#include "pictures/Picture.h"
#include "pictures/decoding/PictureLoader.h"
#include "pictures/formats/ByteSource.h"

#include <windows.h>

#include <vector>

namespace velmorant {

enum class FileKind { PlaceableWmf, PlainWmf, Emf, Raster };

FileKind KindOf(ByteSource& file);

// The metafile in `bytes` (of a kind other than Raster), its natural size at the options' density,
// as pixels: stretched to `scaledTo`, or of the part `keepOnly` names (all of it without), played
// over `background` as drawing it over that background would show it.
Expected<Picture> LoadMetafile(FileKind kind, const std::vector<BYTE>& bytes, const PictureLoadOptions& options);

} // namespace velmorant
