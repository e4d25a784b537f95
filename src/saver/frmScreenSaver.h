#pragma once
// The saver's full-screen window: black, borderless, above everything, with no task-bar button.
// It carries the picture surface Picture1 and the timer Timer1 whose ticks drive the slideshow,
// and it ends on any key press, on a mouse movement of more than 3 pixels (judged against one
// pointer record for the whole desk) and when another program's window takes the foreground. It
// takes the primary monitor; black covers that it owns take every other monitor. Its ticks go to
// the slideshow player (the walk, and the pictures decoded on a worker thread, one ahead of the
// tick), which it hands the screen as values; the window only shows what the player gives it, so
// input is handled at once whatever decodes.

#include "pictures/decoding/DisplayColour.h"
#include "platform/Failure.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "saver/Centring.h"
#include "saver/CoverSet.h"
#include "saver/MouseMoveRule.h"
#include "saver/PictureBox.h"
#include "saver/SlideshowPlayer.h"
#include "saver/SlideshowWalk.h"
#include "saver/SystemMonitors.h"
#include "settings/SettingsStore.h"

namespace velmorant {

class frmScreenSaver final : public Form, private SlideshowView {
public:
    // monitors: where the monitors are (the system's unless a test lays out its own); decode and
    // readStamp stand in for the picture loader and the stamp read (tests hold them); empty:
    // LoadPicture and StampOfFile. colours: the colours of a monitor (tests give a display profile
    // of their own). openFolder: opens a picture's folder for the watch that spares a tick the
    // stamp read of an unchanged file (tests open none, as a share without notifications gives).
    explicit frmScreenSaver(SettingsStore& store, MonitorSource monitors = SystemMonitors, PictureDecoder decode = {},
                            FileStampReader readStamp = {}, DisplayColourSource colours = &DisplayColour::OfMonitor,
                            FolderOpener openFolder = &OpenFolderOf);
    frmScreenSaver(SettingsStore& store, PictureDecoder decode)
        : frmScreenSaver(store, SystemMonitors, std::move(decode)) {}

    // Loads the window if needed (Form_Load runs inside) and shows it.
    [[nodiscard]] Status Show();

    void CenterPicture();
    void EndSaver();

    // What the window holds, for its tests.
    const Timer& Timer1() const { return timer1_; }
    const PictureBox& Picture1() const { return picture1_; }
    std::int16_t iCounter1() const { return player_.iCounter1(); }
    const std::wstring& sSlotPath(int slot) const { return player_.sSlotPath(slot); }
    const MouseMoveRule& MouseRule() const { return mouse_; }
    const CoverSet& Covers() const { return covers_; }
    // A tick's picture is being loaded; ticks are held until it is up.
    bool LoadInFlight() const { return player_.Loading(); }
    // The picture decoded ahead: its path (null for none) and whether its decode has finished.
    const std::wstring* AheadPath() const { return player_.AheadPath(); }
    bool AheadDone() const { return player_.AheadDone(); }
    std::size_t DecodedHeld() const { return player_.DecodedHeld(); }
    // Nothing left to do ahead (SlideshowPlayer::AheadSettled).
    bool AheadSettled() const { return player_.AheadSettled(); }

    static constexpr UINT_PTR kTimer1 = 1;
    // Starts the next decode ahead once the picture just put up has been painted (timer messages
    // come after the paint).
    static constexpr UINT_PTR kAheadTimer = 2;
    // Posted by the worker when a result is ready.
    static constexpr UINT kPictureReady = WM_APP + 1;
    // Posted to itself when its application lost the activation.
    static constexpr UINT kForegroundLost = WM_APP + 2;
    static constexpr const wchar_t* kClassName = L"Velmorant.ScreenSaver";
    static constexpr const wchar_t* kCaption = L"VELMORANT";

protected:
    LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The report of an unhandled error is about to show: the show stops for good (no tick, no
    // picture, no pointer park, no decode, no end on input) until the process ends after it.
    void StopForReport() override;
    void OnDestroyed() override;
    void OnDpiChanged(const RECT& suggested) override;

private:
    [[nodiscard]] Status Load();
    void Form_Load();
    void Form_KeyDown();
    void Form_MouseMove(float x, float y);
    // A mouse movement over a cover, screen pixels.
    void Cover_MouseMove(float x, float y);
    void Form_ActivateApp(bool active);
    void Form_ForegroundLost();
    void Form_DisplayChange();
    // Where a picture of this size stands centred on the window.
    PicturePosition CentredOnWindow(int width, int height) const;
    // Centres Picture1 on the window without parking the cursor.
    void PlacePicture();
    // The cursor to (0, 0), and the pointer record told so.
    void ParkPointer();
    void Timer1_Timer();
    // The saver window on the primary monitor, a cover on each of the others; the primary
    // monitor's rectangle.
    RECT CoverMonitors(bool fitWindow);
    // The screen the pictures are decoded for.
    SlideshowScreen Screen() const;
    SIZE ClientSize() const;

    Picture ShowPicture(Picture picture) override;
    void ShowPictureAgain() override;
    void HoldTicks() override { timer1_.Hold(); }
    void RestartTicks() override { timer1_.Restart(); }

    SettingsStore& store_;
    Timer timer1_;
    PictureBox picture1_;
    MouseMoveRule mouse_;
    MonitorSource monitors_;
    CoverSet covers_;
    // The colours of the primary monitor, read anew (by the player's worker at the start, by the
    // window after a display change).
    PrimaryColourReader primaryColours_;
    SlideshowPlayer player_;
    // The saver has been the foreground application at least once.
    bool everActive_ = false;
    // The report of an unhandled error is up (StopForReport).
    bool stopped_ = false;
};

} // namespace velmorant
