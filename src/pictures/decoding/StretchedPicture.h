#pragma once
// Pictures for a stretching image control (the setup window's preview): raster pixels are scaled
// once, with a good filter, to exactly the control's size, and a metafile is played once at that
// size, so that showing either is a plain copy.

#include "platform/Failure.h"
#include "pictures/Picture.h"
#include "pictures/decoding/PictureLoader.h"

#include <windows.h>

#include <string>

namespace velmorant {

// The returned picture's size is `size`; its pixels are the whole file stretched to it, width and
// height independently (a metafile over black: see PictureLoadOptions::background).
Expected<Picture> LoadStretchedPicture(const std::wstring& path, SIZE size, int dpi);

// The same in two halves, for a decode that runs elsewhere: the options to decode with, and what
// makes the decoded picture the stretched one.
PictureLoadOptions StretchedOptions(SIZE size, int dpi);
Expected<Picture> FinishStretched(Expected<Picture> loaded, const PictureLoadOptions& options);

} // namespace velmorant
