/*
 * Measures the process's virtual address space once and derives from it the limits that picture
 * loads check sizes against.
 */
#include "pictures/decoding/ProcessPictureCaps.h"

#include <windows.h>

namespace velmorant {

std::uint64_t ProcessAddressSpace() {
    MEMORYSTATUSEX status{};
    // The call fails unless this is set first.
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) {
        return 2ull << 30;
    }
    return status.ullTotalVirtual;
}

const PictureCaps& ProcessPictureCaps() {
    // Initialised once, even if several threads arrive together.
    static const PictureCaps caps = CapsForAddressSpace(ProcessAddressSpace());
    return caps;
}

} // namespace velmorant
