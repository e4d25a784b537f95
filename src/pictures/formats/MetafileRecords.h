#pragma once
// The record walks of Windows metafiles, before GDI plays them: GDI trusts a metafile's record
// sizes and object indices, so only bodies whose records all lie inside the bytes, end with an
// end record and keep their objects inside the header's object table are handed over. Portable.

#include <cstddef>
#include <cstdint>

namespace velmorant {

// A plain metafile body (METAHEADER and records), and the window extent it sets first, if any.
struct WmfCheck {
    bool sound = false;
    bool hasWindowExt = false;
    std::int32_t extWidth = 0;
    std::int32_t extHeight = 0;
};
WmfCheck CheckWmfRecords(const std::uint8_t* data, std::size_t size);

// An enhanced metafile's records up to its EMR_EOF, within the first `length` bytes (the header's
// nBytes, at most size), each object index naming an entry of the header's object table.
bool CheckEmfRecords(const std::uint8_t* data, std::size_t size, std::uint32_t length);

} // namespace velmorant
