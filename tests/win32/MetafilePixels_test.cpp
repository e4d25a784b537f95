// Metafiles become pixels where they are loaded: the saver's picture box and the setup's preview
// then only copy them. What shows must be what playing the metafile at every paint showed, pixel
// for pixel: a window that plays it in its WM_PAINT, as both controls did, is put beside the
// controls showing the loaded picture, and the two are read back from the screen. A load that is
// no longer wanted stops between two records.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/PictureLoader.h"
#include "pictures/decoding/PictureWorker.h"
#include "pictures/decoding/StretchedPicture.h"
#include "saver/Centring.h"
#include "saver/PictureBox.h"
#include "saver/SlideshowPlayer.h"
#include "setup/ImageControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace velmorant {
namespace {

using namespace velmorant::testing;
using UniquePen = Unique<HPEN, &DeleteObject>;

// A drawing of many kinds of record, in the reference device's pixels, that leaves its right
// and bottom parts undrawn: bands of colour, a hatched ellipse with a thick pen, a dashed
// zigzag, a polygon, a round rectangle and text.
Bytes DetailedEmf(int widthPx, int heightPx) {
    HDC screen = GetDC(nullptr);
    const int dpmmX100 = GetDeviceCaps(screen, HORZSIZE) * 100;
    const int dpmmY100 = GetDeviceCaps(screen, VERTSIZE) * 100;
    const int resX = GetDeviceCaps(screen, HORZRES);
    const int resY = GetDeviceCaps(screen, VERTRES);
    // The frame in hundredths of a millimetre, for widthPx x heightPx at 96 DPI.
    const RECT frame{0, 0, MulDiv(widthPx, 2540, 96), MulDiv(heightPx, 2540, 96)};
    HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    const int w = MulDiv(frame.right, resX, dpmmX100);
    const int h = MulDiv(frame.bottom, resY, dpmmY100);
    ReleaseDC(nullptr, screen);
    if (!dc) {
        throw std::runtime_error("fixture: CreateEnhMetaFile failed");
    }
    const COLORREF bands[] = {RGB(200, 30, 30),  RGB(30, 160, 60),  RGB(40, 60, 220),
                              RGB(230, 200, 20), RGB(20, 200, 210), RGB(170, 40, 190)};
    for (int i = 0; i < 6; ++i) {
        UniqueBrush brush(CreateSolidBrush(bands[i]));
        const RECT band{i * w / 9, 0, (i + 1) * w / 9, h / 3};
        FillRect(dc, &band, brush.get());
    }
    UniquePen thick(CreatePen(PS_SOLID, 5, RGB(255, 80, 0)));
    UniqueBrush hatch(CreateHatchBrush(HS_DIAGCROSS, RGB(0, 120, 255)));
    HGDIOBJ oldPen = SelectObject(dc, thick.get());
    HGDIOBJ oldBrush = SelectObject(dc, hatch.get());
    SetBkMode(dc, TRANSPARENT);
    Ellipse(dc, w / 10, h / 3 + 10, w / 2, (2 * h) / 3);
    UniquePen dashed(CreatePen(PS_DASH, 1, RGB(250, 250, 250)));
    SelectObject(dc, dashed.get());
    POINT zigzag[24];
    for (int i = 0; i < 24; ++i) {
        zigzag[i] = POINT{w / 20 + i * (w / 40), (i % 2 ? h / 2 : h / 2 + h / 8)};
    }
    Polyline(dc, zigzag, 24);
    UniqueBrush green(CreateSolidBrush(RGB(60, 200, 90)));
    SelectObject(dc, green.get());
    const POINT star[] = {{w / 2, h / 3},
                          {w / 2 + w / 12, (2 * h) / 3},
                          {w / 2 - w / 10, h / 2},
                          {w / 2 + w / 10, h / 2},
                          {w / 2 - w / 12, (2 * h) / 3}};
    SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, star, 5);
    RoundRect(dc, w / 20, (2 * h) / 3 + 5, w / 3, (5 * h) / 6, 30, 20);
    UniqueFont font(CreateFontW(-std::max(12, h / 12), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                                L"Tahoma"));
    HGDIOBJ oldFont = SelectObject(dc, font.get());
    SetTextColor(dc, RGB(255, 255, 160));
    TextOutW(dc, w / 20, (5 * h) / 6, L"Velmorant 0123", 14);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    return EmfBytesOf(dc);
}

// A window that plays the metafile in its WM_PAINT over a background, as the saver's picture box
// (on black, at its natural size, which is the box's size) and the preview (over the button face,
// stretched to its client area) did at every paint.
class PlayAtPaint {
public:
    PlayAtPaint(HWND parent, const RECT& place, HENHMETAFILE emf, COLORREF background)
        : emf_(emf), background_(CreateSolidBrush(background)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Velmorant.Test.PlayAtPaint";
        RegisterClassW(&wc);
        hwnd_ =
            CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.left, place.top,
                            place.right - place.left, place.bottom - place.top, parent, nullptr, wc.hInstance, this);
    }
    ~PlayAtPaint() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        if (message == WM_PAINT) {
            auto* self = reinterpret_cast<PlayAtPaint*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(hwnd, &ps);
            RECT client{};
            GetClientRect(hwnd, &client);
            FillRect(dc, &client, self->background_.get());
            PlayEnhMetaFile(dc, self->emf_, &client);
            EndPaint(hwnd, &ps);
            return 0;
        }
        if (message == WM_ERASEBKGND) {
            return 1;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    HENHMETAFILE emf_;
    UniqueBrush background_;
    HWND hwnd_ = nullptr;
};

// A black top-level window over the whole screen that holds the windows compared.
class Stage {
public:
    Stage() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = L"Velmorant.Test.MetafileStage";
        RegisterClassW(&wc);
        screen_ = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"",
                                WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, screen_.right, screen_.bottom, nullptr,
                                nullptr, wc.hInstance, nullptr);
        PumpMessages(50);
    }
    ~Stage() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }
    const RECT& Screen() const { return screen_; }

    // The screen under the window given, once it has painted.
    static Pixels Shown(HWND window) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpMessages(50);
        RECT r{};
        GetWindowRect(window, &r);
        return CaptureScreen(r);
    }

private:
    RECT screen_{};
    HWND hwnd_ = nullptr;
};

// Loaded as the saver or the setup loads it: on a picture worker's thread, with these options.
Expected<Picture> LoadOnWorker(const std::wstring& path, PictureLoadOptions options) {
    PictureWorker worker(nullptr, 0, {});
    worker.Decode(1, path, std::move(options));
    std::optional<PictureResult> result = worker.WaitResult();
    if (!result) {
        return Failure::Of(ErrorNumber::InvalidPicture);
    }
    return std::move(result->picture);
}

std::size_t Differing(const Pixels& a, const Pixels& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
        n += a.rgb[i] != b.rgb[i] ? 1 : 0;
    }
    return n;
}

std::size_t Colours(const Pixels& p) {
    return std::set<std::uint32_t>(p.rgb.begin(), p.rgb.end()).size();
}

struct SaverCase {
    const char* name;
    int width;
    int height;
};

class MetafileOnTheSaver : public ::testing::TestWithParam<SaverCase> {};

TEST_P(MetafileOnTheSaver, ShowsThePixelsThatPlayingItAtEveryPaintShowed) {
    TempDir dir;
    const std::wstring path = (dir / L"drawing.emf").wstring();
    const Bytes bytes = DetailedEmf(GetParam().width, GetParam().height);
    WriteBytes(path, bytes);
    Stage stage;
    const RECT& screen = stage.Screen();

    // Today's way: the metafile played at the picture box's paint, on black, at the centred place.
    PictureLoadOptions options = SlideshowPlayer::KeepingWhatShowsOn(screen.right, screen.bottom);
    options.dpi = 96;
    auto loaded = LoadOnWorker(path, options);
    ASSERT_TRUE(loaded) << loaded.error().description;
    const int w = loaded->NaturalWidth();
    const int h = loaded->NaturalHeight();
    EXPECT_EQ(w, GetParam().width);
    EXPECT_EQ(h, GetParam().height);
    const PicturePosition at = CenteredPosition(w, h, screen.right, screen.bottom);
    UniqueEnhMetaFile emf(SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data()));
    ASSERT_TRUE(emf);
    Pixels played;
    {
        PlayAtPaint box(stage.hwnd(), RECT{at.left, at.top, at.left + w, at.top + h}, emf.get(), RGB(0, 0, 0));
        played = Stage::Shown(stage.hwnd());
    }

    // The new way: the pixels made on the worker, copied by the saver's picture box.
    EXPECT_NE(loaded->Bitmap(), nullptr);
    EXPECT_LE(loaded->BitmapWidth(), screen.right) << "only the part that shows is kept";
    EXPECT_LE(loaded->BitmapHeight(), screen.bottom);
    PictureBox box;
    ASSERT_TRUE(box.Create(stage.hwnd(), 100));
    static_cast<void>(box.ShowPicture(std::move(loaded).value(), at.left, at.top));
    const Pixels copied = Stage::Shown(stage.hwnd());
    DestroyWindow(box.hwnd());

    ASSERT_EQ(copied.width, played.width);
    ASSERT_EQ(copied.height, played.height);
    EXPECT_GT(Colours(played), 6u) << "the drawing did not play";
    EXPECT_EQ(Differing(copied, played), 0u) << "of " << copied.rgb.size();
}

INSTANTIATE_TEST_SUITE_P(MetafilePixels, MetafileOnTheSaver,
                         ::testing::Values(SaverCase{"SmallerThanTheScreen", 333, 211},
                                           SaverCase{"LargerThanTheScreenCutOff", 1301, 901}),
                         [](const ::testing::TestParamInfo<SaverCase>& p) { return std::string(p.param.name); });

TEST(MetafilePixels, ThePreviewShowsThePixelsThatPlayingItAtEveryPaintShowed) {
    TempDir dir;
    const std::wstring path = (dir / L"drawing.emf").wstring();
    const Bytes bytes = DetailedEmf(333, 211);
    WriteBytes(path, bytes);
    Stage stage;
    // The preview's client area at 96 DPI, inside its border: 2052 twips less two pixels.
    const RECT place{40, 30, 40 + 135, 30 + 135};
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    UniqueEnhMetaFile emf(SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data()));
    ASSERT_TRUE(emf);
    Pixels played;
    {
        PlayAtPaint image(stage.hwnd(), place, emf.get(), face);
        played = Stage::Shown(image.hwnd());
    }

    PictureLoadOptions options = StretchedOptions(SIZE{135, 135}, 96);
    options.background = face;
    auto loaded = FinishStretched(LoadOnWorker(path, options), options);
    ASSERT_TRUE(loaded) << loaded.error().description;
    EXPECT_EQ(loaded->BitmapWidth(), 135);
    EXPECT_EQ(loaded->BitmapHeight(), 135);
    ImageControl image;
    ASSERT_TRUE(image.Create(stage.hwnd(), 101, place, false, true));
    image.SetPicture(std::move(loaded).value());
    const Pixels copied = Stage::Shown(image.hwnd());
    DestroyWindow(image.hwnd());

    const std::uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    EXPECT_GT(std::count(played.rgb.begin(), played.rgb.end(), faceRgb), 100) << "nothing left undrawn";
    EXPECT_GT(Colours(played), 6u) << "the drawing did not play";
    ASSERT_EQ(copied.rgb.size(), played.rgb.size());
    EXPECT_EQ(Differing(copied, played), 0u) << "of " << copied.rgb.size();
}

// A drawing of many full-size fills, which takes a couple of seconds to play.
Bytes ManyFills(int fills) {
    HDC screen = GetDC(nullptr);
    const RECT frame{0, 0, MulDiv(640, 2540, 96), MulDiv(480, 2540, 96)};
    HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    ReleaseDC(nullptr, screen);
    if (!dc) {
        throw std::runtime_error("fixture: CreateEnhMetaFile failed");
    }
    UniqueBrush red(CreateSolidBrush(RGB(220, 20, 20)));
    UniqueBrush blue(CreateSolidBrush(RGB(20, 20, 220)));
    const RECT all{0, 0, 700, 520};
    for (int i = 0; i < fills; ++i) {
        FillRect(dc, &all, i % 2 ? blue.get() : red.get());
    }
    return EmfBytesOf(dc);
}

// Told to stop while it plays, the load stops between two records and fails; played to its end
// it is the last fill's colour.
TEST(MetafilePixels, ALoadNoLongerWantedStopsBetweenTwoRecords) {
    TempDir dir;
    const std::wstring path = (dir / L"fills.emf").wstring();
    WriteBytes(path, ManyFills(20000));
    std::atomic<bool> cancel{false};
    PictureLoadOptions options;
    options.cancel = &cancel;

    const ULONGLONG start = GetTickCount64();
    auto whole = LoadPicture(path, options);
    const ULONGLONG played = GetTickCount64() - start;
    ASSERT_TRUE(whole) << whole.error().description;
    EXPECT_EQ(DrawPicture(*whole, 64, 48, 0).at(10, 10), 0x1414DCu) << "the last fill is blue";

    std::optional<Expected<Picture>> stopped;
    ULONGLONG stoppedAfter = 0;
    std::thread loading([&] {
        ComApartment apartment(COINIT_MULTITHREADED);
        stopped.emplace(LoadPicture(path, options));
        stoppedAfter = GetTickCount64();
    });
    Sleep(static_cast<DWORD>(played / 4));
    const ULONGLONG told = GetTickCount64();
    cancel = true;
    loading.join();
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(*stopped) << "a load no longer wanted gave a picture";
    std::printf("played whole in %llu ms; stopped %llu ms after being told\n", played, stoppedAfter - told);
    EXPECT_LT(stoppedAfter - told, played / 4) << "played on after it was told (whole: " << played << " ms)";
}

// A raster picture no longer wanted by the time its frame is open is never copied.
TEST(MetafilePixels, ARasterLoadNoLongerWantedFailsOnceItsFrameIsOpen) {
    TempDir dir;
    const std::wstring path = (dir / L"a.bmp").wstring();
    WriteSolidBmp(path, 40, 30, 0x336699);
    std::atomic<bool> cancel{true};
    PictureLoadOptions options;
    options.cancel = &cancel;
    EXPECT_FALSE(LoadPicture(path, options));
    options.scaledTo = SIZE{20, 20};
    EXPECT_FALSE(LoadPicture(path, options));
    cancel = false;
    EXPECT_TRUE(LoadPicture(path, options));
}

} // namespace
} // namespace velmorant
