// What the setup window shows: the tile in the margins and gaps, the button face inside the
// panels and frames, repainting after being covered, and the preview drawing its picture.

#include "frmSetupFixture.h"

#include "platform/PictureLoader.h"
#include "platform/ResourcePicture.h"
#include "resource.h"

namespace velmorant::testing {
namespace {

constexpr std::uint32_t kButtonFace = 0xF5F5F5; // Wine's button face, 245, 245, 245

// The tile's own pixels, decoded from the program's resource.
struct Tile {
    Picture picture;
    std::vector<std::uint32_t> rgb;
    int width = 0, height = 0;
    Tile() {
        auto loaded = LoadResourcePicture(GetModuleHandleW(nullptr), IDR_TILE);
        if (!loaded) {
            return;
        }
        picture = std::move(loaded).value();
        width = picture.Width();
        height = picture.Height();
        DIBSECTION ds{};
        GetObjectW(picture.Bitmap(), sizeof(ds), &ds);
        const auto* bits = static_cast<const std::uint32_t*>(ds.dsBm.bmBits);
        rgb.assign(bits, bits + static_cast<std::size_t>(width) * height);
        for (auto& v : rgb) {
            v &= 0xFFFFFF;
        }
    }
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y % height) * width + x % width]; }
};

class SetupPaint : public SetupWindowTest {
protected:
    Pixels Client() {
        RedrawWindow(form_.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages(50);
        RECT r{};
        GetClientRect(form_.hwnd(), &r);
        MapWindowPoints(form_.hwnd(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        return CaptureScreen(r);
    }
    // Pixels of the box (client coordinates) that differ from the tile at that place.
    static int TileMismatches(const Pixels& p, const Tile& tile, RECT box) {
        int wrong = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                wrong += p.at(x, y) != tile.at(x, y);
            }
        }
        return wrong;
    }
    static int NotColour(const Pixels& p, std::uint32_t colour, RECT box) {
        int wrong = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                wrong += p.at(x, y) != colour;
            }
        }
        return wrong;
    }
};

TEST_F(SetupPaint, TileShowsInTheMarginsAndGapsAt120Dpi) {
    Tile tile;
    ASSERT_EQ(tile.width, 107);
    ASSERT_EQ(tile.height, 107);
    Open(120);
    const Pixels p = Client();
    ASSERT_EQ(p.width, 416);
    ASSERT_EQ(p.height, 386);
    // 120-twip margins: 10 pixels along every edge.
    EXPECT_EQ(TileMismatches(p, tile, RECT{0, 0, 416, 10}), 0);    // top, all four columns of tiles
    EXPECT_EQ(TileMismatches(p, tile, RECT{0, 0, 10, 386}), 0);    // left, all four rows
    EXPECT_EQ(TileMismatches(p, tile, RECT{406, 0, 416, 386}), 0); // right
    EXPECT_EQ(TileMismatches(p, tile, RECT{0, 376, 416, 386}), 0); // bottom
    // 108-twip gaps between the panels: 9 pixels.
    EXPECT_EQ(TileMismatches(p, tile, RECT{186, 10, 195, 226}), 0);
    EXPECT_EQ(TileMismatches(p, tile, RECT{10, 226, 406, 235}), 0);
    // Around the three buttons below the last panel.
    EXPECT_EQ(TileMismatches(p, tile, RECT{10, 336, 406, 345}), 0);
    EXPECT_EQ(TileMismatches(p, tile, RECT{106, 345, 160, 376}), 0);
    EXPECT_EQ(TileMismatches(p, tile, RECT{256, 345, 310, 376}), 0);
    // The tile is not the button face, so the checks above see the tile and not the background.
    EXPECT_GT(NotColour(p, kButtonFace, RECT{0, 0, 416, 10}), 4000);
}

TEST_F(SetupPaint, ButtonFaceInsideThePanelsAndFrames) {
    Open(120);
    const Pixels p = Client();
    // Inside Label3 (10..186 x 10..226) but outside Frame1 (20..176 x 15..216), its 1-pixel edge aside.
    EXPECT_EQ(NotColour(p, kButtonFace, RECT{12, 20, 19, 200}), 0);
    EXPECT_EQ(NotColour(p, kButtonFace, RECT{177, 20, 185, 200}), 0);
    EXPECT_EQ(NotColour(p, kButtonFace, RECT{30, 217, 170, 225}), 0);
    // Inside Label4 beside Frame2, and inside Label5 beside Frame3.
    EXPECT_EQ(NotColour(p, kButtonFace, RECT{196, 20, 204, 200}), 0);
    EXPECT_EQ(NotColour(p, kButtonFace, RECT{12, 245, 19, 320}), 0);
    EXPECT_EQ(NotColour(p, kButtonFace, RECT{40, 327, 380, 335}), 0);
    // Inside Frame1, right of the last column of slot buttons (146..156 inside the frame).
    EXPECT_EQ(NotColour(p, kButtonFace, RECT{20 + 148, 15 + 30, 20 + 154, 15 + 190}), 0);
    // Inside Frame3, between the slider and the labels' text.
    EXPECT_EQ(NotColour(p, kButtonFace, RECT{20 + 120, 240 + 62, 20 + 250, 240 + 76}), 0);
    // Inside slot button "12" (at 80, 55 in Frame1), off its caption: one plain face, the button's
    // own (the themed face is white), in front of panel and tile.
    const std::uint32_t face = p.at(20 + 80 + 4, 15 + 55 + 4);
    EXPECT_TRUE(face == kButtonFace || face == 0xFFFFFF) << std::hex << face;
    EXPECT_EQ(NotColour(p, face, RECT{20 + 80 + 4, 15 + 55 + 4, 20 + 80 + 9, 15 + 55 + 27}), 0);
}

TEST_F(SetupPaint, PaintsAgainWhereAnotherWindowCoveredIt) {
    Tile tile;
    Open(120);
    const Pixels before = Client();
    RECT client{};
    GetClientRect(form_.hwnd(), &client);
    POINT corner{0, 0};
    ClientToScreen(form_.hwnd(), &corner);
    HWND cover = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, corner.x,
                                 corner.y, 300, 300, nullptr, nullptr, nullptr, nullptr);
    PumpMessages(100);
    DestroyWindow(cover);
    PumpMessages(200);
    RECT r{corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
    const Pixels after = CaptureScreen(r);
    int changed = 0;
    for (std::size_t i = 0; i < before.rgb.size(); ++i) {
        changed += before.rgb[i] != after.rgb[i];
    }
    // The focus rectangle of "1" may blink; nothing else differs.
    EXPECT_LT(changed, 200);
    EXPECT_EQ(TileMismatches(after, tile, RECT{0, 0, 300, 10}), 0);
}

TEST_F(SetupPaint, TileIsDecodedOnceWhenTheWindowIsCreated) {
    Open(120);
    const Picture& tile = form_.Image2().CurrentPicture();
    ASSERT_FALSE(tile.IsEmpty());
    EXPECT_EQ(tile.Width(), 107);
    EXPECT_EQ(tile.Height(), 107);
    const HBITMAP pixels = tile.Bitmap();
    for (int i = 0; i < 3; ++i) {
        RedrawWindow(form_.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    EXPECT_EQ(form_.Image2().CurrentPicture().Bitmap(), pixels);
    EXPECT_FALSE(IsWindowVisible(form_.Image2().hwnd()));
}

TEST_F(SetupPaint, EraseDrawsNothingSoTheTilesDoNotFlicker) {
    Open(120);
    WindowDc screen(form_.hwnd());
    UniqueMemoryDc mem(CreateCompatibleDC(screen.get()));
    UniqueBitmap bmp(CreateCompatibleBitmap(screen.get(), 20, 20));
    SelectedObject sel(mem.get(), bmp.get());
    RECT all{0, 0, 20, 20};
    UniqueBrush red(CreateSolidBrush(RGB(255, 0, 0)));
    FillRect(mem.get(), &all, red.get());
    EXPECT_NE(SendMessageW(form_.hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem.get()), 0), 0);
    EXPECT_EQ(GetPixel(mem.get(), 5, 5), RGB(255, 0, 0));
    // What a paint draws instead covers the same place with the tile.
    SendMessageW(form_.hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem.get()), PRF_CLIENT);
    Tile tile;
    const COLORREF c = GetPixel(mem.get(), 5, 5);
    EXPECT_EQ((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c), tile.at(5, 5));
}

TEST_F(SetupPaint, At96DpiTheTileKeepsItsPhysicalSize) {
    Open(96);
    const Pixels p = Client();
    // 1284 twips are 85.6 pixels here: the tile is scaled, and still covers every margin.
    int pastel = 0;
    for (int x = 0; x < p.width; ++x) {
        for (int y = 0; y < 8; ++y) {
            const std::uint32_t c = p.at(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            pastel += r > 140 && g > 140 && b > 140 && c != kButtonFace;
        }
    }
    EXPECT_GT(pastel, p.width * 8 * 9 / 10);
}

TEST_F(SetupPaint, PreviewDrawsItsPictureStretchedInsideItsBorder) {
    TempDir dir;
    WriteSolidBmp(dir / L"red.bmp", 3, 2, 0xFF0000);
    auto picture = LoadPicture((dir / L"red.bmp").wstring());
    ASSERT_TRUE(picture);
    Open(120);
    form_.Image1().SetPicture(std::move(picture).value());
    const Pixels p = Client();
    // Image1: 171 x 171 pixels at (10, 20) inside Frame2 at (205, 15); a 1-pixel border.
    const int left = 205 + 10, top = 15 + 20;
    EXPECT_EQ(NotColour(p, 0xFF0000, RECT{left + 1, top + 1, left + 170, top + 170}), 0);
    EXPECT_NE(p.at(left, top + 50), 0xFF0000u);
    EXPECT_NE(p.at(left + 170, top + 50), 0xFF0000u);
    // Empty again: the button face.
    form_.Image1().ClearPicture();
    const Pixels empty = Client();
    EXPECT_EQ(NotColour(empty, kButtonFace, RECT{left + 1, top + 1, left + 170, top + 170}), 0);
}

} // namespace
} // namespace velmorant::testing
