// The display's own colours as the target of every picture: the profile Windows names for the
// monitor (under Wine, the X display's, and the default sRGB profile when it publishes none), read
// with the care of any untrusted file; pictures loaded for a display of another space come out in
// its colours, untagged ones counting as sRGB; the saver converts for its primary monitor and reads
// the profile again after a display change, the preview for the monitor the dialog is on.

#include "win32/fixtures/FileDialogDriver.h"
#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "pictures/colour/ColourTransform.h"
#include "pictures/colour/DisplayProfile.h"
#include "pictures/colour/EmbeddedProfile.h"
#include "pictures/decoding/DisplayColour.h"
#include "pictures/decoding/PictureLoader.h"
#include "settings/RegistrySettingsStore.h"
#include "setup/frmSetup.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <atomic>
#include <cwctype>
#include <string>
#include "core/fixtures/IccWriter.h"

namespace velmorant::testing {
namespace {

// A saturated green that sRGB and Adobe RGB hold far apart.
constexpr std::uint32_t kStored = 0x28C83C;

HMONITOR PrimaryMonitor() {
    return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

std::wstring Lower(std::wstring s) {
    for (auto& c : s) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return s;
}

DisplayColour AdobeRgbDisplay(const TempDir& dir) {
    const auto path = (dir / L"display.icc").wstring();
    WriteBytes(path, icc::AdobeRgbProfile(2));
    return DisplayColour::OfProfileFile(path);
}

// What the conversion makes of a colour of `space` on the display.
std::uint32_t OnTheDisplay(const ColourSpace& space, const DisplayColour& display, std::uint32_t rgb) {
    return ColourTransform(space, display.Target()).Convert(rgb);
}

TEST(DisplayColour, AnXDisplayWithoutAProfileIsNamedTheDefaultSrgbProfileAndIsAnSrgbDisplay) {
    const std::wstring path = MonitorProfilePath(PrimaryMonitor());
    ASSERT_FALSE(path.empty()) << "GetICMProfileW named no profile";
    EXPECT_NE(Lower(path).find(L"srgb color space profile.icm"), std::wstring::npos)
        << std::string(path.begin(), path.end());
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the named profile is no file";
    const DisplayColour colours = DisplayColour::OfMonitor(PrimaryMonitor());
    EXPECT_TRUE(colours.IsSrgb());
    EXPECT_TRUE(colours.SameAs(DisplayColour()));
    EXPECT_TRUE(DisplayColour::OfMonitor(nullptr).IsSrgb());
}

// The program's own ReadFile calls, while a patch of its import table counts them.
struct FileReads {
    static inline std::atomic<int> count{0};
    static inline decltype(&ReadFile) real = nullptr;
    static BOOL WINAPI Counted(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
        ++count;
        return real(file, buffer, size, read, overlapped);
    }
};

TEST(DisplayColour, AProfileFileIsReadWithTheCareOfAnyUntrustedFile) {
    TempDir dir;
    const Bytes adobe = icc::AdobeRgbProfile(2);
    Bytes oversized = adobe;
    oversized.resize(kMaxProfileBytes + 1, 0); // a sound profile followed by more than the cap allows
    Bytes cmyk = icc::Profile(2, "CMYK", {{"A2B0", Bytes{'m', 'f', 't', '2', 0, 0, 0, 0, 4, 3, 2, 0}}}, "mntr");
    const struct {
        const char* what;
        Bytes bytes;
        bool srgb;
    } cases[] = {
        {"Adobe RGB", adobe, false},
        {"Adobe RGB at the cap",
         [&] {
             Bytes b = adobe;
             b.resize(kMaxProfileBytes, 0);
             return b;
         }(),
         false},
        {"over the cap", oversized, true},
        {"sRGB version 2", icc::SrgbProfile(2), true},
        {"sRGB version 4", icc::SrgbProfile(4), true},
        {"cut short", Bytes(adobe.begin(), adobe.begin() + 200), true},
        {"grey", icc::GreyProfile(icc::CurvGamma(2.2)), true},
        {"lookup tables", cmyk, true},
        {"empty", Bytes{}, true},
    };
    for (const auto& c : cases) {
        const auto path = (dir / L"profile.icc").wstring();
        WriteBytes(path, c.bytes);
        EXPECT_EQ(DisplayColour::OfProfileFile(path).IsSrgb(), c.srgb) << c.what;
    }
    EXPECT_TRUE(DisplayColour::OfProfileFile((dir / L"missing.icc").wstring()).IsSrgb());
    EXPECT_TRUE(DisplayColour::OfProfileFile(dir.path().wstring()).IsSrgb()) << "a folder";
    EXPECT_TRUE(DisplayColour::OfProfileFile(L"NUL").IsSrgb()) << "a device";

    // A file over the cap is not even read into memory.
    ImportPatch counted("kernel32.dll", "ReadFile", reinterpret_cast<void*>(&FileReads::Counted));
    FileReads::real = reinterpret_cast<decltype(&ReadFile)>(counted.original());
    ASSERT_NE(FileReads::real, nullptr);
    auto& readCalls = FileReads::count;
    const auto big = (dir / L"big.icc").wstring();
    WriteBytes(big, oversized);
    readCalls = 0;
    EXPECT_TRUE(DisplayColour::OfProfileFile(big).IsSrgb());
    EXPECT_EQ(readCalls, 0) << "read before its size was judged";
    WriteBytes(big, adobe);
    readCalls = 0;
    EXPECT_FALSE(DisplayColour::OfProfileFile(big).IsSrgb());
    EXPECT_GT(readCalls, 0) << "the patch sees no read at all";

    const DisplayColour one = AdobeRgbDisplay(dir);
    const DisplayColour two = AdobeRgbDisplay(dir);
    EXPECT_TRUE(one.SameAs(two));
    EXPECT_FALSE(one.SameAs(DisplayColour()));
}

// Every raster picture, tagged or untagged, converted for the display: an untagged one from sRGB,
// a tagged one from its own space (on an Adobe RGB display an Adobe RGB one stays as stored); a
// metafile is drawn by GDI as it is.
TEST(DisplayColour, PicturesLoadedForADisplayComeOutInItsColours) {
    TempDir dir;
    const DisplayColour adobe = AdobeRgbDisplay(dir);
    ASSERT_FALSE(adobe.IsSrgb());
    const auto solid = [](int, int) { return 0xFF000000u | kStored; };
    const struct {
        const char* what;
        const wchar_t* name;
        Bytes bytes;
        std::uint32_t expected;
    } cases[] = {
        {"untagged BMP", L"plain.bmp", EncodeWithWic(GUID_ContainerFormatBmp, 16, 16, solid),
         OnTheDisplay(SrgbSpace(), adobe, kStored)},
        {"untagged PNG", L"plain.png", EncodeWithWic(GUID_ContainerFormatPng, 16, 16, solid),
         OnTheDisplay(SrgbSpace(), adobe, kStored)},
        {"sRGB PNG", L"srgb.png",
         WithIccProfile(EncodeWithWic(GUID_ContainerFormatPng, 16, 16, solid), icc::SrgbProfile(2)),
         OnTheDisplay(SrgbSpace(), adobe, kStored)},
        {"Adobe RGB PNG", L"adobe.png",
         WithIccProfile(EncodeWithWic(GUID_ContainerFormatPng, 16, 16, solid), icc::AdobeRgbProfile(4)), kStored},
    };
    ASSERT_GT(ColourDistance(OnTheDisplay(SrgbSpace(), adobe, kStored), kStored), 20)
        << "the display is not told from sRGB";
    for (const auto& c : cases) {
        const auto path = (dir / c.name).wstring();
        WriteBytes(path, c.bytes);
        PictureLoadOptions options;
        options.display = adobe.Target();
        auto picture = LoadPicture(path, options);
        ASSERT_TRUE(picture.has_value()) << c.what;
        const std::uint32_t shown = DrawPicture(*picture, 16, 16, 0xFF00FF).at(8, 8) & 0xFFFFFF;
        EXPECT_LE(ColourDistance(shown, c.expected), 1)
            << c.what << ": " << std::hex << shown << " against " << c.expected;
        // For an sRGB display the untagged and sRGB ones keep their stored values.
        auto onSrgb = LoadPicture(path);
        ASSERT_TRUE(onSrgb.has_value());
        if (std::string(c.what).find("Adobe") == std::string::npos) {
            EXPECT_EQ(DrawPicture(*onSrgb, 16, 16, 0xFF00FF).at(8, 8) & 0xFFFFFF, kStored) << c.what;
        }
    }
}

// The saver converts for its primary monitor, and reads its profile again after a display change:
// the picture up is then decoded anew in the new colours at once.
class SaverInTheDisplaysColours : public SaverTest {
protected:
    SaverInTheDisplaysColours()
        : SaverTest({.colours = [this](HMONITOR monitor) {
              ++reads_;
              asked_ = monitor;
              return adobe_ ? AdobeRgbDisplay(profiles_) : DisplayColour();
          }}) {}
    std::uint32_t AtTheCentre() {
        RedrawWindow(Saver().hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return CaptureScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)})
            .at(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    }

    TempDir profiles_;
    bool adobe_ = true;
    std::atomic<int> reads_{0};
    HMONITOR asked_ = nullptr;
};

TEST_F(SaverInTheDisplaysColours, ConvertsForThePrimaryMonitorAndReadsItsColoursAgainAfterADisplayChange) {
    const auto path = (dir_ / L"green.bmp").wstring();
    WriteSolidBmp(path, 300, 200, kStored);
    StorePath(1, path);
    ASSERT_TRUE(Show());
    Tick();
    EXPECT_EQ(reads_, 1) << "read once at the start, not per picture";
    EXPECT_EQ(asked_, PrimaryMonitor());
    const std::uint32_t converted = OnTheDisplay(SrgbSpace(), AdobeRgbDisplay(profiles_), kStored);
    EXPECT_LE(ColourDistance(AtTheCentre(), converted), 1) << std::hex << AtTheCentre() << " against " << converted;
    Tick();
    EXPECT_EQ(reads_, 1) << "a second picture reads nothing again";

    // The display becomes an sRGB one: the picture up is decoded anew at once, as stored.
    adobe_ = false;
    SendMessageW(Saver().hwnd(), WM_DISPLAYCHANGE, 32,
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(reads_, 2);
    ASSERT_TRUE(PumpUntilAheadSettled());
    EXPECT_EQ(AtTheCentre(), kStored);
}

TEST(SetupInTheDisplaysColours, ThePreviewIsConvertedForTheMonitorTheDialogIsOn) {
    DeleteProgramSettings();
    TempDir dir;
    const auto path = (dir / L"green.bmp").wstring();
    WriteSolidBmp(path, 40, 30, kStored);
    std::atomic<int> reads{0};
    HMONITOR asked = nullptr;
    RegistrySettingsStore store;
    frmSetup form(store, {}, [&](HMONITOR monitor) {
        ++reads;
        asked = monitor;
        return AdobeRgbDisplay(dir);
    });
    ASSERT_TRUE(form.Show(96));
    PumpMessages(100);
    EXPECT_EQ(reads, 0) << "nothing read before the first preview";
    for (int slot : {3, 4}) {
        FileDialogDriver driver(ChooseFile(path));
        SendMessageW(form.Control(Slot(slot).button), BM_CLICK, 0, 0);
        EXPECT_TRUE(driver.Finish().found);
        ASSERT_TRUE(PumpUntil([&] { return !form.PreviewLoading(); }, 10000));
    }
    EXPECT_EQ(reads, 1) << "read once for the monitor, not per preview";
    EXPECT_EQ(asked, MonitorFromWindow(form.hwnd(), MONITOR_DEFAULTTONEAREST));
    HWND image = form.Image1().hwnd();
    RECT r{};
    GetClientRect(image, &r);
    MapWindowPoints(image, nullptr, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(image, nullptr, nullptr, RDW_UPDATENOW);
    const std::uint32_t shown = CaptureScreen(r).at((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    const std::uint32_t converted = OnTheDisplay(SrgbSpace(), AdobeRgbDisplay(dir), kStored);
    EXPECT_LE(ColourDistance(shown, converted), 1) << std::hex << shown << " against " << converted;

    // After a display change the next preview reads the colours again.
    SendMessageW(form.hwnd(), WM_DISPLAYCHANGE, 32,
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    {
        FileDialogDriver driver(ChooseFile(path));
        SendMessageW(form.Control(Slot(5).button), BM_CLICK, 0, 0);
        EXPECT_TRUE(driver.Finish().found);
        ASSERT_TRUE(PumpUntil([&] { return !form.PreviewLoading(); }, 10000));
    }
    EXPECT_EQ(reads, 2);
    form.Unload();
    PumpMessages(20);
    DeleteProgramSettings();
}

} // namespace
} // namespace velmorant::testing
