#pragma once
// The setup dialog: the speed slider, the twenty slot buttons, the preview, OK, Clear and Cancel
// over a tiled background. Its controls are built in code from the layout table (SetupLayout.h)
// at the window's own pixel density, and laid out again when the density changes. The message
// loop gives it the dialog keys (Tab, Shift+Tab, access keys); no button is the default or the
// cancel button, so Enter presses only the focused button and Esc does nothing.

#include "pictures/decoding/DisplayColour.h"
#include "platform/FileDialog.h"
#include "platform/Failure.h"
#include "platform/Form.h"
#include "platform/Handles.h"
#include "pictures/decoding/PictureWorker.h"
#include "settings/PictureSlot.h"
#include "settings/SettingsStore.h"
#include "setup/FrameControl.h"
#include "setup/ImageControl.h"
#include "setup/SetupControlSet.h"
#include "setup/SetupLayout.h"
#include "setup/SetupPreview.h"
#include "setup/SlotButton.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant {

class frmSetup final : public Form, private ClearHost {
public:
    // `decode` stands in for the picture loader of the preview (tests hold a decode with it);
    // `colours` gives the colours of a monitor (tests give a display profile of their own).
    explicit frmSetup(SettingsStore& store, PictureDecoder decode = {},
                      DisplayColourSource colours = &DisplayColour::OfMonitor);

    // Loads the window if needed (Form_Load runs inside, before it is visible) and shows it with
    // the focus on slot button 1. dpi 0: the display's density; tests pass one to build the
    // layout at another density.
    [[nodiscard]] Status Show(int dpi = 0);
    [[nodiscard]] Status Load(int dpi = 0);

    // The window handle of a control of the layout table by its name ("Command7", "Slider1",
    // "Frame2", "Label3" ...); null for an unknown name or while the window is not loaded.
    HWND Control(std::wstring_view name) const;
    HWND Control(SetupControlId id) const;
    static int ControlId(std::wstring_view name);
    // The preview and the tile carrier.
    ImageControl& Image1() { return controls_.Image1(); }
    const ImageControl& Image2() const { return controls_.Image2(); }

    // The per-slot texts, slot 1 to 20; both start empty at every load.
    const std::wstring& sChosenPath(int slot) const { return sChosenPath_.at(SlotIndex(slot)); }
    void SetChosenPath(int slot, std::wstring path) { sChosenPath_.at(SlotIndex(slot)) = std::move(path); }
    const std::wstring& sStoredPath(int slot) const { return sStoredPath_.at(SlotIndex(slot)); }

    // The bold attribute of a slot button's caption.
    bool SlotBold(int slot) const { return controls_.Bold(static_cast<int>(SlotIndex(slot))); }
    [[nodiscard]] Status SetSlotBold(int slot, bool bold) override;

    std::int32_t SliderPosition() const;
    // Outside 500 to 30500 the slider goes to the nearer end.
    void SetSliderPosition(std::int32_t position);

    // A preview is being decoded; it shows when ready.
    bool PreviewLoading() const { return preview_.Loading(); }

    static constexpr const wchar_t* kClassName = L"Velmorant.Setup";
    // Posted by the preview's worker when a picture is ready.
    static constexpr UINT kPreviewReady = WM_APP + 1;
    static constexpr std::int32_t kSliderMin = SetupControlSet::kSliderMin;
    static constexpr std::int32_t kSliderMax = SetupControlSet::kSliderMax;
    static constexpr std::int32_t kSliderInitial = SetupControlSet::kSliderInitial;

protected:
    LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The first paint takes the tile decoded ahead; every paint draws the background from it.
    void Paint(HDC dc) override {
        preview_.TakeTile();
        Form_Paint(dc);
    }
    // Fonts, controls and the window's size made anew for the new density.
    void OnDpiChanged(const RECT& suggested) override;
    void OnDestroyed() override;

private:
    static std::size_t SlotIndex(int slot);

    void Form_Load();
    void Form_Paint(HDC dc);
    void cmdOK_Click();
    void cmdCancel_Click();
    void Command_Click(int slot);
    void cmdClear_Click();

    // What Clear works on (SlotButton.h), and the slot buttons' steps.
    void ClearChosenPath(const PictureSlot& slot) override;
    Status SaveSlotPath(const PictureSlot& slot, std::wstring_view path) override;
    CommonDialog& CommonDialog1();

    void PlaceWindow(const RECT* suggested);
    void OnCommand(int id, int code, HWND control);
    LRESULT OnColour(HDC dc, HWND control);
    void FocusRemembered();

    SettingsStore& store_;
    SetupControlSet controls_;
    FileDialog commonDialog1_;
    // Indexed by slot number; element 0 is unused.
    std::array<std::wstring, kSlotCount + 1> sChosenPath_;
    std::array<std::wstring, kSlotCount + 1> sStoredPath_;
    HWND lastFocus_ = nullptr;
    SetupPreview preview_;
};

} // namespace velmorant
