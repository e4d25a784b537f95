// The setup dialog's preview decoding off the window's thread, with the decoder held by the test:
// the click writes the store and makes the caption bold at once, the dialog keeps painting and
// taking keys while the picture decodes, the preview shows when it is ready, and of two quick
// choices only the later one's picture shows.

#include "win32/fixtures/FileDialogDriver.h"
#include "win32/fixtures/HeldDecoder.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "platform/Application.h"
#include "settings/RegistrySettingsStore.h"
#include "setup/frmSetup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmorant::testing {
namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

class SetupPreviewAhead : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteProgramSettings();
        red_ = (dir_ / L"red.bmp").wstring();
        blue_ = (dir_ / L"blue.bmp").wstring();
        WriteSolidBmp(red_, 40, 30, kRed);
        WriteSolidBmp(blue_, 60, 90, kBlue);
        ASSERT_TRUE(form_.Show(96));
        PumpMessages(100);
    }
    void TearDown() override {
        decoder_.Release();
        form_.Unload();
        PumpMessages(20);
        DeleteProgramSettings();
    }
    void Choose(int slot, const std::wstring& file) {
        FileDialogDriver driver(ChooseFile(file));
        SendMessageW(form_.Control(Slot(slot).button), BM_CLICK, 0, 0);
        EXPECT_TRUE(driver.Finish().found);
    }
    int PreviewCount(std::uint32_t rgb) {
        HWND image = form_.Image1().hwnd();
        RECT client{};
        GetClientRect(image, &client);
        MapWindowPoints(image, nullptr, reinterpret_cast<POINT*>(&client), 2);
        const Pixels p = CaptureScreen(client);
        return static_cast<int>(std::count(p.rgb.begin(), p.rgb.end(), rgb));
    }
    int PreviewArea() {
        RECT client{};
        GetClientRect(form_.Image1().hwnd(), &client);
        return client.right * client.bottom;
    }

    TempDir dir_;
    std::wstring red_, blue_;
    RegistrySettingsStore store_;
    HeldDecoder decoder_;
    frmSetup form_{store_, decoder_.Decoder()};
};

TEST_F(SetupPreviewAhead, TheStoreAndTheCaptionComeAtOnceAndThePreviewWhenItsDecodeIsDone) {
    decoder_.Hold(blue_);
    Choose(7, blue_);
    ASSERT_TRUE(decoder_.WaitUntilHeld(5000));
    // The click has ended while the picture still decodes.
    EXPECT_EQ(ReadRegistryValue(L"PicturePath", L"PictureSeven").text, blue_);
    EXPECT_TRUE(form_.SlotBold(7));
    EXPECT_TRUE(form_.PreviewLoading());
    // The dialog keeps painting and taking keys meanwhile.
    HWND first = form_.Control(L"Command1");
    SetFocus(first);
    InvalidateRect(form_.hwnd(), nullptr, TRUE);
    MSG tab{form_.hwnd(), WM_KEYDOWN, VK_TAB, 1, 0, {}};
    tab.hwnd = first;
    EXPECT_TRUE(Application::PreTranslate(tab)) << "Tab is taken by the dialog";
    EXPECT_NE(GetFocus(), first) << "and moves the focus";
    EXPECT_TRUE(PumpUntil([&] { return !GetUpdateRect(form_.hwnd(), nullptr, FALSE); }, 2000)) << "painted";
    PumpMessages(100);
    EXPECT_EQ(PreviewCount(kBlue), 0) << "no preview before the picture is ready";
    decoder_.Release();
    ASSERT_TRUE(PumpUntil([&] { return !form_.PreviewLoading(); }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return PreviewCount(kBlue) == PreviewArea(); }, 2000)) << "the preview shows";
}

TEST_F(SetupPreviewAhead, OfTwoQuickChoicesOnlyTheLaterOnesPictureShows) {
    decoder_.Hold(red_);
    Choose(3, red_);
    ASSERT_TRUE(decoder_.WaitUntilHeld(5000));
    Choose(9, blue_); // queued behind the held red decode
    // Slot 3's decode finishes while slot 9's is held: its picture is no longer wanted.
    decoder_.HandOver(blue_);
    ASSERT_TRUE(decoder_.WaitUntilHeld(5000)) << "slot 9's decode began after slot 3's ended";
    PumpMessages(0); // slot 3's result was posted before slot 9's decode began: taken now
    RedrawWindow(form_.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(PreviewCount(kRed), 0) << "slot 3's picture came too late and was dropped";
    EXPECT_TRUE(form_.PreviewLoading()) << "still waiting for slot 9's";
    decoder_.Release();
    ASSERT_TRUE(PumpUntil([&] { return !form_.PreviewLoading(); }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return PreviewCount(kBlue) == PreviewArea(); }, 2000));
    EXPECT_EQ(PreviewCount(kRed), 0);
    EXPECT_TRUE(form_.SlotBold(3));
    EXPECT_TRUE(form_.SlotBold(9));
}

TEST_F(SetupPreviewAhead, AChoiceOvertakenWhileItWaitsIsNeverDecoded) {
    const std::wstring green = (dir_ / L"green.bmp").wstring();
    WriteSolidBmp(green, 50, 50, 0x00FF00);
    decoder_.Hold(red_);
    Choose(3, red_);
    ASSERT_TRUE(decoder_.WaitUntilHeld(5000));
    Choose(9, blue_); // waits behind the held red decode
    Choose(5, green); // and blue is no longer wanted before its decode began
    decoder_.Release();
    ASSERT_TRUE(PumpUntil([&] { return !form_.PreviewLoading(); }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return PreviewCount(0x00FF00) == PreviewArea(); }, 2000)) << "the last choice shows";
    EXPECT_EQ(decoder_.DecodesOf(blue_), 0) << "slot 9's decode was dropped before it began";
    EXPECT_EQ(decoder_.DecodesOf(green), 1);
    EXPECT_TRUE(form_.SlotBold(9));
}

TEST_F(SetupPreviewAhead, AnAllocationFailureInThePreviewsLoadIsAFailedLoad) {
    Choose(4, red_);
    ASSERT_TRUE(PumpUntil([&] { return !form_.PreviewLoading(); }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return PreviewCount(kRed) == PreviewArea(); }, 2000));
    decoder_.ThrowFor(blue_);
    Choose(5, blue_);
    ASSERT_TRUE(PumpUntil([&] { return !form_.PreviewLoading(); }, 10000));
    PumpMessages(100);
    EXPECT_TRUE(form_.IsLoaded());
    EXPECT_EQ(PreviewCount(kRed), PreviewArea()) << "the preview keeps its picture";
    EXPECT_TRUE(form_.SlotBold(5));
    EXPECT_EQ(ReadRegistryValue(L"PicturePath", L"PictureFive").text, blue_);
}

} // namespace
} // namespace velmorant::testing
