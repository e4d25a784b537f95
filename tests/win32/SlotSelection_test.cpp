// The slot buttons and Clear through the real setup window, the real file-open dialog (driven
// from a second thread), the real registry, and the saver reading what they wrote.

#include "win32/fixtures/FileDialogDriver.h"
#include "win32/fixtures/ObservedStore.h"
#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"

#include "platform/ErrorReport.h"
#include "pictures/decoding/PictureLoader.h"
#include "saver/frmScreenSaver.h"
#include "settings/RegistrySettingsStore.h"
#include "setup/frmSetup.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <optional>

namespace velmorant::testing {
namespace {

// Colours are written 0xRRGGBB, the form in which captured pixels are compared.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kButtonFace = 0xF5F5F5; // Wine's button face, 245, 245, 245

std::wstring Slot7Key() {
    return L"PictureSeven";
}

// Each test starts with a fresh folder, no stored settings and the window still closed. It can
// therefore plant registry values first and then call Open, which makes the window read them.
// Saves made through the window are recorded in store_, while values planted directly in the
// registry are not.
class SlotSelection : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteProgramSettings();
        red_ = (dir_ / L"red.bmp").wstring();
        blue_ = (dir_ / L"blue.bmp").wstring();
        notAPicture_ = (dir_ / L"notes.bmp").wstring();
        WriteSolidBmp(red_, 30, 20, kRed);
        // Taller than wide, unlike the red one, so filling the preview with it takes a change of
        // shape as well as of size.
        WriteSolidBmp(blue_, 300, 500, kBlue);
        WriteTextFile(notAPicture_, "these are notes, not a bitmap");
    }
    void TearDown() override {
        // The window goes first and its waiting messages are handled before the settings are
        // deleted.
        form_.Unload();
        PumpMessages(20);
        DeleteProgramSettings();
    }

    void Open() {
        // The window is shown at 120 dots per inch, the density the expected preview size is
        // worked out from. A failed ASSERT here ends this helper, not the test that called it.
        ASSERT_TRUE(form_.Show(120));
        PumpMessages(100);
    }

    // Clicks a slot button while the driver handles the dialog it opens; returns what it saw.
    DialogSeen Click(int slot, std::function<void(HWND, DialogSeen&)> act) {
        // The driver must be in place before the click: SendMessageW does not return until the
        // click's handler has finished, and that handler waits in the modal dialog. Only another
        // thread can work the dialog meanwhile.
        FileDialogDriver driver(std::move(act));
        SendMessageW(form_.Control(Slot(slot).button), BM_CLICK, 0, 0);
        DialogSeen seen = driver.Finish();
        // The preview decodes off the window's thread and shows when ready.
        EXPECT_TRUE(PumpUntil([&] { return !form_.PreviewLoading(); }, 10000));
        EXPECT_TRUE(seen.found) << "no file dialog for slot " << slot;
        EXPECT_FALSE(seen.stillOpenAfterAction);
        return seen;
    }

    // The call returns once the handler has run, so a test may look at the store straight
    // afterwards.
    void ClickClear() { SendMessageW(form_.Control(L"cmdClear"), BM_CLICK, 0, 0); }

    // The preview's client area as the screen shows it.
    Pixels Preview() {
        // Pending paint messages have to be handled first, since the pixels are read from the
        // screen and not from the window's own data.
        PumpMessages(50);
        HWND image = form_.Image1().hwnd();
        RECT client{};
        GetClientRect(image, &client);
        // With no target window the points become screen coordinates, and the count of 2 passes
        // the RECT as its two corner points.
        MapWindowPoints(image, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return CaptureScreen(client);
    }
    static int Count(const Pixels& p, std::uint32_t rgb) {
        return static_cast<int>(std::count(p.rgb.begin(), p.rgb.end(), rgb));
    }
    // The preview once it shows what the condition wants, or as it is after 5 s.
    Pixels PreviewOnce(const std::function<bool(const Pixels&)>& wanted) {
        Pixels p;
        // Each poll overwrites p, so after a time-out the caller still gets the last capture and
        // its own checks report what was really there. The result of the wait itself is not
        // needed.
        PumpUntil(
            [&] {
                p = Preview();
                return wanted(p);
            },
            5000);
        return p;
    }
    void ExpectPreviewAll(std::uint32_t rgb) {
        const Pixels p =
            PreviewOnce([&](const Pixels& shown) { return Count(shown, rgb) == shown.width * shown.height; });
        // Without this an empty capture would pass, as 0 matching pixels of 0.
        ASSERT_GT(p.width, 100);
        EXPECT_EQ(Count(p, rgb), p.width * p.height) << "the preview is not filled with " << std::hex << rgb;
    }

    // Takes the weight from the font the button really uses and compares it with the form's own
    // record on the way, so every caption check also proves that the two agree.
    bool CaptionBold(int slot) {
        HWND button = form_.Control(Slot(slot).button);
        LOGFONTW lf{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)), sizeof(lf), &lf);
        EXPECT_EQ(lf.lfWeight >= FW_BOLD, form_.SlotBold(slot)) << "font and bold state disagree, slot " << slot;
        return lf.lfWeight >= FW_BOLD;
    }
    // The slots come out in the order of kPictureSlots, so expected lists must be written in that
    // order too.
    std::vector<int> BoldSlots() {
        std::vector<int> out;
        for (const PictureSlot& s : kPictureSlots) {
            if (CaptionBold(s.number)) {
                out.push_back(s.number);
            }
        }
        return out;
    }
    // Reads the registry directly and not through store_, so a save that was recorded but never
    // arrived is noticed.
    static RegistryValue Stored(int slot) { return ReadRegistryValue(L"PicturePath", std::wstring(Slot(slot).key)); }
    static std::vector<int> StoredSlots() {
        std::vector<int> out;
        for (const PictureSlot& s : kPictureSlots) {
            if (Stored(s.number).exists) {
                out.push_back(s.number);
            }
        }
        return out;
    }

    // form_ is built on store_, so store_ must be declared before it. Destruction runs the other
    // way round: the form goes before its store, and the folder with the pictures goes last.
    TempDir dir_;
    std::wstring red_, blue_, notAPicture_;
    ObservedStore store_;
    frmSetup form_{store_};
};

TEST_F(SlotSelection, Button7OnAnEmptyStoreChoosesABitmapShowsItMarksItAndStoresItInTheSameClick) {
    Open();
    // Shows that the blue found after the click was not there before it.
    const Pixels before = Preview();
    EXPECT_EQ(Count(before, kBlue), 0);

    const DialogSeen seen = Click(7, ChooseFile(blue_));

    EXPECT_EQ(seen.owner, form_.hwnd()) << "modal to the setup window";
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_EQ(seen.fileName, L"");
    EXPECT_EQ(seen.filters, std::vector<std::wstring>{L"Images (*.bmp; *.gif; *.ico; *.jpg; *.wmf)"});
    // Written by the click itself, before OK or Cancel.
    const RegistryValue v = Stored(7);
    EXPECT_TRUE(v.exists);
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(v.text, blue_);
    // The whole record is compared, so the click must have saved exactly once and for this slot
    // alone.
    EXPECT_EQ(store_.saves, std::vector<std::wstring>{L"PictureSeven=" + blue_});
    EXPECT_EQ(StoredSlots(), std::vector<int>{7});
    EXPECT_EQ(BoldSlots(), std::vector<int>{7});
    EXPECT_EQ(form_.sChosenPath(7), blue_);
    // The 300 x 500 picture stretched over the whole square, inside the border, scaled once to
    // exactly the preview's client size at the window's density.
    ExpectPreviewAll(kBlue);
    RECT client{};
    GetClientRect(form_.Image1().hwnd(), &client);
    // There are 1440 twips to the inch: 2052 * 120 / 1440 = 171 pixels, less one for the border on
    // each side, leaves 169.
    EXPECT_EQ(client.right, MulDiv(2052, 120, 1440) - 2);
    // The file is 300 pixels wide but the picture held here has the client's 169, which proves
    // that the form keeps the scaled pixels and not the full ones.
    EXPECT_EQ(form_.Image1().CurrentPicture().NaturalWidth(), client.right);
    EXPECT_EQ(form_.Image1().CurrentPicture().NaturalHeight(), client.bottom);
    HWND image = form_.Image1().hwnd();
    RECT outer{};
    GetWindowRect(image, &outer);
    // A strip one pixel high along the window's outer top edge, where the stretched picture must
    // not reach.
    const Pixels border = CaptureScreen(RECT{outer.left, outer.top, outer.right, outer.top + 1});
    EXPECT_EQ(Count(border, kBlue), 0) << "the border stays";
}

TEST_F(SlotSelection, ASlotThatHoldsAPathOpensTheDialogOnThatPath) {
    // Planted before Open, because the window takes the stored paths when it loads.
    WriteRegistryString(L"PicturePath", Slot7Key(), red_);
    Open();
    EXPECT_EQ(BoldSlots(), std::vector<int>{7});
    // Confirming the name as it stands hands back the full stored path.
    const DialogSeen seen = Click(7, [](HWND d, DialogSeen&) { PressDialogButton(d, IDOK); });
    // The dialog's name field shows the bare file name, while the slot keeps the whole path, so
    // confirming must join the folder on again.
    EXPECT_EQ(seen.fileName, L"red.bmp");
    EXPECT_EQ(Stored(7).text, red_);
    ExpectPreviewAll(kRed);
}

// The two ways out of the dialog without a file, its Cancel button and closing its window, which
// must have the same effect.
struct CancelCase {
    const char* name;
    bool close;
};

class SlotSelectionCancel : public SlotSelection, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(SlotSelectionCancel, LeavesPreviewCaptionsAndStoreUnchanged) {
    WriteRegistryString(L"PicturePath", Slot7Key(), red_);
    Open();
    // Slot 2 turns the preview blue, so a cancel that loaded slot 7's red file by mistake would
    // show. Its save is then removed from the record, and an empty record at the end means that
    // the cancel wrote nothing.
    Click(2, ChooseFile(blue_));
    store_.saves.clear();
    const auto cancel = GetParam().close ? CloseDialog() : PressCancel();

    const DialogSeen seen = Click(7, cancel);
    EXPECT_EQ(seen.fileName, L"red.bmp");
    ExpectPreviewAll(kBlue);
    EXPECT_EQ(BoldSlots(), (std::vector<int>{2, 7}));
    EXPECT_TRUE(store_.saves.empty());
    EXPECT_EQ(Stored(7).text, red_);
    EXPECT_EQ(Stored(2).text, blue_);
    // The chosen path is what was picked in the open window and the stored one is what it read on
    // loading. Slot 7 was planted and then cancelled, so it has only the second.
    EXPECT_EQ(form_.sChosenPath(7), L"");
    EXPECT_EQ(form_.sStoredPath(7), red_);

    // An empty slot cancelled stays empty and normal.
    Click(12, cancel);
    EXPECT_FALSE(Stored(12).exists);
    EXPECT_FALSE(CaptionBold(12));
}

// The case's name becomes part of the test's name, where GoogleTest does not accept spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(SlotSelection, SlotSelectionCancel,
                         ::testing::Values(CancelCase{"CancelButton", false}, CancelCase{"Closed", true}),
                         [](const ::testing::TestParamInfo<CancelCase>& p) { return std::string(p.param.name); });

// Marking and storing follow from the choice itself and not from a successful decode, so only the
// preview depends on whether the file can be read.
TEST_F(SlotSelection, AFileThatIsNoPictureIsMarkedAndStoredWhileThePreviewKeepsItsPicture) {
    Open();
    Click(1, ChooseFile(red_));
    Click(4, ChooseFile(notAPicture_));
    EXPECT_TRUE(CaptionBold(4));
    EXPECT_EQ(Stored(4).text, notAPicture_);
    ExpectPreviewAll(kRed);
}

TEST_F(SlotSelection, AFileThatIsNoPictureLeavesAnEmptyPreviewEmpty) {
    Open();
    // Waits until the window is painted in full, since this capture is the reference for the pixel
    // by pixel comparison at the end.
    const Pixels empty =
        PreviewOnce([](const Pixels& shown) { return Count(shown, kButtonFace) == shown.width * shown.height; });
    ASSERT_EQ(Count(empty, kButtonFace), empty.width * empty.height) << "the empty preview is the button face";
    Click(4, ChooseFile(notAPicture_));
    EXPECT_TRUE(CaptionBold(4));
    EXPECT_EQ(Stored(4).text, notAPicture_);
    EXPECT_EQ(Preview().rgb, empty.rgb);
}

struct TypeCase {
    const char* name;
    const wchar_t* file;
    // A function and not the bytes, so that the encoding runs inside the test and not while the
    // cases are listed.
    std::function<Bytes()> make;
    int tolerance; // per channel: JPEG is lossy
};

class SlotSelectionTypes : public SlotSelection, public ::testing::WithParamInterface<TypeCase> {};

// Every type the filter offers fills the preview.
TEST_P(SlotSelectionTypes, FillsThePreview) {
    const auto file = dir_ / GetParam().file;
    WriteBytes(file, GetParam().make());
    Open();
    Click(6, ChooseFile(file.wstring()));
    EXPECT_EQ(Stored(6).text, file.wstring());
    const int tolerance = GetParam().tolerance;
    // With a tolerance of 24, red and green may reach 24 and blue may fall to 231. With 0 only
    // pure blue counts.
    const auto isBlue = [tolerance](std::uint32_t v) {
        const int r = static_cast<int>((v >> 16) & 0xFF), g = static_cast<int>((v >> 8) & 0xFF),
                  b = static_cast<int>(v & 0xFF);
        return r <= tolerance && g <= tolerance && b >= 255 - tolerance;
    };
    // Leaves out two rows and two columns: for a preview of 169 by 169 pixels, 167 * 167 = 27889
    // of 28561 must be blue. The same bound is checked again below, because this wait may end by
    // time-out.
    const Pixels p = PreviewOnce([&](const Pixels& shown) {
        return std::count_if(shown.rgb.begin(), shown.rgb.end(), isBlue) >=
               static_cast<long>(shown.width - 2) * (shown.height - 2);
    });
    const auto filled = std::count_if(p.rgb.begin(), p.rgb.end(), isBlue);
    // A metafile's rectangle may stop a pixel or two short of the right and bottom edges.
    EXPECT_GE(filled, static_cast<long>(p.width - 2) * (p.height - 2)) << "of " << p.width * p.height;
    // The corner and the centre lie outside the allowance at the right and bottom edges, so they
    // must be blue for every type.
    EXPECT_TRUE(isBlue(p.at(0, 0)));
    EXPECT_TRUE(isBlue(p.at(p.width / 2, p.height / 2)));
}

INSTANTIATE_TEST_SUITE_P(
    SlotSelection, SlotSelectionTypes,
    ::testing::Values(
        TypeCase{"Bmp", L"p.bmp", [] { return EncodeWithWic(GUID_ContainerFormatBmp, 50, 30, Solid(kBlue)); }, 0},
        TypeCase{"Gif", L"p.gif", [] { return EncodeWithWic(GUID_ContainerFormatGif, 50, 30, Solid(kBlue)); }, 0},
        TypeCase{"Ico", L"p.ico",
                 [] {
                     return IconFile({IconImage{32, 32, Solid(kBlue)}});
                 },
                 0},
        TypeCase{"Jpg", L"p.jpg", [] { return EncodeWithWic(GUID_ContainerFormatJpeg, 50, 30, Solid(kBlue)); }, 24},
        TypeCase{"Wmf", L"p.wmf", [] { return PlaceableWmf(500, 300, 1440, kBlue); }, 0}),
    [](const ::testing::TestParamInfo<TypeCase>& p) { return std::string(p.param.name); });

// A metafile that fills only its middle third, one inch square.
Bytes MiddleOnlyEmf(std::uint32_t rgb) {
    HDC screen = GetDC(nullptr);
    const RECT frame{0, 0, 2540, 2540};
    HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    const int w = MulDiv(2540, GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, HORZSIZE) * 100);
    const int h = MulDiv(2540, GetDeviceCaps(screen, VERTRES), GetDeviceCaps(screen, VERTSIZE) * 100);
    ReleaseDC(nullptr, screen);
    UniqueBrush brush(CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)));
    const RECT middle{w / 3, h / 3, (2 * w) / 3, (2 * h) / 3};
    FillRect(dc, &middle, brush.get());
    return EmfBytesOf(dc);
}

// What a metafile leaves undrawn shows what the preview shows behind a picture, the button face,
// as when the metafile was played over it at every paint.
TEST_F(SlotSelection, WhatAMetafileLeavesUndrawnShowsTheButtonFace) {
    const auto file = dir_ / L"middle.emf";
    WriteBytes(file, MiddleOnlyEmf(kBlue));
    Open();
    Click(4, ChooseFile(file.wstring()));
    const Pixels p =
        PreviewOnce([](const Pixels& shown) { return shown.at(shown.width / 2, shown.height / 2) == kBlue; });
    ASSERT_EQ(p.at(p.width / 2, p.height / 2), kBlue);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    EXPECT_EQ(p.at(2, 2), faceRgb);
    EXPECT_EQ(p.at(p.width - 3, p.height - 3), faceRgb);
    EXPECT_GT(Count(p, faceRgb), p.width * p.height / 2);
}

TEST_F(SlotSelection, Slot3ThenSlot9LeavesNinesPictureAndCancellingThreeKeepsIt) {
    Open();
    Click(3, ChooseFile(red_));
    ExpectPreviewAll(kRed);
    Click(9, ChooseFile(blue_));
    ExpectPreviewAll(kBlue);
    // The dialog offers slot 3's own file, although the preview shows slot 9's.
    const DialogSeen seen = Click(3, PressCancel());
    EXPECT_EQ(seen.fileName, L"red.bmp");
    ExpectPreviewAll(kBlue);
    EXPECT_EQ(BoldSlots(), (std::vector<int>{3, 9}));
}

TEST_F(SlotSelection, TheSameButtonTwiceStoresTheSecondFile) {
    Open();
    Click(5, ChooseFile(red_));
    // The store was empty when the window opened, so the name offered now can only come from the
    // first click.
    const DialogSeen seen = Click(5, ChooseFile(blue_));
    EXPECT_EQ(seen.fileName, L"red.bmp");
    EXPECT_EQ(Stored(5).text, blue_);
    ExpectPreviewAll(kBlue);
}

TEST_F(SlotSelection, ClearWritesTwentyEmptyValuesInOrderMakesCaptionsNormalAndKeepsThePreview) {
    WriteRegistryString(L"PicturePath", L"PictureTwo", red_);
    WriteRegistryString(L"PicturePath", L"PictureSeventeen", red_);
    Open();
    // Slot 9 is chosen in the window while 2 and 17 were stored before it opened, so Clear has to
    // deal with both kinds.
    Click(9, ChooseFile(blue_));
    EXPECT_EQ(BoldSlots(), (std::vector<int>{2, 9, 17}));
    store_.saves.clear();

    ClickClear();

    std::vector<std::wstring> expected;
    for (const PictureSlot& s : kPictureSlots) {
        expected.push_back(std::wstring(s.key) + L"=");
    }
    // Compares the saves as one list, so a missing, doubled or misplaced slot fails the test.
    EXPECT_EQ(store_.saves, expected);
    for (const PictureSlot& s : kPictureSlots) {
        const RegistryValue v = Stored(s.number);
        // A cleared slot keeps its key with an empty text and is not deleted.
        EXPECT_TRUE(v.exists) << s.number;
        EXPECT_EQ(v.text, L"") << s.number;
        EXPECT_EQ(form_.sChosenPath(s.number), L"");
    }
    EXPECT_TRUE(BoldSlots().empty());
    ExpectPreviewAll(kBlue);
    // Every slot is empty now: its dialog opens with an empty name.
    const DialogSeen seen = Click(2, PressCancel());
    EXPECT_EQ(seen.fileName, L"");
}

TEST_F(SlotSelection, AFailingWriteEndsClearAsAnUnhandledErrorAndEarlierSlotsStayCleared) {
    for (const PictureSlot& s : kPictureSlots) {
        WriteRegistryString(L"PicturePath", std::wstring(s.key), red_);
    }
    Open();
    // Must exist before the click, as it collects the failure the window reports while Clear runs.
    RecordedErrors errors;
    store_.failSave = [](std::wstring_view, std::wstring_view key) -> std::optional<Failure> {
        // The save for slot 5 fails and nullopt lets the others through. Clear works in slot
        // order, so slots 1 to 4 end up empty and normal, while 5 to 20 keep the red path and stay
        // bold.
        if (key == L"PictureFive") {
            return Failure::Of(ErrorNumber::SettingsFailure);
        }
        return std::nullopt;
    };
    ClickClear();
    ASSERT_EQ(errors.failures().size(), 1u);
    EXPECT_EQ(errors.failures()[0].number, 5);
    for (const PictureSlot& s : kPictureSlots) {
        EXPECT_EQ(Stored(s.number).text, s.number < 5 ? L"" : red_) << s.number;
        EXPECT_EQ(CaptionBold(s.number), s.number >= 5) << s.number;
    }
}

TEST_F(SlotSelection, AChoiceStaysAfterCancelOfTheWindowAndTheNextOpeningShowsItBold) {
    Open();
    Click(7, ChooseFile(blue_));
    SendMessageW(form_.Control(L"cmdCancel"), BM_CLICK, 0, 0);
    PumpMessages(50);
    EXPECT_FALSE(form_.IsLoaded());
    EXPECT_EQ(Stored(7).text, blue_);
    // The click has already stored the path, but cancelling the window writes no speed.
    EXPECT_FALSE(ReadRegistryValue(L"ImageSpeed", L"Speed").exists);

    // The same form object is loaded again, so the bold caption and the path below must come from
    // the registry.
    Open();
    EXPECT_EQ(BoldSlots(), std::vector<int>{7});
    EXPECT_EQ(form_.sStoredPath(7), blue_);
}

TEST_F(SlotSelection, ClearThenCancelOfTheWindowLeavesAllSlotsEmpty) {
    WriteRegistryString(L"PicturePath", L"PictureThree", red_);
    Open();
    ClickClear();
    SendMessageW(form_.Control(L"cmdCancel"), BM_CLICK, 0, 0);
    PumpMessages(50);
    Open();
    EXPECT_TRUE(BoldSlots().empty());
    EXPECT_EQ(Stored(3).text, L"");
}

// The saver's first tick after the setup window chose a file for slot 1: the picture it puts up,
// read from the screen once it shows that colour all over (or as it is after 5 s).
Pixels SaverShows(const std::wstring& expectedPath, int width, int height, std::uint32_t rgb) {
    // On the settings the setup window stored, at their speed. The saver ends on a mouse jump: the
    // session parks the pointer where the saver parks it, wherever the setup window's dialog left it.
    SaverSession session({.freshSettings = false, .speed = nullptr});
    session.Begin();
    frmScreenSaver& saver = session.Saver();
    EXPECT_TRUE(session.Show());
    session.SendTick();
    // First waits for the picture's window to take the picture's own size. Its colours are only
    // looked at after that, since the capture below covers that window's rectangle.
    if (!PumpUntil([&] { return saver.Picture1().Width() == width && saver.Picture1().Height() == height; }, 5000)) {
        // Say why: what the loader makes of the same file now.
        const auto again = LoadPicture(expectedPath);
        ADD_FAILURE() << "the saver showed no picture (it is " << (saver.IsLoaded() ? "still up" : "gone")
                      << "); loading the file again now "
                      << (again ? "works" : "fails with error " + std::to_string(again.error().number));
    }
    EXPECT_EQ(saver.sSlotPath(1), expectedPath);
    EXPECT_EQ(saver.Picture1().Width(), width);
    EXPECT_EQ(saver.Picture1().Height(), height);
    Pixels shown;
    // Each poll captures the window again until all width * height pixels have the colour, and the
    // caller counts them once more in the last capture.
    PumpUntil(
        [&] {
            RECT r{};
            GetWindowRect(saver.Picture1().hwnd(), &r);
            shown = CaptureScreen(r);
            return std::count(shown.rgb.begin(), shown.rgb.end(), rgb) == static_cast<long>(width) * height;
        },
        5000);
    saver.Unload();
    PumpMessages(50);
    return shown;
}

struct ScriptCase {
    const char* name;
    std::wstring folder;
    std::wstring file;
};

class SlotSelectionPaths : public SlotSelection, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(SlotSelectionPaths, RoundTripThroughDialogRegistryAndSaver) {
    const std::wstring folder = dir_.path().wstring() + L"\\" + GetParam().folder;
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + GetParam().file;
    WriteSolidBmp(path, 40, 30, kBlue);
    Open();
    Click(1, ChooseFile(path));
    EXPECT_EQ(Stored(1).text, path);
    ExpectPreviewAll(kBlue);
    // The setup window is closed before the saver starts, so the path reaches the saver through
    // the registry.
    form_.Unload();
    PumpMessages(50);

    const Pixels shown = SaverShows(path, 40, 30, kBlue);
    // All 1200 pixels must be blue, which shows that the saver opened this very file.
    EXPECT_EQ(Count(shown, kBlue), 40 * 30);

    // Back in the setup window the slot is marked and its dialog opens on the file.
    Open();
    EXPECT_TRUE(CaptionBold(1));
    const DialogSeen seen = Click(1, PressCancel());
    EXPECT_EQ(seen.fileName, GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(SlotSelection, SlotSelectionPaths,
                         ::testing::Values(ScriptCase{"GreekAndChinese",
                                                      L"\u0395\u03b9\u03ba\u03cc\u03bd\u03b5\u03c2 \u56fe\u7247",
                                                      L"\u03b8\u03ac\u03bb\u03b1\u03c3\u03c3\u03b1 \u5199\u771f.bmp"},
                                           ScriptCase{"Cyrillic", L"\u041a\u0430\u0440\u0442\u0438\u043d\u043a\u0438",
                                                      L"\u043c\u043e\u0440\u0435.bmp"}),
                         [](const ::testing::TestParamInfo<ScriptCase>& p) { return std::string(p.param.name); });

// Wine 8's dialog cannot take a name longer than MAX_PATH (see FileDialog_test), so a long path
// reaches the store here as it would from a dialog that can; from there it must survive the
// setup window's button and the saver.
TEST_F(SlotSelection, APathLongerThanMaxPathSurvivesTheButtonAndReachesTheSaver) {
    std::wstring folder = dir_.path().wstring();
    // Six folders of 45 characters, each with its backslash, add 6 * 46 = 276 characters, which is
    // beyond the 260 of MAX_PATH however short the temporary folder's path is. Each single name
    // stays well within the file system's limit.
    for (int i = 0; i < 6; ++i) {
        folder += L"\\" + std::wstring(45, static_cast<wchar_t>(L'k' + i));
        CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
    }
    const std::wstring path = folder + L"\\long picture.bmp";
    ASSERT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
    // The file is created with the prefix that lifts the length limit, but the path is stored
    // without it, so the saver has to open the plain long form.
    WriteSolidBmp(L"\\\\?\\" + path, 40, 30, kRed);
    WriteRegistryString(L"PicturePath", L"PictureOne", path);

    Open();
    EXPECT_TRUE(CaptionBold(1));
    // Opens and cancels the dialog on a name it cannot hold in full, after which the stored path
    // must be neither cut nor emptied.
    Click(1, PressCancel());
    EXPECT_EQ(Stored(1).text, path);
    EXPECT_EQ(form_.sStoredPath(1), path);
    form_.Unload();
    PumpMessages(50);

    const Pixels shown = SaverShows(path, 40, 30, kRed);
    EXPECT_EQ(Count(shown, kRed), 40 * 30);
}

} // namespace
} // namespace velmorant::testing
