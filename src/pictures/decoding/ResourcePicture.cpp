/*
 * Finds an RCDATA resource, copies its bytes out of the module and decodes the copy; a missing
 * resource and an unreadable or empty one fail with different errors.
 */
#include "pictures/decoding/ResourcePicture.h"

#include "pictures/decoding/PictureLoader.h"

#include <vector>

namespace velmorant {

Expected<Picture> LoadResourcePicture(HINSTANCE module, int resourceId) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) {
        return Failure::Of(ErrorNumber::FileNotFound);
    }
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!bytes || size == 0) {
        return Failure::Of(ErrorNumber::InvalidPicture);
    }
    // The locked memory belongs to the module, so nothing is freed here.
    return DecodePicture(std::vector<BYTE>(bytes, bytes + size));
}

} // namespace velmorant
