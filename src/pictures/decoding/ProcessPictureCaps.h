#pragma once
// The picture caps of this process, from the address space it really has: a 32-bit program has
// 2 GB, or 4 GB on a 64-bit Windows when it is marked large-address-aware (velmorant.scr is).

#include "pictures/formats/PictureCaps.h"

#include <cstdint>

namespace velmorant {

// GlobalMemoryStatusEx's total of user address space; 2 GB when it cannot be asked.
std::uint64_t ProcessAddressSpace();

// CapsForAddressSpace(ProcessAddressSpace()), asked once.
const PictureCaps& ProcessPictureCaps();

} // namespace velmorant
