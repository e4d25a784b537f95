// A built-in picture decoded ahead: on a thread of its own, read from the resources once, handed
// over once, and never left running when the object goes.

#include "pictures/decoding/ResourcePictureAhead.h"
#include "resource.h"
#include "win32/fixtures/FailingAllocations.h"
#include "win32/fixtures/Win32TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace velmorant::testing {
namespace {

// Who reads the tile from the resources, while an object of this class lives.
struct TileReads {
    static inline std::atomic<int> count{0};
    static inline std::atomic<DWORD> thread{0};
    // The priority of the thread that read it, as it read it.
    static inline std::atomic<int> priority{THREAD_PRIORITY_ERROR_RETURN};
    static inline decltype(&FindResourceW) findResource = nullptr;

    static HRSRC WINAPI Counted(HMODULE module, LPCWSTR name, LPCWSTR type) {
        if (IS_INTRESOURCE(name) && reinterpret_cast<ULONG_PTR>(name) == IDR_TILE) {
            thread = GetCurrentThreadId();
            priority = GetThreadPriority(GetCurrentThread());
            ++count;
        }
        return findResource(module, name, type);
    }
    TileReads() {
        count = 0;
        thread = 0;
        priority = THREAD_PRIORITY_ERROR_RETURN;
        findResource = reinterpret_cast<decltype(&FindResourceW)>(patch.original());
    }
    ImportPatch patch{"kernel32.dll", "FindResourceW", reinterpret_cast<void*>(&Counted)};
};

TEST(ResourcePictureAhead, DecodesOnAnotherThreadAndHandsThePictureOverOnce) {
    TileReads reads;
    ASSERT_NE(TileReads::findResource, nullptr);
    ResourcePictureAhead ahead(GetModuleHandleW(nullptr), IDR_TILE);
    auto tile = ahead.Take();
    ASSERT_TRUE(tile.has_value());
    ASSERT_TRUE(*tile) << tile->error().description;
    EXPECT_EQ(tile->value().NaturalWidth(), 107);
    EXPECT_EQ(tile->value().NaturalHeight(), 107);
    EXPECT_EQ(TileReads::count, 1);
    EXPECT_NE(TileReads::thread, GetCurrentThreadId()) << "decoded on the caller's thread";
    EXPECT_FALSE(ahead.Take().has_value()) << "handed over twice";
    EXPECT_EQ(TileReads::count, 1);
}

// The setup's first paint and its window's end wait for the tile: its decode never runs below
// normal priority, where on a busy machine it would keep them waiting.
TEST(ResourcePictureAhead, DecodesAtNormalPriorityBeforeAnyoneWaits) {
    TileReads reads;
    ASSERT_NE(TileReads::findResource, nullptr);
    ResourcePictureAhead ahead(GetModuleHandleW(nullptr), IDR_TILE);
    // Read before the Take that waits for it.
    ASSERT_TRUE(PumpUntil([] { return TileReads::count.load() == 1; }, 5000));
    EXPECT_EQ(TileReads::priority, THREAD_PRIORITY_NORMAL);
    auto tile = ahead.Take();
    ASSERT_TRUE(tile && *tile);
}

TEST(ResourcePictureAhead, AMissingResourceIsAFailedLoad) {
    ResourcePictureAhead ahead(GetModuleHandleW(nullptr), 31999);
    auto picture = ahead.Take();
    ASSERT_TRUE(picture.has_value());
    ASSERT_FALSE(*picture);
    EXPECT_TRUE(picture->error().Is(ErrorNumber::FileNotFound)) << picture->error().number;
}

// With no memory on the decoding thread at all (not even for a failure's text), the tile is a
// failed load with error 7, made on the caller's thread when it takes it.
TEST(ResourcePictureAhead, RunningOutOfMemoryOnItsThreadIsAFailedLoadWithErrorSeven) {
    std::optional<Expected<Picture>> tile;
    FailingAllocations::EverywhereButThisThread();
    {
        ResourcePictureAhead ahead(GetModuleHandleW(nullptr), IDR_TILE);
        tile = ahead.Take();
    }
    FailingAllocations::Stop();
    EXPECT_GT(FailingAllocations::Failed(), 0);
    ASSERT_TRUE(tile.has_value()) << "no result at all";
    ASSERT_FALSE(*tile);
    EXPECT_TRUE(tile->error().Is(ErrorNumber::OutOfMemory)) << tile->error().number;
    EXPECT_EQ(tile->error().description, L"Out of memory");
}

// No thread for the decode: it runs on the caller's thread, which may have no COM apartment yet
// (the program starts none before its first file dialog).
TEST(ResourcePictureAhead, WithoutAThreadTheCallersThreadDecodesEvenWithoutAnApartmentOfItsOwn) {
    ImportPatch noThreads("kernel32.dll", "CreateThread",
                          reinterpret_cast<void*>(+[](LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, void*,
                                                      DWORD, LPDWORD) -> HANDLE { return nullptr; }));
    ASSERT_NE(noThreads.original(), nullptr);
    std::optional<Expected<Picture>> tile;
    DWORD caller = 0;
    DWORD reader = 0;
    // A thread of the C runtime's (not through the patched import), with no apartment.
    std::thread([&] {
        caller = GetCurrentThreadId();
        TileReads reads;
        ResourcePictureAhead ahead(GetModuleHandleW(nullptr), IDR_TILE);
        tile = ahead.Take();
        reader = TileReads::thread;
    }).join();
    EXPECT_EQ(reader, caller) << "decoded on another thread after all";
    ASSERT_TRUE(tile.has_value());
    ASSERT_TRUE(*tile) << tile->error().number;
    EXPECT_EQ(tile->value().NaturalWidth(), 107);
}

TEST(ResourcePictureAhead, GoingWithoutATakeWaitsForTheDecodeToEnd) {
    TileReads reads;
    ASSERT_NE(TileReads::findResource, nullptr);
    { ResourcePictureAhead ahead(GetModuleHandleW(nullptr), IDR_TILE); }
    // The thread was waited for: it has read the tile, exactly once, before the object went.
    EXPECT_EQ(TileReads::count, 1);
}

} // namespace
} // namespace velmorant::testing
