// The saver's picture surface paints each pixel once: black only where the picture's pixels do not
// reach, the pixels over the part they hold.

#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/Picture.h"
#include "saver/PictureBox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// Every rectangle filled black while the object lives (the capture fills its surface white).
struct FillWatch {
    static inline std::vector<RECT> filled;
    static inline decltype(&FillRect) original = nullptr;
    static int WINAPI Filled(HDC dc, const RECT* rect, HBRUSH brush) {
        if (brush == GetStockObject(BLACK_BRUSH)) {
            filled.push_back(*rect);
        }
        return original(dc, rect, brush);
    }
    FillWatch() {
        filled.clear();
        original = reinterpret_cast<decltype(&FillRect)>(patch.original());
    }
    ImportPatch patch{"user32.dll", "FillRect", reinterpret_cast<void*>(&Filled)};
};

// Pixels of one colour covering `part` of a picture of natural size width x height.
Picture SolidPart(int width, int height, RECT part, std::uint32_t bgr) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), part.right - part.left, -(part.bottom - part.top), 1, 32, BI_RGB};
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    auto* pixel = static_cast<std::uint32_t*>(bits);
    for (long i = 0; i < (part.right - part.left) * (part.bottom - part.top); ++i) {
        pixel[i] = 0xFF000000u | bgr;
    }
    return Picture::FromBitmap(std::move(bitmap), width, height, part);
}

class PictureBoxPaint : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Velmorant.Test.PictureBoxParent";
        RegisterClassW(&wc);
        parent_.reset(CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300,
                                      nullptr, nullptr, wc.hInstance, nullptr));
        ASSERT_TRUE(parent_);
        ASSERT_TRUE(box_.Create(parent_.get(), 100));
    }
    UniqueHwnd parent_;
    PictureBox box_;
};

TEST_F(PictureBoxPaint, FillsBlackOnlyWhatThePixelsDoNotCover) {
    // A picture of 200 x 150 whose pixels hold its middle, as when only the part on the screen is kept.
    const RECT part{30, 20, 170, 110};
    (void)box_.ShowPicture(SolidPart(200, 150, part, 0x3366CC), 0, 0);
    Pixels shown;
    {
        FillWatch watch;
        shown = CaptureWindowClient(box_.hwnd(), 0xFFFFFF);
        ASSERT_FALSE(FillWatch::filled.empty()) << "what the pixels leave is filled";
        for (const RECT& r : FillWatch::filled) {
            RECT overlap{};
            EXPECT_FALSE(IntersectRect(&overlap, &r, &part))
                << "filled " << r.left << "," << r.top << "-" << r.right << "," << r.bottom << " under the pixels";
        }
    }
    ASSERT_EQ(shown.width, 200);
    ASSERT_EQ(shown.height, 150);
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const bool inside = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
            ASSERT_EQ(shown.at(x, y), inside ? 0x3366CCu : 0x000000u) << x << "," << y;
        }
    }
}

TEST_F(PictureBoxPaint, PixelsCoveringTheWholeBoxLeaveNothingToFill) {
    (void)box_.ShowPicture(SolidPart(120, 80, RECT{0, 0, 120, 80}, 0xC08030), 0, 0);
    FillWatch watch;
    const Pixels shown = CaptureWindowClient(box_.hwnd(), 0xFFFFFF);
    EXPECT_TRUE(FillWatch::filled.empty());
    EXPECT_EQ(shown.at(0, 0), 0xC08030u);
    EXPECT_EQ(shown.at(119, 79), 0xC08030u);
}

// A picture put up shows the box, at its place and size, also where the box stands hidden at that
// very place and size already (and one put up over a shown box of that place and size stays shown).
TEST_F(PictureBoxPaint, APictureShowsTheBoxAlsoWhereItStandsHiddenAtItsPlace) {
    const RECT all{0, 0, 120, 80};
    (void)box_.ShowPicture(SolidPart(120, 80, all, 0x3366CC), 30, 20);
    ASSERT_TRUE(box_.Visible());
    box_.SetVisible(false);
    ASSERT_FALSE(box_.Visible());
    (void)box_.ShowPicture(SolidPart(120, 80, all, 0x336600), 30, 20);
    EXPECT_TRUE(box_.Visible()) << "left hidden";
    (void)box_.ShowPicture(SolidPart(120, 80, all, 0x006600), 30, 20);
    EXPECT_TRUE(box_.Visible());
    RECT place{};
    GetWindowRect(box_.hwnd(), &place);
    MapWindowPoints(HWND_DESKTOP, parent_.get(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 30);
    EXPECT_EQ(place.top, 20);
    EXPECT_EQ(place.right - place.left, 120);
    EXPECT_EQ(place.bottom - place.top, 80);
}

// The colour the box's own surface holds at (x, y) now, painted or not.
COLORREF SurfacePixel(HWND box, int x, int y) {
    const WindowDc dc(box);
    return GetPixel(dc.get(), x, y);
}

// A picture of the place and size of the one up is on the box's surface as soon as it is put up,
// with no paint left to come; one of another size, or over a hidden box, paints when its turn
// comes.
TEST_F(PictureBoxPaint, APictureOfThePlaceAndSizeUpIsDrawnAtOnceAndAnyOtherWhenItPaints) {
    const RECT all{0, 0, 120, 80};
    (void)box_.ShowPicture(SolidPart(120, 80, all, 0x3366CC), 30, 20);
    ASSERT_TRUE(PumpUntil([&] { return SurfacePixel(box_.hwnd(), 60, 40) == RGB(0x33, 0x66, 0xCC); }, 2000));
    RECT due{};
    ASSERT_FALSE(GetUpdateRect(box_.hwnd(), &due, FALSE));

    (void)box_.ShowPicture(SolidPart(120, 80, all, 0x00AA44), 30, 20);
    EXPECT_EQ(SurfacePixel(box_.hwnd(), 60, 40), RGB(0x00, 0xAA, 0x44)) << "drawn at once";
    EXPECT_FALSE(GetUpdateRect(box_.hwnd(), &due, FALSE)) << "no round of painting left";

    (void)box_.ShowPicture(SolidPart(100, 80, RECT{0, 0, 100, 80}, 0xCC2200), 30, 20);
    EXPECT_TRUE(GetUpdateRect(box_.hwnd(), &due, FALSE)) << "another size: moved, then painted";
    ASSERT_TRUE(PumpUntil([&] { return SurfacePixel(box_.hwnd(), 60, 40) == RGB(0xCC, 0x22, 0x00); }, 2000));

    box_.SetVisible(false);
    (void)box_.ShowPicture(SolidPart(100, 80, RECT{0, 0, 100, 80}, 0x112233), 30, 20);
    EXPECT_TRUE(box_.Visible());
    EXPECT_TRUE(GetUpdateRect(box_.hwnd(), &due, FALSE)) << "a hidden box is shown, then painted";
    EXPECT_TRUE(PumpUntil([&] { return SurfacePixel(box_.hwnd(), 60, 40) == RGB(0x11, 0x22, 0x33); }, 2000));
}

} // namespace
} // namespace velmorant
