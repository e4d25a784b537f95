// What the setup window shows: the tile in the margins and gaps, the button face inside the
// panels and frames, repainting after being covered, and the preview drawing its picture.

#include "win32/fixtures/frmSetupFixture.h"

#include "pictures/decoding/PictureLoader.h"
#include "pictures/decoding/ResourcePicture.h"
#include "resource.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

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
        width = picture.NaturalWidth();
        height = picture.NaturalHeight();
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

// The horizontal (or vertical) period with which a band of pixels along the top (or left) edge
// repeats: the shift between shortest and longest pixels (less than two periods) under which the
// band differs least from itself.
int RepeatPeriod(const Pixels& p, bool horizontal, int band, int shortest = 40, int longest = 150) {
    const int length = horizontal ? p.width : p.height;
    auto pixel = [&](int along, int across) { return horizontal ? p.at(along, across) : p.at(across, along); };
    int best = 0;
    double bestDifference = 1e300;
    for (int shift = shortest; shift <= longest && shift < length - 40; ++shift) {
        double difference = 0;
        int count = 0;
        for (int a = 0; a + shift < length; ++a) {
            for (int c = 0; c < band; ++c) {
                const std::uint32_t u = pixel(a, c), v = pixel(a + shift, c);
                for (int bits = 0; bits < 24; bits += 8) {
                    difference += std::abs(static_cast<int>((u >> bits) & 0xFF) - static_cast<int>((v >> bits) & 0xFF));
                }
                ++count;
            }
        }
        difference /= count;
        if (difference < bestDifference) {
            bestDifference = difference;
            best = shift;
        }
    }
    return best;
}

// Calls that the program's code makes to decode a picture, read the tile or copy a paint to the
// screen, counted while an object of this class lives.
struct CallCounts {
    static inline int dibSections = 0;
    static inline int tileLookups = 0;
    static inline int screenCopies = 0;
    static inline decltype(&CreateDIBSection) createDibSection = nullptr;
    static inline decltype(&FindResourceW) findResource = nullptr;
    static inline decltype(&BitBlt) bitBlt = nullptr;

    static HBITMAP WINAPI CountedCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                                  HANDLE section, DWORD offset) {
        ++dibSections;
        return createDibSection(dc, info, usage, bits, section, offset);
    }
    static HRSRC WINAPI CountedFindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
        tileLookups += IS_INTRESOURCE(name) && reinterpret_cast<ULONG_PTR>(name) == IDR_TILE;
        return findResource(module, name, type);
    }
    static BOOL WINAPI CountedBitBlt(HDC dc, int x, int y, int cx, int cy, HDC source, int x1, int y1, DWORD rop) {
        ++screenCopies;
        return bitBlt(dc, x, y, cx, cy, source, x1, y1, rop);
    }

    CallCounts() {
        dibSections = tileLookups = screenCopies = 0;
        createDibSection = reinterpret_cast<decltype(&CreateDIBSection)>(dibPatch.original());
        findResource = reinterpret_cast<decltype(&FindResourceW)>(resourcePatch.original());
        bitBlt = reinterpret_cast<decltype(&BitBlt)>(copyPatch.original());
    }
    bool Watching() const { return createDibSection && findResource && bitBlt; }

    ImportPatch dibPatch{"gdi32.dll", "CreateDIBSection", reinterpret_cast<void*>(&CountedCreateDIBSection)};
    ImportPatch resourcePatch{"kernel32.dll", "FindResourceW", reinterpret_cast<void*>(&CountedFindResourceW)};
    ImportPatch copyPatch{"gdi32.dll", "BitBlt", reinterpret_cast<void*>(&CountedBitBlt)};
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
    // The cover is really on the screen: one colour over all of it, where tiles and buttons were.
    const RECT coverBox{corner.x, corner.y, corner.x + 300, corner.y + 300};
    auto coverShows = [&] {
        const Pixels c = CaptureScreen(coverBox);
        return !c.rgb.empty() &&
               std::all_of(c.rgb.begin(), c.rgb.end(), [&](std::uint32_t v) { return v == c.rgb[0]; });
    };
    const bool covered = PumpUntil(coverShows, 5000);
    DestroyWindow(cover);
    ASSERT_TRUE(covered) << "the covering window never showed";
    RECT r{corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
    auto changed = [&] {
        const Pixels after = CaptureScreen(r);
        int n = 0;
        for (std::size_t i = 0; i < before.rgb.size(); ++i) {
            n += before.rgb[i] != after.rgb[i];
        }
        return n;
    };
    // The focus rectangle of "1" may blink; nothing else differs.
    PumpUntil([&] { return changed() < 200; }, 5000);
    const Pixels after = CaptureScreen(r);
    EXPECT_LT(changed(), 200);
    EXPECT_EQ(TileMismatches(after, tile, RECT{0, 0, 300, 10}), 0);
}

TEST_F(SetupPaint, TileIsDecodedOnceWhenTheWindowIsCreated) {
    CallCounts calls;
    ASSERT_TRUE(calls.Watching());
    Open(120);
    const Picture& tile = form_.Image2().CurrentPicture();
    ASSERT_FALSE(tile.IsEmpty());
    EXPECT_EQ(tile.NaturalWidth(), 107);
    EXPECT_EQ(tile.NaturalHeight(), 107);
    EXPECT_EQ(CallCounts::tileLookups, 1) << "the tile is read from the resources once";
    const int decoded = CallCounts::dibSections;
    EXPECT_GE(decoded, 1) << "the tile's pixels";
    const HBITMAP pixels = tile.Bitmap();
    const int copies = CallCounts::screenCopies;
    for (int i = 0; i < 3; ++i) {
        RedrawWindow(form_.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // Three paints, each copying its drawing to the screen, and no picture decoded for them.
    EXPECT_GE(CallCounts::screenCopies - copies, 3);
    EXPECT_EQ(CallCounts::dibSections, decoded) << "a paint decoded a picture";
    EXPECT_EQ(CallCounts::tileLookups, 1) << "a paint read the tile again";
    EXPECT_EQ(form_.Image2().CurrentPicture().Bitmap(), pixels);
    EXPECT_FALSE(IsWindowVisible(form_.Image2().hwnd()));
}

TEST_F(SetupPaint, TheFirstPaintOfAWindowNeverShownWaitsForTheTileDecodedAhead) {
    CallCounts calls;
    ASSERT_TRUE(calls.Watching());
    Tile tile;
    ASSERT_EQ(CallCounts::tileLookups, 1) << "the test's own copy of the tile";
    // Loaded and not shown, not painted: the tile may still be decoding on its own thread.
    ASSERT_TRUE(form_.Load(120));
    WindowDc screen(form_.hwnd());
    UniqueMemoryDc mem(CreateCompatibleDC(screen.get()));
    UniqueBitmap bmp(CreateCompatibleBitmap(screen.get(), 20, 20));
    SelectedObject sel(mem.get(), bmp.get());
    SendMessageW(form_.hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem.get()), PRF_CLIENT);
    for (const POINT at : {POINT{0, 0}, POINT{5, 5}, POINT{19, 3}}) {
        const COLORREF c = GetPixel(mem.get(), at.x, at.y);
        EXPECT_EQ((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c), tile.at(at.x, at.y))
            << at.x << "," << at.y;
    }
    EXPECT_EQ(CallCounts::tileLookups, 2) << "the window reads the tile once";
}

TEST_F(SetupPaint, AWindowClosedBeforeItIsShownDecodesNoTileAndAShownOneDecodesItOnce) {
    CallCounts calls;
    ASSERT_TRUE(calls.Watching());
    ASSERT_TRUE(form_.Load(120));
    form_.Unload();
    EXPECT_FALSE(form_.IsLoaded());
    EXPECT_EQ(CallCounts::tileLookups, 0) << "the tile starts when the window is shown";
    Open(120);
    EXPECT_EQ(CallCounts::tileLookups, 1);
    EXPECT_FALSE(form_.Image2().CurrentPicture().IsEmpty());
    Tile tile;
    const Pixels p = Client();
    EXPECT_EQ(TileMismatches(p, tile, RECT{0, 0, 416, 10}), 0);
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
    // Repeated every 85.6 pixels across the top margin (8 pixels) and down the left one; at its
    // natural size it would repeat every 107.
    EXPECT_THAT(RepeatPeriod(p, true, 8), ::testing::AnyOf(85, 86));
    EXPECT_THAT(RepeatPeriod(p, false, 8), ::testing::AnyOf(85, 86));
}

TEST_F(SetupPaint, At144DpiTheTileKeepsItsPhysicalSize) {
    Open(144);
    const Pixels p = Client();
    // 1284 twips are 128.4 pixels here; the margins are 12 pixels.
    EXPECT_THAT(RepeatPeriod(p, true, 12), ::testing::AnyOf(128, 129));
    EXPECT_THAT(RepeatPeriod(p, false, 12), ::testing::AnyOf(128, 129));
}

class SetupPaintAtDpi : public SetupPaint, public ::testing::WithParamInterface<int> {};

TEST_P(SetupPaintAtDpi, TileFillsEveryMarginAtItsPhysicalSize) {
    const int dpi = GetParam();
    OpenOnScreen(dpi);
    const Pixels p = Client();
    ASSERT_EQ(p.width, (4992 * dpi + 720) / 1440);
    // What shows of the client area on a 1024 x 768 screen.
    const int height = std::min(p.height, 768);
    const int margin = (120 * dpi + 720) / 1440;
    auto pastel = [&](RECT box) {
        int count = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const std::uint32_t c = p.at(x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                count += r > 140 && g > 140 && b > 140 && c != kButtonFace;
            }
        }
        return static_cast<double>(count) / ((box.right - box.left) * (box.bottom - box.top));
    };
    EXPECT_GT(pastel(RECT{0, 0, p.width, margin}), 0.9);                // top
    EXPECT_GT(pastel(RECT{0, 0, margin, height}), 0.9);                 // left
    EXPECT_GT(pastel(RECT{p.width - margin, 0, p.width, height}), 0.9); // right
    if (p.height <= 768) {
        EXPECT_GT(pastel(RECT{0, p.height - margin, p.width, p.height}), 0.9); // bottom
    }
    // The tile is 1284 twips wide: it repeats along the top margin and down the left one with that
    // period in pixels (between two thirds and four thirds of it, less than two periods).
    const double period = 1284.0 * dpi / 1440;
    const int shortest = static_cast<int>(period * 2 / 3), longest = static_cast<int>(period * 4 / 3);
    EXPECT_NEAR(RepeatPeriod(p, true, margin, shortest, longest), period, 1.0);
    EXPECT_NEAR(RepeatPeriod(p, false, margin, shortest, longest), period, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Densities, SetupPaintAtDpi, ::testing::Values(96, 120, 144, 192, 240));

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
