// The dialog font as the system draws it: "MS Shell Dlg" and the slot buttons' font resolve to
// Tahoma, as on Windows, and the bold caption of a filled slot carries visibly more ink than a
// normal one, at every scale from 100 % to 250 %.

#include "win32/fixtures/frmSetupFixture.h"

#include "platform/Handles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmorant::testing {
namespace {

// The face a font resolves to on a screen DC: the family of the font file the system picked.
std::wstring ResolvedFamily(HFONT font) {
    WindowDc dc(nullptr);
    SelectedObject selected(dc.get(), font);
    const UINT size = GetOutlineTextMetricsW(dc.get(), 0, nullptr);
    if (size == 0) {
        return L"(not an outline font)";
    }
    std::vector<BYTE> buffer(size);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (GetOutlineTextMetricsW(dc.get(), size, otm) == 0) {
        return L"(no metrics)";
    }
    return reinterpret_cast<const wchar_t*>(buffer.data() + reinterpret_cast<std::uintptr_t>(otm->otmpFamilyName));
}

std::wstring TextFace(HFONT font) {
    WindowDc dc(nullptr);
    SelectedObject selected(dc.get(), font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, face);
    return face;
}

TEST(DialogFont, MsShellDlgResolvesToTahoma) {
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lstrcpynW(lf.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
    UniqueFont font(CreateFontIndirectW(&lf));
    ASSERT_NE(font.get(), nullptr);
    EXPECT_EQ(Narrow(ResolvedFamily(font.get())), "Tahoma");
    lstrcpynW(lf.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE);
    UniqueFont font2(CreateFontIndirectW(&lf));
    EXPECT_EQ(Narrow(ResolvedFamily(font2.get())), "Tahoma");
}

class SetupFontAtDpi : public SetupWindowTest, public ::testing::WithParamInterface<int> {
protected:
    // The ink of a button's caption: how much darker than its face each pixel inside its edges is,
    // summed, in whole black pixels.
    double CaptionInk(HWND button) {
        RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpMessages(50);
        RECT r{};
        GetWindowRect(button, &r);
        const int edge = (3 * GetParam() + 48) / 96;
        InflateRect(&r, -edge, -edge);
        const Pixels p = CaptureScreen(r);
        auto lightness = [](std::uint32_t c) {
            return (((c >> 16) & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + (c & 0xFF) * 11) / 100.0;
        };
        const double face = lightness(p.at(0, 0));
        double ink = 0;
        for (const std::uint32_t c : p.rgb) {
            ink += std::max(0.0, face - lightness(c)) / 255.0;
        }
        return ink;
    }
};

TEST_P(SetupFontAtDpi, SlotButtonsDrawInTahoma) {
    const int dpi = GetParam();
    OpenOnScreen(dpi);
    for (const wchar_t* name : {L"Command1", L"Command12", L"Command20"}) {
        SCOPED_TRACE(Narrow(name));
        const auto font = reinterpret_cast<HFONT>(SendMessageW(Ctl(name), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(Narrow(TextFace(font)), "Tahoma");
        EXPECT_EQ(Narrow(ResolvedFamily(font)), "Tahoma");
    }
}

TEST_P(SetupFontAtDpi, BoldCaptionOfAFilledSlotHasVisiblyMoreInk) {
    const int dpi = GetParam();
    OpenOnScreen(dpi);
    for (const int slot : {8, 12, 20}) {
        SCOPED_TRACE(slot);
        HWND button = Ctl(L"Command" + std::to_wstring(slot));
        const double normal = CaptionInk(button);
        ASSERT_TRUE(form_.SetSlotBold(slot, true));
        const double bold = CaptionInk(button);
        ASSERT_TRUE(form_.SetSlotBold(slot, false));
        const double normalAgain = CaptionInk(button);
        // A caption is there at all: a digit has at least a few pixels' worth of ink per 96 dpi.
        EXPECT_GT(normal, 3.0 * dpi / 96);
        // Tahoma drawn bold has 1.10 to 1.28 times the ink of the normal caption at 100 % and 125 %,
        // 1.53 to 1.65 from 150 % on; Liberation Sans, which Wine falls to without its own fonts, 1.01
        // to 1.05 at 100 %.
        EXPECT_GT(bold, normal * 1.07) << "normal " << normal << ", bold " << bold;
        EXPECT_NEAR(normalAgain, normal, normal * 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, SetupFontAtDpi, ::testing::Values(96, 120, 144, 192, 240));

} // namespace
} // namespace velmorant::testing
