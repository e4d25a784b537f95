// A display change while pictures show: the monitor source the saver asks switches between two
// layouts (a 640 x 480 primary and the real 1024 x 768 screen), the picture up is centred on the
// new primary at once, and what was decoded for the old screen's size is decoded anew, whether its
// decode had finished ahead or was still held while a tick waited for it.

#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "saver/SystemMonitors.h"
#include "saver/frmScreenSaver.h"
#include "settings/PictureSlot.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmorant {
namespace {

using namespace velmorant::testing;

constexpr int kPictureWidth = 2000;
constexpr int kPictureHeight = 1500;
// Pictures of this size decode slowly under Wine on a busy machine.
constexpr DWORD kPatience = 20000;

// The saver on the monitors the test lays out, with the decoder held by the test; the test
// delivers every tick.
class SaverDisplayChange : public SaverTest {
protected:
    SaverDisplayChange() : SaverTest({.laidOutMonitors = true, .heldDecoder = true}) {}
    void SetUp() override {
        SaverTest::SetUp();
        screen_ = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        ASSERT_GT(screen_.cx, 640);
        ASSERT_GT(screen_.cy, 480);
        layout_ = {MonitorArea{ScreenRect{0, 0, 640, 480}, true}};
    }

    std::wstring Write(const wchar_t* name, std::uint32_t rgb) {
        const std::wstring path = (dir_ / name).wstring();
        WriteSolidBmp(path, kPictureWidth, kPictureHeight, rgb);
        return path;
    }
    // Shown maximised the window takes the real screen: the first display change fits it to the
    // small primary of the layout.
    void StartOnTheSmallPrimary() {
        ASSERT_TRUE(Show());
        DisplayChange();
        RECT client{};
        GetClientRect(saver_->hwnd(), &client);
        ASSERT_EQ(client.right, 640);
        ASSERT_EQ(client.bottom, 480);
        ASSERT_TRUE(PumpUntilAheadSettled(kPatience));
    }
    // Slot 1 alone holds `picture`: up on the small primary, its next visit settled.
    void ShowTheOnlyPictureOnTheSmallPrimary(const std::wstring& picture) {
        StorePath(1, picture);
        StartOnTheSmallPrimary();
        TickUntilUp(kPatience);
        ASSERT_TRUE(PumpUntilAheadSettled(kPatience));
    }
    void DisplayChange() { SendMessageW(saver_->hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(screen_.cx, screen_.cy)); }
    void ToTheRealScreen() {
        layout_ = {MonitorArea{ScreenRect{0, 0, screen_.cx, screen_.cy}, true}};
        DisplayChange();
    }
    // Only slot 1 is filled: the tick after the one that shows it walks past the empty slots.
    void PassTheEmptySlots() {
        TickUntilUp(kPatience);
        ASSERT_EQ(saver_->iCounter1(), 0);
    }
    POINT PictureAt() const {
        RECT r{};
        GetWindowRect(saver_->Picture1().hwnd(), &r);
        MapWindowPoints(nullptr, saver_->hwnd(), reinterpret_cast<POINT*>(&r), 2);
        return POINT{r.left, r.top};
    }
    // The picture is larger than the screen: every part of the screen shows it, none is black.
    void ExpectTheWholeScreenIs(std::uint32_t rgb) {
        RedrawWindow(saver_->hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        const Pixels shot = CaptureScreen(RECT{0, 0, screen_.cx, screen_.cy});
        int other = 0;
        for (int y = 0; y < shot.height; y += 8) {
            for (int x = 0; x < shot.width; x += 8) {
                other += shot.at(x, y) != rgb ? 1 : 0;
            }
        }
        EXPECT_EQ(other, 0) << "sampled pixels not of the picture (a cut-out for the old screen leaves black)";
        EXPECT_EQ(shot.at(2, 2), rgb) << "top-left corner";
        EXPECT_EQ(shot.at(shot.width - 3, shot.height - 3), rgb) << "bottom-right corner";
    }
    // Centred as each size halved on its own: 320 - 1000, 240 - 750 and 512 - 1000, 384 - 750.
    POINT CentredOn(int width, int height) const {
        return POINT{width / 2 - kPictureWidth / 2, height / 2 - kPictureHeight / 2};
    }

    SIZE screen_{};
};

TEST_F(SaverDisplayChange, RecentresThePictureUpAtOnceAndDecodesThePictureAheadAnew) {
    const std::wstring picture = Write(L"big.bmp", 0x3080C0);
    StorePath(1, picture);
    StartOnTheSmallPrimary();
    TickUntilUp(kPatience);
    ASSERT_TRUE(saver_->Picture1().Visible());
    ASSERT_EQ(saver_->Picture1().Width(), kPictureWidth);
    EXPECT_EQ(PictureAt().x, CentredOn(640, 480).x);
    EXPECT_EQ(PictureAt().y, CentredOn(640, 480).y);
    ASSERT_TRUE(PumpUntilAheadSettled(kPatience)) << "the next visit settled: the picture up is its own next picture";
    const int decodes = decoder_.DecodesOf(picture);

    ToTheRealScreen();
    EXPECT_EQ(PictureAt().x, CentredOn(screen_.cx, screen_.cy).x) << "re-centred at once";
    EXPECT_EQ(PictureAt().y, CentredOn(screen_.cx, screen_.cy).y);
    ASSERT_TRUE(PumpUntilAheadSettled(kPatience));
    EXPECT_EQ(decoder_.DecodesOf(picture), decodes + 1) << "the picture ahead decoded anew";

    PassTheEmptySlots();
    TickUntilUp(kPatience);
    EXPECT_EQ(PictureAt().x, CentredOn(screen_.cx, screen_.cy).x);
    ExpectTheWholeScreenIs(0x3080C0);
}

TEST_F(SaverDisplayChange, ATickWaitingForAHeldDecodeGetsItDecodedAnewForTheNewScreen) {
    StorePath(1, Write(L"first.bmp", 0x3080C0));
    StartOnTheSmallPrimary();
    TickUntilUp(kPatience);
    ASSERT_TRUE(PumpUntilAheadSettled(kPatience));
    // Slot 1 names another file now: the next tick decodes it while it waits, held here.
    const std::wstring second = Write(L"second.bmp", 0xC06020);
    StorePath(1, second);
    decoder_.Hold(second);
    PassTheEmptySlots();
    SendTick();
    ASSERT_TRUE(decoder_.WaitUntilHeld(10000));
    ASSERT_TRUE(saver_->LoadInFlight());

    ToTheRealScreen();
    EXPECT_EQ(PictureAt().x, CentredOn(screen_.cx, screen_.cy).x) << "the picture up re-centred at once";
    decoder_.Release();
    ASSERT_TRUE(PumpUntil([&] { return !saver_->LoadInFlight(); }, kPatience));
    ASSERT_TRUE(PumpUntilAheadSettled(kPatience));
    EXPECT_EQ(decoder_.DecodesOf(second), 2)
        << "the held decode for 640 x 480 and one for the new size; the next visit, the same unchanged file, "
           "is spared its decode";
    EXPECT_EQ(PictureAt().x, CentredOn(screen_.cx, screen_.cy).x);
    EXPECT_EQ(PictureAt().y, CentredOn(screen_.cx, screen_.cy).y);
    ExpectTheWholeScreenIs(0xC06020);
}

TEST_F(SaverDisplayChange, AChangeThatKeepsThePrimarysSizeDecodesNothingAgain) {
    const std::wstring picture = Write(L"big.bmp", 0x3080C0);
    ShowTheOnlyPictureOnTheSmallPrimary(picture);
    const int decodes = decoder_.DecodesOf(picture);
    // A second monitor comes; the primary stays as it was.
    layout_.push_back(MonitorArea{ScreenRect{640, 0, 1240, 480}, false});
    DisplayChange();
    PumpMessages(200);
    EXPECT_TRUE(saver_->AheadSettled());
    EXPECT_EQ(decoder_.DecodesOf(picture), decodes);
    EXPECT_EQ(PictureAt().x, CentredOn(640, 480).x);
}

// Windows re-fits a maximised window itself during a mode change, and may have done it before
// WM_DISPLAYCHANGE comes: the window's size is then the same before and after the saver's own fit.
// What was decoded for the old screen is decoded anew all the same, and the picture up at once.
TEST_F(SaverDisplayChange, AWindowAlreadyRefittedGetsThePictureUpDecodedAnewAtOnce) {
    const std::wstring picture = Write(L"big.bmp", 0x3080C0);
    ShowTheOnlyPictureOnTheSmallPrimary(picture);
    const int decodes = decoder_.DecodesOf(picture);

    SetWindowPos(saver_->hwnd(), HWND_TOPMOST, 0, 0, screen_.cx, screen_.cy, SWP_NOACTIVATE);
    ToTheRealScreen();
    ASSERT_TRUE(PumpUntilAheadSettled(kPatience));
    EXPECT_EQ(decoder_.DecodesOf(picture), decodes + 1) << "decoded anew for the new screen";
    EXPECT_EQ(PictureAt().x, CentredOn(screen_.cx, screen_.cy).x);
    EXPECT_EQ(PictureAt().y, CentredOn(screen_.cx, screen_.cy).y);
    // No tick since: the picture up is already the one made for the new screen.
    ExpectTheWholeScreenIs(0x3080C0);
}

// The picture ahead can be made for another size than the picture up: here Windows re-fitted the
// window to a smaller screen after the picture up was decoded and before the next one was, and then
// the screen is back at its size when the change is told. The picture ahead, made for the smaller
// screen, is decoded anew although the picture up fits.
TEST_F(SaverDisplayChange, APictureAheadMadeForAnotherSizeIsDecodedAnewWhenThePictureUpFits) {
    layout_ = {MonitorArea{ScreenRect{0, 0, screen_.cx, screen_.cy}, true}};
    StorePath(1, Write(L"first.bmp", 0x3080C0));
    const std::wstring second = Write(L"second.bmp", 0xC06020);
    StorePath(2, second);
    ASSERT_TRUE(Show());
    ASSERT_TRUE(PumpUntilAheadSettled(kPatience));
    SetWindowPos(saver_->hwnd(), HWND_TOPMOST, 0, 0, 640, 480, SWP_NOACTIVATE);
    TickUntilUp(kPatience);
    ASSERT_TRUE(PumpUntilAheadSettled(kPatience));
    ASSERT_NE(saver_->AheadPath(), nullptr);
    ASSERT_EQ(*saver_->AheadPath(), second);
    ASSERT_EQ(decoder_.DecodesOf(second), 1);

    DisplayChange();
    ASSERT_TRUE(PumpUntilAheadSettled(kPatience));
    EXPECT_EQ(decoder_.DecodesOf(second), 2) << "the picture ahead, made for 640 x 480, decoded anew";
    TickUntilUp(kPatience);
    ExpectTheWholeScreenIs(0xC06020);
}

} // namespace
} // namespace velmorant
