#pragma once
// The walk over a JPEG file's marker segments, from the start of the file to its first scan: each
// segment that has a length is handed to the visitor with where its length field is. Fill bytes
// before a marker are passed over; the walk ends at the first scan, at the end marker, at a byte
// where a marker belongs but is not, or when the visitor returns false. Portable.

#include "pictures/formats/ByteSource.h"

#include <cstdint>
#include <functional>

namespace velmorant {

// at: the offset of the segment's two length bytes; its body is the length - 2 bytes after them.
using JpegSegmentVisitor = std::function<bool(std::uint8_t marker, std::uint64_t at, std::uint16_t length)>;

void WalkJpegSegments(ByteSource& file, const JpegSegmentVisitor& visit);

} // namespace velmorant
