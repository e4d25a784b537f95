#pragma once
// A picture built into the program: an RCDATA resource holding a picture file (JPEG, PNG, BMP ...),
// decoded by the picture loader from the module's own memory. The calling thread must have COM
// started.

#include "platform/Failure.h"
#include "pictures/Picture.h"

#include <windows.h>

namespace velmorant {

Expected<Picture> LoadResourcePicture(HINSTANCE module, int resourceId);

} // namespace velmorant
