// The exit guard sees the setup's tile worker: while the built-in tile is decoded on its thread,
// and after, until that thread has ended, the process would not end through the library teardown
// (which could wait on the decoder's locks the thread holds). The decode is held inside its read
// of the resource until the guard has been asked.

#include "pictures/decoding/PictureWorker.h"
#include "pictures/decoding/ResourcePictureAhead.h"
#include "resource.h"
#include "startup/ExitGuard.h"
#include "win32/fixtures/Win32TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

namespace velmorant::testing {
namespace {

// Holds the tile's read of the resources until released.
struct HeldTileRead {
    static inline decltype(&FindResourceW) findResource = nullptr;
    static inline HANDLE entered = nullptr;
    static inline HANDLE release = nullptr;

    static HRSRC WINAPI Held(HMODULE module, LPCWSTR name, LPCWSTR type) {
        if (IS_INTRESOURCE(name) && reinterpret_cast<ULONG_PTR>(name) == IDR_TILE) {
            SetEvent(entered);
            WaitForSingleObject(release, 10000);
        }
        return findResource(module, name, type);
    }
    HeldTileRead() {
        entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        findResource = reinterpret_cast<decltype(&FindResourceW)>(patch.original());
    }
    ~HeldTileRead() {
        SetEvent(release);
        CloseHandle(entered);
        CloseHandle(release);
    }
    ImportPatch patch{"kernel32.dll", "FindResourceW", reinterpret_cast<void*>(&Held)};
};

TEST(ResourcePictureAheadExitGuard, TheGuardSeesTheTileWorkerUntilItsThreadHasEnded) {
    ASSERT_FALSE(ProgramExitGuard()) << "a worker or a dialog before the test";
    HeldTileRead held;
    ASSERT_NE(HeldTileRead::findResource, nullptr);
    {
        ResourcePictureAhead ahead(GetModuleHandleW(nullptr), IDR_TILE);
        ASSERT_EQ(WaitForSingleObject(HeldTileRead::entered, 10000), WAIT_OBJECT_0) << "no decode on a worker";
        EXPECT_TRUE(ProgramExitGuard()) << "the guard missed the tile's decode";
        EXPECT_TRUE(PictureWorker::AnyWorkerRunning());
        SetEvent(HeldTileRead::release);
        auto tile = ahead.Take();
        ASSERT_TRUE(tile.has_value());
        EXPECT_TRUE(*tile);
    }
    // Gone with its object, the thread ends on its own; the guard lets go of it only then.
    EXPECT_TRUE(PumpUntil([] { return !ProgramExitGuard(); }, 10000));
}

} // namespace
} // namespace velmorant::testing
