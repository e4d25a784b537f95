// The picture caps of this process follow the address space Windows says it has
// (GlobalMemoryStatusEx, patched where the program imports it): a large-address-aware program on a
// 64-bit Windows gets the 4 GB caps, a plain 32-bit one the 2 GB caps, and a failed answer the
// 2 GB caps. The caps are asked once per process, so this test is the first to ask them in its own.

#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/ProcessPictureCaps.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

namespace velmorant {
namespace {

using namespace velmorant::testing;

struct AddressSpaceSaid {
    // 0: the call fails.
    static inline std::uint64_t totalVirtual = 0;
    static BOOL WINAPI Status(LPMEMORYSTATUSEX status) {
        if (totalVirtual == 0 || status == nullptr || status->dwLength != sizeof(MEMORYSTATUSEX)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *status = MEMORYSTATUSEX{sizeof(MEMORYSTATUSEX)};
        status->ullTotalPhys = 8ull << 30;
        status->ullAvailPhys = 4ull << 30;
        status->ullTotalVirtual = totalVirtual;
        status->ullAvailVirtual = totalVirtual / 2;
        return TRUE;
    }
    ImportPatch patch{"kernel32.dll", "GlobalMemoryStatusEx", reinterpret_cast<void*>(&Status)};
};

constexpr std::uint64_t kWow64LargeAddressAware = (4ull << 30) - (128ull << 10);
constexpr std::uint64_t kPlain32Bit = (2ull << 30) - (128ull << 10);

TEST(ProcessPictureCaps, TheCapsFollowTheAddressSpaceWindowsGives) {
    AddressSpaceSaid said;
    ASSERT_NE(said.patch.original(), nullptr) << "the program does not ask GlobalMemoryStatusEx";
    AddressSpaceSaid::totalVirtual = kPlain32Bit;
    EXPECT_EQ(ProcessAddressSpace(), kPlain32Bit);
    AddressSpaceSaid::totalVirtual = 0;
    EXPECT_EQ(ProcessAddressSpace(), 2ull << 30) << "a failed answer";

    AddressSpaceSaid::totalVirtual = kWow64LargeAddressAware;
    EXPECT_EQ(ProcessAddressSpace(), kWow64LargeAddressAware);
    const PictureCaps caps = ProcessPictureCaps();
    EXPECT_EQ(caps, CapsForAddressSpace(kWow64LargeAddressAware));
    EXPECT_GT(caps.maxPixels, kCapsOf2GB.maxPixels) << "the caps of 2 GB with 4 GB of address space";
    // Asked once: a later answer changes nothing.
    AddressSpaceSaid::totalVirtual = kPlain32Bit;
    EXPECT_EQ(ProcessPictureCaps(), caps);
}

} // namespace
} // namespace velmorant
