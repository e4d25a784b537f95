#pragma once
// Reading an ICC colour profile (versions 2 and 4) as the picture files embed it: matrix/TRC RGB
// profiles (the rXYZ, gXYZ, bXYZ colorants with rTRC, gTRC, bTRC curves, 'curv' or 'para') and
// grey profiles (a kTRC curve). Profiles that need lookup tables (A2B0 and the like: CMYK, most
// printer and some camera profiles), device links, and anything malformed or cut short give
// nothing: the picture then shows as stored. Portable; the bytes are untrusted.

#include "pictures/colour/ColourSpace.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmorant {

// A picture's profile is read for converting from it; a display's for converting into it, where
// lookup tables into the profile's space (B2A0 and the like) take precedence over its matrix too.
enum class ProfileUse { Source, Display };

std::optional<ColourSpace> ReadIccProfile(const std::uint8_t* data, std::size_t size,
                                          ProfileUse use = ProfileUse::Source);

} // namespace velmorant
