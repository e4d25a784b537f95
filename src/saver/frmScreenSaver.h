#pragma once
// The saver's full-screen window: black, borderless, above everything, with no task-bar button.
// It carries the picture surface Picture1 and the timer Timer1 whose ticks drive the slideshow,
// and it ends on any key press or on a mouse movement of more than 3 pixels. It takes the primary
// monitor; black covers that it owns take every other monitor.

#include "platform/Failure.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "saver/CoverSet.h"
#include "saver/MouseMoveRule.h"
#include "saver/SlideshowWalk.h"
#include "saver/SystemMonitors.h"
#include "settings/SettingsStore.h"

namespace velmorant {

class frmScreenSaver final : public Window, private SlideshowHost {
public:
    // monitors: where the monitors are (the system's unless a test lays out its own).
    explicit frmScreenSaver(SettingsStore& store, MonitorSource monitors = SystemMonitors);
    // The process-wide default instance, on the per-user registry store.
    static frmScreenSaver& Instance();

    // Loads the window if needed (Form_Load runs inside) and shows it.
    [[nodiscard]] Status Show();
    void Unload();

    void CenterPicture();
    void EndSaver();

    // What the window holds, for its tests.
    const Timer& Timer1() const { return timer1_; }
    const PictureBox& Picture1() const { return picture1_; }
    std::int16_t iCounter1() const { return slideshow_.iCounter1; }
    const std::wstring& sSlotPath(int slot) const { return slideshow_.sSlotPath.at(static_cast<std::size_t>(slot)); }
    const MouseMoveRule& MouseRule() const { return mouse_; }
    const CoverSet& Covers() const { return covers_; }

    static constexpr UINT_PTR kTimer1 = 1;
    static constexpr const wchar_t* kClassName = L"Velmorant.ScreenSaver";
    static constexpr const wchar_t* kCaption = L"VELMORANT";

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroyed() override;

private:
    [[nodiscard]] Status Load();
    void Form_Load();
    void Form_KeyDown(WORD keyCode, WORD shift);
    void Form_MouseMove(WORD button, WORD shift, float x, float y);
    void Timer1_Timer();
    // The saver window on the primary monitor, a cover on each of the others.
    void CoverMonitors(bool fitWindow);

    // Resume-next: an empty path clears Picture1; a failed load keeps what it had.
    void LoadIntoPicture1(const std::wstring& path);

    Expected<std::wstring> ReadSlotPath(const PictureSlot& slot) override;
    void PutPictureUp(const PictureSlot& slot, const std::wstring& path) override;

    SettingsStore& store_;
    Timer timer1_;
    PictureBox picture1_;
    SlideshowState slideshow_;
    MouseMoveRule mouse_;
    MonitorSource monitors_;
    CoverSet covers_;
};

} // namespace velmorant
