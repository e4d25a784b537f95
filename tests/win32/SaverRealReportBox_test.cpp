// The real report of an unhandled error while the saver shows pictures, as the program has it (no
// recorder installed): a copy of this test program runs the saver at 150 ms a picture, counting its
// cursor parks (one for every picture put up) where the test can read them, and then a tick
// raises. The test finds the report's box, and for ten intervals while it is up sees no park: the
// show stopped before the box appeared. Then it presses OK and the process ends with the number.

#include "win32/fixtures/RaisingStore.h"
#include "win32/fixtures/ReportBox.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace velmorant::testing {
namespace {

constexpr const wchar_t* kChildVariable = L"VELMORANT_REAL_BOX_CHILD";

// The child's parks, counted in memory the parent reads.
struct SharedParks {
    volatile LONG parks;
    volatile LONG armed;
};

std::wstring SharedName(DWORD parentId) {
    return L"Local\\VelmorantRealBoxParks." + std::to_wstring(parentId);
}

struct ChildParks {
    static inline SharedParks* shared = nullptr;
    static inline decltype(&SetCursorPos) original = nullptr;
    static BOOL WINAPI Counted(int x, int y) {
        InterlockedIncrement(&shared->parks);
        return original(x, y);
    }
    ChildParks() { original = reinterpret_cast<decltype(&SetCursorPos)>(patch.original()); }
    ImportPatch patch{"user32.dll", "SetCursorPos", reinterpret_cast<void*>(&Counted)};
};

// In the child: the saver ticking on the raising store until a tick raises; the report ends the
// process, so this never returns.
[[noreturn]] void RunSaverUntilTheReport(const std::wstring& sharedName) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, sharedName.c_str());
    if (!mapping) {
        ExitProcess(90);
    }
    ChildParks::shared = static_cast<SharedParks*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ChildParks parks;
    if (!ChildParks::shared || !ChildParks::original) {
        ExitProcess(91);
    }
    RaisingStore store;
    SaverSession session({.speed = L"150", .store = &store});
    session.Begin();
    TempDir dir;
    WriteSolidBmp(dir / L"one.bmp", 120, 80, 0x3080C0);
    WriteSolidBmp(dir / L"two.bmp", 90, 60, 0xC06020);
    SaverSession::StorePath(1, (dir / L"one.bmp").wstring());
    SaverSession::StorePath(2, (dir / L"two.bmp").wstring());
    if (!session.Launch()) {
        ExitProcess(92);
    }
    // The show runs: pictures go up, each parking the cursor.
    if (!PumpUntil([] { return ChildParks::shared->parks >= 4; }, 15000)) {
        ExitProcess(93);
    }
    InterlockedExchange(&ChildParks::shared->armed, 1);
    store.armed = true;
    PumpMessages(30000);
    ExitProcess(94);
}

TEST(SaverRealReportBox, TheShowStopsBeforeTheRealBoxAppearsAndNothingMovesWhileItIsUp) {
    wchar_t sharedName[128] = {};
    if (GetEnvironmentVariableW(kChildVariable, sharedName, 128) > 0) {
        RunSaverUntilTheReport(sharedName);
    }

    const std::wstring name = SharedName(GetCurrentProcessId());
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedParks), name.c_str());
    ASSERT_NE(mapping, nullptr);
    auto* shared = static_cast<SharedParks*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(shared, nullptr);
    shared->parks = 0;
    shared->armed = 0;

    ChildOfThisTest child(L"SaverRealReportBox.*", kChildVariable, name);
    ASSERT_TRUE(child.Started());

    HWND box = child.WaitForReportBox(400);
    EXPECT_EQ(shared->armed, 1) << "the show did not run before the error";
    EXPECT_NE(box, nullptr) << "no report box appeared";
    if (box) {
        const LONG parksAtBox = shared->parks;
        EXPECT_GE(parksAtBox, 4);
        // Ten intervals with the box up.
        Sleep(1500);
        EXPECT_EQ(shared->parks, parksAtBox) << "pictures went up while the box was up";
        const std::wstring text = TextOfBox(box);
        EXPECT_EQ(text, L"Run-time error '6':\n\nOverflow") << std::string(text.begin(), text.end());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    const std::optional<DWORD> exitCode = child.WaitForExit();
    EXPECT_TRUE(exitCode.has_value()) << "the process did not end";
    EXPECT_EQ(exitCode.value_or(0), 6u);
    UnmapViewOfFile(shared);
    CloseHandle(mapping);
    DeleteProgramSettings();
}

} // namespace
} // namespace velmorant::testing
