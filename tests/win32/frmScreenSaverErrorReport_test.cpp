// An unhandled error raised in a tick while pictures show, with the report's real box held up:
// the show stops before the box appears, so that no tick puts a picture up, parks the cursor or
// starts a decode while the box waits for its button.

#include "win32/fixtures/RaisingStore.h"
#include "win32/fixtures/CursorParks.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "platform/AppTitle.h"
#include "platform/ErrorReport.h"
#include "saver/frmScreenSaver.h"
#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace velmorant {
namespace {

using namespace velmorant::testing;

struct BoxSearch {
    HWND box = nullptr;
};
BOOL CALLBACK FindBox(HWND hwnd, LPARAM data) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[16] = {}, title[64] = {};
    GetClassNameW(hwnd, cls, 16);
    GetWindowTextW(hwnd, title, 64);
    if (pid == GetCurrentProcessId() && std::wstring(cls) == L"#32770" && std::wstring(title) == kAppTitle &&
        IsWindowVisible(hwnd)) {
        reinterpret_cast<BoxSearch*>(data)->box = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The saver on the raising store at 150 ms a picture, with the decoder held by the test.
class SaverErrorReport : public SaverTest {
protected:
    SaverErrorReport() : SaverTest({.speed = L"150", .store = &store_, .heldDecoder = true}) {}
    RaisingStore store_;
};

TEST_F(SaverErrorReport, TheShowStopsBeforeTheBoxAppearsAndNothingMovesWhileItIsUp) {
    WriteSolidBmp(dir_ / L"one.bmp", 120, 80, 0x3080C0);
    WriteSolidBmp(dir_ / L"two.bmp", 90, 60, 0xC06020);
    StorePath(1, (dir_ / L"one.bmp").wstring());
    StorePath(2, (dir_ / L"two.bmp").wstring());

    CursorParks parks;
    ASSERT_NE(CursorParks::original, nullptr);
    frmScreenSaver& saver = Saver();
    ASSERT_TRUE(Launch());
    // The show runs: ticks put pictures up, each parking the cursor.
    const int parksBefore = CursorParks::count;
    ASSERT_TRUE(PumpUntil([&] { return CursorParks::count >= parksBefore + 3; }, 10000)) << "no ticks to stop";

    struct Seen {
        bool reported = false;
        std::int32_t number = 0;
        int parks = -1;
        int decodes = -1;
        HBITMAP pictureBefore = nullptr;
        HBITMAP pictureAfter = nullptr;
        bool timerTicking = true;
    } seen;
    std::atomic<bool> boxFound{false};
    UnhandledErrorHandler previous = SetUnhandledErrorHandler([&](const Failure& failure) {
        // The box for real, held up for 1.5 s (ten intervals) by a thread that then presses OK.
        const int parksAtBox = CursorParks::count;
        const int decodesAtBox = static_cast<int>(decoder_.Decodes().size());
        seen.pictureBefore = saver.Picture1().CurrentPicture().Bitmap();
        std::thread presser([&] {
            BoxSearch search;
            for (int i = 0; i < 200 && !search.box; ++i) {
                Sleep(25);
                EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
            }
            boxFound = search.box != nullptr;
            Sleep(1500);
            if (search.box) {
                PostMessageW(search.box, WM_COMMAND, IDOK, 0);
            }
        });
        ShowUnhandledErrorBox(failure);
        presser.join();
        seen.reported = true;
        seen.number = failure.number;
        seen.parks = CursorParks::count - parksAtBox;
        seen.decodes = static_cast<int>(decoder_.Decodes().size()) - decodesAtBox;
        seen.pictureAfter = saver.Picture1().CurrentPicture().Bitmap();
        seen.timerTicking = saver.Timer1().IsTicking();
    });
    store_.armed = true;
    EXPECT_TRUE(PumpUntil([&] { return seen.reported; }, 20000)) << "no tick raised the error";
    SetUnhandledErrorHandler(std::move(previous));

    EXPECT_TRUE(boxFound) << "the report's box did not appear";
    EXPECT_EQ(seen.number, 6);
    EXPECT_EQ(seen.parks, 0) << "cursor parks while the box was up";
    EXPECT_EQ(seen.decodes, 0) << "decodes started while the box was up";
    EXPECT_EQ(seen.pictureAfter, seen.pictureBefore) << "a picture went up while the box was up";
    EXPECT_FALSE(seen.timerTicking) << "the timer still ticks";
    // Nor afterwards, until the process ends.
    const int parksAfter = CursorParks::count;
    PumpMessages(500);
    EXPECT_EQ(CursorParks::count, parksAfter);
    EXPECT_TRUE(saver.IsLoaded()) << "the box ended the saver";
}

} // namespace
} // namespace velmorant
