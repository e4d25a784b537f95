#pragma once
// Where a picture file says which colour space its values are in, read from the file's bytes: a
// JPEG's ICC profile in APP2 "ICC_PROFILE" segments (split into numbered chunks when it is larger
// than a segment), a TIFF's in tag 34675, and, for camera files that embed no profile, EXIF's
// "uncalibrated" colour space with the interoperability index "R03", which names Adobe RGB. (A
// PNG's iCCP profile is compressed; the decoder gives it.) Portable; the bytes are untrusted.

#include "pictures/colour/ColourSpace.h"
#include "pictures/formats/ByteSource.h"
#include "pictures/formats/PictureHeader.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmorant {

struct EmbeddedProfile {
    // The profile's bytes; empty when there is none, or its chunks are missing, doubled or disagree.
    std::vector<std::uint8_t> icc;
    bool adobeRgbByExif = false;
};

// The largest profile read; real ones are a few kilobytes, lookup-table ones up to a megabyte or two.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{4} << 20;

EmbeddedProfile ReadEmbeddedProfile(ByteSource& file, PictureFormat format);

// The space a picture's values are in, when it is one the loader converts from: the profile's,
// else Adobe RGB when EXIF names it. nullopt: the values are shown as stored.
std::optional<ColourSpace> SpaceOfProfile(const EmbeddedProfile& profile);

// Whether a profile's space fits the stored frame's channels (1 for grey, 3 for RGB, 4 for CMYK),
// as a colour-management module requires: a grey profile on an RGB frame or an RGB profile on a
// grey one is no transform, and the frame shows as stored.
bool ProfileFitsChannels(const ColourSpace& space, int frameChannels);

} // namespace velmorant
