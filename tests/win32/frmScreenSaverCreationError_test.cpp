// An unhandled error raised while the saver's window is being made (in WM_CREATE): the saver is
// known to the report from the moment its window exists, so its timer and its picture work stop
// before the report, and nothing afterwards ticks, parks the pointer or reaches a picture machinery
// that was never made.

#include "win32/fixtures/RaisingStore.h"
#include "win32/fixtures/CursorParks.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "platform/ErrorReport.h"
#include "saver/frmScreenSaver.h"
#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// The loader, as a decoder whose copy raises once armed: the saver copies its decoder into the
// worker it makes at WM_CREATE, so the making of the worker raises.
struct CopyRaisingDecoder {
    std::shared_ptr<std::atomic<bool>> armed;
    explicit CopyRaisingDecoder(std::shared_ptr<std::atomic<bool>> a) : armed(std::move(a)) {}
    CopyRaisingDecoder(const CopyRaisingDecoder& other) : armed(other.armed) {
        if (armed->exchange(false)) {
            throw UnhandledError(ErrorNumber::Overflow);
        }
    }
    CopyRaisingDecoder& operator=(const CopyRaisingDecoder&) = delete;
    Expected<Picture> operator()(const std::wstring& path, const PictureLoadOptions& options) const {
        return LoadPicture(path, options);
    }
};

struct CreationCase {
    const char* name;
    // Arms the raise for the window's making.
    std::function<void(RaisingStore& store, std::atomic<bool>& decoderArmed)> arm;
};

const CreationCase kCases[] = {
    {"Form_Load raises at its first read", [](RaisingStore& store, std::atomic<bool>&) { store.armed = true; }},
    {"making the worker raises", [](RaisingStore&, std::atomic<bool>& decoderArmed) { decoderArmed = true; }},
};

TEST(SaverCreationError, AnErrorInWmCreateStopsTheSaverBeforeTheReportAndNothingTicksAfter) {
    for (const CreationCase& c : kCases) {
        SCOPED_TRACE(c.name);
        DeleteProgramSettings();
        ParkPointerAtOrigin();
        TempDir dir;
        WriteSolidBmp(dir / L"one.bmp", 120, 80, 0x3080C0);
        WriteRegistryString(std::wstring(kPicturePathSection), std::wstring(Slot(1).key), (dir / L"one.bmp").wstring());
        WriteRegistryString(std::wstring(kSpeedSection), std::wstring(kSpeedKey), L"100");

        CursorParks parks;
        ASSERT_NE(CursorParks::original, nullptr);
        RaisingStore store;
        auto decoderArmed = std::make_shared<std::atomic<bool>>(false);
        auto saver = std::make_unique<frmScreenSaver>(store, PictureDecoder(CopyRaisingDecoder(decoderArmed)));

        struct Seen {
            int reports = 0;
            std::int32_t number = 0;
            bool timerTicking = true;
            bool windowThere = false;
        } seen;
        UnhandledErrorHandler previous = SetUnhandledErrorHandler([&](const Failure& failure) {
            ++seen.reports;
            seen.number = failure.number;
            seen.timerTicking = saver->Timer1().IsTicking();
            seen.windowThere = saver->hwnd() != nullptr && IsWindow(saver->hwnd());
        });
        c.arm(store, *decoderArmed);
        const Status shown = saver->Show();
        const int parksAfterShow = CursorParks::count;
        PumpMessages(1000);
        SetUnhandledErrorHandler(std::move(previous));

        EXPECT_EQ(seen.reports, 1);
        EXPECT_EQ(seen.number, 6);
        EXPECT_TRUE(seen.windowThere) << "the report came while the window was being made";
        EXPECT_FALSE(seen.timerTicking) << "the timer still ticked while the report was up";
        // The recorder returns where the real report would end the process: the window stays, and
        // nothing of the show runs any more.
        EXPECT_TRUE(shown.has_value());
        EXPECT_FALSE(saver->Timer1().IsTicking());
        EXPECT_EQ(CursorParks::count, parksAfterShow) << "ticks went on after the report";
        EXPECT_FALSE(saver->LoadInFlight());
        saver->Unload();
        PumpMessages(20);
        DeleteProgramSettings();
    }
}

} // namespace
} // namespace velmorant
