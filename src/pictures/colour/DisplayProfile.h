#pragma once
// The display's colour profile, read from the file the system names for the monitor: the space
// pictures are converted into when it is one the conversion can target, a matrix/TRC RGB profile
// whose colorants have an inverse and whose curves rise from black to white. Anything else means
// "treat the display as sRGB": profiles that need lookup tables, a Lab connection space, grey or
// CMYK displays, a profile larger than kMaxProfileBytes (a reader checks the file's size against
// it before reading), and anything broken. Portable; the bytes are untrusted.

#include "pictures/colour/ColourSpace.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmorant {

std::optional<ColourSpace> ReadDisplayProfile(const std::uint8_t* data, std::size_t size);

} // namespace velmorant
