// The slideshow in the real saver window under Wine: the real registry store, real picture files,
// ticks delivered as WM_TIMER, and Picture1, the cursor and the screen read back after each.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "saver/Centring.h"
#include "saver/frmScreenSaver.h"
#include "settings/PictureSlot.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <algorithm>
#include <map>
#include <memory>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// Every slot's picture has its own size and colour, so that what shows says which slot it is.
int WidthOf(int slot) {
    return 40 + slot * 12;
}
int HeightOf(int slot) {
    return 30 + slot * 7;
}
std::uint32_t ColourOf(int slot) {
    static const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFF8000,
                                            0x8000FF, 0x00FF80, 0x808000, 0x008080, 0x800080, 0xC0C0C0, 0x804000,
                                            0x0080FF, 0xFF0080, 0x80FF00, 0x408040, 0x404080, 0xFFFFFF};
    return colours[(slot - 1) % 20];
}

// The saver on the registry and the picture loader itself; the test delivers every tick.
class SaverSlideshow : public SaverTest {
protected:
    std::wstring PictureFile(int slot) const { return (dir_ / (L"slot" + std::to_wstring(slot) + L".bmp")).wstring(); }

    // Writes slot N's picture file and stores its path in slot N.
    void Fill(int slot) {
        WriteSolidBmp(PictureFile(slot), WidthOf(slot), HeightOf(slot), ColourOf(slot));
        StorePath(slot, PictureFile(slot));
    }

    frmScreenSaver& Start() {
        EXPECT_TRUE(Show());
        EXPECT_TRUE(saver_->IsLoaded());
        EXPECT_EQ(saver_->Timer1().Interval(), 0);
        EXPECT_TRUE(PumpUntilAheadSettled());
        return *saver_;
    }

    RECT Screen() const {
        RECT client{};
        GetClientRect(saver_->hwnd(), &client);
        return client;
    }

    // Picture1 as the user sees it: on screen, at the centred place, its slot's size and colour.
    void ExpectShowing(int slot, int tick) {
        const PictureBox& picture1 = saver_->Picture1();
        SCOPED_TRACE("tick " + std::to_string(tick) + ", slot " + std::to_string(slot));
        EXPECT_TRUE(picture1.Visible());
        EXPECT_EQ(picture1.Width(), WidthOf(slot));
        EXPECT_EQ(picture1.Height(), HeightOf(slot));
        const RECT screen = Screen();
        const PicturePosition at = CenteredPosition(WidthOf(slot), HeightOf(slot), screen.right, screen.bottom);
        RECT r{};
        GetWindowRect(picture1.hwnd(), &r);
        MapWindowPoints(nullptr, saver_->hwnd(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, at.left);
        EXPECT_EQ(r.top, at.top);
        EXPECT_EQ(r.right - r.left, WidthOf(slot));
        EXPECT_EQ(r.bottom - r.top, HeightOf(slot));
        POINT cursor{-1, -1};
        GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, 0);
        EXPECT_EQ(cursor.y, 0);
        // On the screen: the colour inside, black just outside.
        const std::uint32_t colour = ColourOf(slot);
        const int cx = at.left + WidthOf(slot) / 2;
        const int cy = at.top + HeightOf(slot) / 2;
        const bool painted = PumpUntil(
            [&] {
                return CaptureScreen(RECT{cx, cy, cx + 1, cy + 1}).at(0, 0) == colour;
            },
            2000);
        EXPECT_TRUE(painted) << "centre pixel " << std::hex << CaptureScreen(RECT{cx, cy, cx + 1, cy + 1}).at(0, 0);
        const Pixels around =
            CaptureScreen(RECT{at.left - 2, at.top - 2, at.left + WidthOf(slot) + 2, at.top + HeightOf(slot) + 2});
        EXPECT_EQ(around.at(0, 0), 0u);
        EXPECT_EQ(around.at(1, 1), 0u);
        EXPECT_EQ(around.at(2, 2), colour);
        EXPECT_EQ(around.at(around.width - 3, around.height - 3), colour);
        EXPECT_EQ(around.at(around.width - 2, around.height - 2), 0u);
    }

    // Black as it stands, and again once painted over from outside and repainted: Xvfb's screen
    // and a fresh window are black before anything paints.
    bool ScreenIsBlack() {
        const auto black = [&] {
            const Pixels p = CaptureScreen(Screen());
            return std::all_of(p.rgb.begin(), p.rgb.end(), [](std::uint32_t v) { return v == 0; });
        };
        if (!black()) {
            return false;
        }
        PaintOverAndRedraw(saver_->hwnd(), 0x4080C0);
        return PumpUntil(black, 2000);
    }

    HBITMAP ShownBitmap() const { return saver_->Picture1().CurrentPicture().Bitmap(); }

    // The slot expected after each tick; 0 for a tick that puts nothing new up (the last stays).
    void RunWalk(const std::vector<int>& shownPerTick) {
        int previous = 0;
        for (std::size_t i = 0; i < shownPerTick.size(); ++i) {
            const HBITMAP before = ShownBitmap();
            Tick();
            const int expected = shownPerTick[i] ? shownPerTick[i] : previous;
            ExpectShowing(expected, static_cast<int>(i + 1));
            if (shownPerTick[i] == 0) {
                EXPECT_EQ(ShownBitmap(), before) << "tick " << i + 1 << " puts nothing new up";
                EXPECT_EQ(saver_->iCounter1(), 0);
            } else if (shownPerTick[i] == previous) {
                // The picture up, its file unchanged: put up again as it is, not loaded again.
                EXPECT_EQ(ShownBitmap(), before) << "tick " << i + 1 << " loads the unchanged picture up again";
                EXPECT_EQ(saver_->iCounter1(), shownPerTick[i] == 20 ? 0 : shownPerTick[i]);
            } else {
                EXPECT_NE(ShownBitmap(), before) << "tick " << i + 1 << " loads the file again";
                EXPECT_EQ(saver_->iCounter1(), shownPerTick[i] == 20 ? 0 : shownPerTick[i]);
            }
            previous = expected;
        }
    }
};

TEST_F(SaverSlideshow, SlotsOneTwoThreeShowInOrderThenATickWithNothingNew) {
    Fill(1);
    Fill(2);
    Fill(3);
    frmScreenSaver& saver = Start();
    EXPECT_FALSE(saver.Picture1().Visible()) << "black until the first tick";
    EXPECT_TRUE(ScreenIsBlack());
    RunWalk({1, 2, 3, 0, 1, 2, 3, 0, 1});
}

TEST_F(SaverSlideshow, SlotsThreeAndTwentyAlternate) {
    Fill(3);
    Fill(20);
    Start();
    RunWalk({3, 20, 3, 20, 3});
}

TEST_F(SaverSlideshow, OnlySlotOneIsPutUpAgainEverySecondTick) {
    Fill(1);
    Start();
    RunWalk({1, 0, 1, 0, 1});
}

TEST_F(SaverSlideshow, OnlySlotTwentyIsPutUpAgainEveryTickAndLoadedAfreshOnceItsFileChanges) {
    Fill(20);
    frmScreenSaver& saver = Start();
    Tick();
    ExpectShowing(20, 1);
    Tick();
    ExpectShowing(20, 2);
    // The same path with other contents: the next visit loads the file again.
    WriteSolidBmp(PictureFile(20), 101, 51, 0x123456);
    Tick();
    EXPECT_EQ(saver.Picture1().Width(), 101);
    EXPECT_EQ(saver.Picture1().Height(), 51);
    const RECT screen = Screen();
    const PicturePosition at = CenteredPosition(101, 51, screen.right, screen.bottom);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return CaptureScreen(RECT{at.left, at.top, at.left + 1, at.top + 1}).at(0, 0) == 0x123456u;
        },
        2000));
    EXPECT_EQ(saver.iCounter1(), 0);
}

TEST_F(SaverSlideshow, AllSlotsEmptyKeepsTheScreenBlack) {
    frmScreenSaver& saver = Start();
    for (int i = 0; i < 3; ++i) {
        Tick();
        EXPECT_EQ(saver.iCounter1(), 0);
        EXPECT_FALSE(saver.Picture1().Visible());
    }
    PumpMessages(100);
    EXPECT_TRUE(ScreenIsBlack());
}

TEST_F(SaverSlideshow, ASlotChangedInTheRegistryIsUsedAtItsNextVisit) {
    Fill(1);
    Fill(2);
    frmScreenSaver& saver = Start();
    Tick();
    ExpectShowing(1, 1);
    // Slot 2 now names slot 5's picture; slot 4 is filled ahead of the walk.
    WriteSolidBmp(PictureFile(5), WidthOf(5), HeightOf(5), ColourOf(5));
    StorePath(2, PictureFile(5));
    Fill(4);
    Tick();
    ExpectShowing(5, 2);
    EXPECT_EQ(saver.sSlotPath(2), PictureFile(5));
    Tick();
    ExpectShowing(4, 3);
    EXPECT_EQ(saver.iCounter1(), 4);
}

TEST_F(SaverSlideshow, ADeletedFileShowsThePreviousPictureAgainAndTheNextTickGoesOn) {
    Fill(1);
    Fill(2);
    Fill(3);
    frmScreenSaver& saver = Start();
    Tick();
    ExpectShowing(1, 1);
    ASSERT_TRUE(DeleteFileW(PictureFile(2).c_str()));
    Tick();
    ExpectShowing(1, 2);
    EXPECT_EQ(saver.iCounter1(), 2) << "the slot counts as visited";
    Tick();
    ExpectShowing(3, 3);
    Tick(); // nothing new, wraps
    Tick();
    ExpectShowing(1, 5);
    Tick(); // slot 2 is tried again at its next visit, and fails again
    ExpectShowing(1, 6);
    Fill(2);
    Tick();
    ExpectShowing(3, 7);
    Tick();
    Tick();
    ExpectShowing(1, 9);
    Tick(); // the file is back
    ExpectShowing(2, 10);
}

TEST_F(SaverSlideshow, AFileThatStopsDecodingKeepsThePreviousPicture) {
    Fill(1);
    Fill(2);
    frmScreenSaver& saver = Start();
    Tick();
    ExpectShowing(1, 1);
    WriteTextFile(PictureFile(2), "no longer a picture");
    Tick();
    ExpectShowing(1, 2);
    EXPECT_EQ(saver.iCounter1(), 2);
}

TEST_F(SaverSlideshow, AMissingFirstPictureLeavesTheScreenBlackForThatTick) {
    StorePath(1, (dir_ / L"not-there.jpg").wstring());
    Fill(2);
    frmScreenSaver& saver = Start();
    Tick();
    EXPECT_EQ(saver.iCounter1(), 1);
    EXPECT_TRUE(saver.Picture1().Visible()) << "shown, with no picture in it";
    EXPECT_TRUE(saver.Picture1().CurrentPicture().IsEmpty());
    EXPECT_EQ(saver.Picture1().Width(), 0);
    POINT cursor{-1, -1};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 0);
    EXPECT_EQ(cursor.y, 0);
    PumpMessages(100);
    EXPECT_TRUE(ScreenIsBlack());
    Tick();
    ExpectShowing(2, 2);
}

TEST_F(SaverSlideshow, APictureLargerThanTheScreenIsCentredCutOffAndOnlyItsVisiblePartKept) {
    const RECT screen = [] {
        RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return r;
    }();
    const int w = screen.right * 2 + 301;
    const int h = screen.bottom * 2 + 201;
    // Left half red, right half blue: the screen's centre column splits them.
    const auto file = dir_ / L"large.png";
    WriteBytes(file, EncodeWithWic(GUID_ContainerFormatPng, w, h,
                                   [w](int x, int) { return 0xFF000000u | (x < w / 2 ? 0xFF0000u : 0x0000FFu); }));
    StorePath(1, file.wstring());
    frmScreenSaver& saver = Start();
    Tick();
    const RECT client = Screen();
    const PicturePosition at = CenteredPosition(w, h, client.right, client.bottom);
    EXPECT_LT(at.left, 0);
    RECT r{};
    GetWindowRect(saver.Picture1().hwnd(), &r);
    EXPECT_EQ(r.left, at.left);
    EXPECT_EQ(r.top, at.top);
    EXPECT_EQ(saver.Picture1().Width(), w);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(ShownBitmap(), sizeof(bm), &bm));
    EXPECT_EQ(bm.bmWidth, client.right) << "only what fits the screen is held";
    EXPECT_EQ(bm.bmHeight, client.bottom);
    const int split = at.left + w / 2; // where the colours meet, in screen coordinates
    EXPECT_TRUE(PumpUntil([&] { return CaptureScreen(RECT{split - 1, 10, split, 11}).at(0, 0) == 0xFF0000u; }, 2000));
    EXPECT_EQ(CaptureScreen(RECT{split, 10, split + 1, 11}).at(0, 0), 0x0000FFu);
    EXPECT_EQ(CaptureScreen(RECT{0, 0, 1, 1}).at(0, 0), 0xFF0000u);
    EXPECT_EQ(CaptureScreen(RECT{client.right - 1, client.bottom - 1, client.right, client.bottom}).at(0, 0),
              0x0000FFu);
}

TEST_F(SaverSlideshow, HandlesAndMemoryStayFlatOverAThousandTicks) {
    // Two slots of different kinds and a failing one: every tick loads a picture, or fails to.
    const auto jpeg = dir_ / L"photo.jpg";
    WriteBytes(jpeg, EncodeWithWic(GUID_ContainerFormatJpeg, 640, 480, [](int x, int y) {
                   return 0xFF000000u | static_cast<std::uint32_t>(x * 0x010001 + y * 0x000100);
               }));
    StorePath(1, jpeg.wstring());
    Fill(7);
    StorePath(12, (dir_ / L"gone.gif").wstring());
    const auto wmf = dir_ / L"drawing.wmf";
    WriteBytes(wmf, PlaceableWmf(2000, 1000, 1000, 0x3366FF));
    StorePath(20, wmf.wstring());
    frmScreenSaver& saver = Start();
    for (int i = 0; i < 50; ++i) {
        Tick();
    }
    PumpMessages(50);
    const ProcessResources before = MeasureProcessResources();
    const auto start = GetTickCount64();
    for (int i = 0; i < 1000; ++i) {
        Tick();
        // The saver holds at most two decoded pictures at any time: the one up and the one ahead.
        // Counted at the walk's place where `before` was (after the 50th tick, four ticks a round):
        // at other places a failing slot ahead holds one picture fewer.
        if (i % 100 == 99) {
            EXPECT_LE(MeasureProcessResources().gdiBitmaps, before.gdiBitmaps) << "tick " << i;
        }
    }
    PumpMessages(50);
    const ProcessResources after = MeasureProcessResources();
    std::printf("1000 ticks in %llu ms; GDI %u -> %u, kernel %u -> %u, USER %u -> %u, private %llu -> %llu KB\n",
                static_cast<unsigned long long>(GetTickCount64() - start), static_cast<unsigned>(before.gdiObjects),
                static_cast<unsigned>(after.gdiObjects), static_cast<unsigned>(before.kernelHandles),
                static_cast<unsigned>(after.kernelHandles), static_cast<unsigned>(before.userObjects),
                static_cast<unsigned>(after.userObjects), static_cast<unsigned long long>(before.privateBytes / 1024),
                static_cast<unsigned long long>(after.privateBytes / 1024));
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.kernelHandles, before.kernelHandles);
    EXPECT_EQ(after.userObjects, before.userObjects);
    EXPECT_LT(after.privateBytes, before.privateBytes + 2 * 1024 * 1024);
    EXPECT_TRUE(saver.IsLoaded());
}

TEST_F(SaverSlideshow, ReplacingThePictureReleasesTheOldOne) {
    Fill(1);
    Fill(2);
    const std::size_t bitmapsBefore = MeasureProcessResources().gdiBitmaps;
    frmScreenSaver& saver = Start();
    EXPECT_EQ(MeasureProcessResources().gdiBitmaps, bitmapsBefore + 1) << "slot 1 decoded ahead, hidden";
    Tick();
    EXPECT_EQ(MeasureProcessResources().gdiBitmaps, bitmapsBefore + 2) << "slot 1 up, slot 2 decoded ahead";
    Tick();
    EXPECT_EQ(MeasureProcessResources().gdiBitmaps, bitmapsBefore + 2) << "slot 2 replaced slot 1; slot 1 ahead";
    Tick();
    Tick();
    EXPECT_EQ(MeasureProcessResources().gdiBitmaps, bitmapsBefore + 2)
        << "never more than the one up and the one ahead";
    saver.Unload();
    PumpMessages(20);
    EXPECT_EQ(MeasureProcessResources().gdiBitmaps, bitmapsBefore) << "the pictures go with the window";
}

} // namespace
} // namespace velmorant
