// The setup after a display change: the next preview is converted for the colours read then, not
// for the ones read before. The display goes from Adobe RGB to sRGB between two previews of one
// saturated green, which the two hold far apart.

#include "win32/fixtures/FileDialogDriver.h"
#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/colour/ColourTransform.h"
#include "pictures/decoding/DisplayColour.h"
#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"
#include "setup/frmSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include "core/fixtures/IccWriter.h"

namespace velmorant::testing {
namespace {

constexpr std::uint32_t kStored = 0x28C83C;

// The colour at the preview's centre, as the screen shows it.
std::uint32_t PreviewCentre(frmSetup& form) {
    HWND image = form.Image1().hwnd();
    RECT r{};
    GetClientRect(image, &r);
    MapWindowPoints(image, nullptr, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(image, nullptr, nullptr, RDW_UPDATENOW);
    return CaptureScreen(r).at((r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

void Preview(frmSetup& form, int slot, const std::wstring& path) {
    FileDialogDriver driver(ChooseFile(path));
    SendMessageW(form.Control(Slot(slot).button), BM_CLICK, 0, 0);
    EXPECT_TRUE(driver.Finish().found);
    ASSERT_TRUE(PumpUntil([&] { return !form.PreviewLoading(); }, 10000));
}

TEST(SetupDisplayChangeColour, ThePreviewAfterADisplayChangeIsConvertedForTheColoursReadThen) {
    DeleteProgramSettings();
    TempDir dir;
    const auto path = (dir / L"green.bmp").wstring();
    WriteSolidBmp(path, 40, 30, kStored);
    const auto profile = (dir / L"display.icc").wstring();
    WriteBytes(profile, icc::AdobeRgbProfile(2));
    const DisplayColour adobe = DisplayColour::OfProfileFile(profile);
    ASSERT_FALSE(adobe.IsSrgb());
    std::atomic<bool> adobeNow{true};
    std::atomic<int> reads{0};
    RegistrySettingsStore store;
    frmSetup form(store, {}, [&](HMONITOR) {
        ++reads;
        return adobeNow ? adobe : DisplayColour();
    });
    ASSERT_TRUE(form.Show(96));
    PumpMessages(100);

    Preview(form, 3, path);
    const std::uint32_t onAdobe = ColourTransform(SrgbSpace(), adobe.Target()).Convert(kStored);
    ASSERT_GT(ColourDistance(onAdobe, kStored), 20) << "the two displays would show the green alike";
    EXPECT_LE(ColourDistance(PreviewCentre(form), onAdobe), 1) << std::hex << PreviewCentre(form);

    adobeNow = false;
    SendMessageW(form.hwnd(), WM_DISPLAYCHANGE, 32,
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    Preview(form, 4, path);
    EXPECT_EQ(reads, 2);
    EXPECT_LE(ColourDistance(PreviewCentre(form), kStored), 1)
        << "converted for the old display: " << std::hex << PreviewCentre(form);
    form.Unload();
    PumpMessages(20);
    DeleteProgramSettings();
}

} // namespace
} // namespace velmorant::testing
