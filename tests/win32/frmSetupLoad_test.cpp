// The setup window's load from a prepared registry, OK, Cancel and the close box, and their
// failure rules.

#include "win32/fixtures/frmSetupFixture.h"

#include "settings/PictureSlot.h"

namespace velmorant::testing {
namespace {

// Shared by the load tests below. Each one prepares registry values first and opens the window
// afterwards, because the load reads the store when the window opens and later registry changes
// only show at the next opening.
class SetupLoad : public SetupWindowTest {
protected:
    // Reads every slot in two ways, from the form's own flag and from the weight of the button's
    // actual font, and fails the test where the two disagree. The list is built from the font, in
    // the order of kPictureSlots, so callers compare it with an ordered list such as {2, 17}. The
    // window must be open, since the buttons are asked for their fonts.
    std::vector<int> BoldSlots() const {
        std::vector<int> bold;
        for (const PictureSlot& slot : kPictureSlots) {
            const bool flag = form_.SlotBold(slot.number);
            const bool font = FontOf(Ctl(slot.button)).lfWeight >= FW_BOLD;
            EXPECT_EQ(flag, font) << "slot " << slot.number;
            if (font) {
                bold.push_back(slot.number);
            }
        }
        return bold;
    }
};

TEST_F(SetupLoad, EmptyStoreLeavesSliderAt500AndEveryCaptionNormal) {
    Open();
    EXPECT_EQ(SliderPos(), 500);
    EXPECT_TRUE(BoldSlots().empty());
    for (const PictureSlot& slot : kPictureSlots) {
        EXPECT_EQ(form_.sStoredPath(slot.number), L"");
        EXPECT_EQ(form_.sChosenPath(slot.number), L"");
    }
    // The load writes nothing.
    EXPECT_FALSE(ReadRegistryValue(L"ImageSpeed", L"Speed").exists);
    EXPECT_FALSE(ReadRegistryValue(L"PicturePath", L"PictureOne").exists);
}

TEST_F(SetupLoad, SlotsTwoAndSeventeenWithMissingFilesAreExactlyTheBoldOnes) {
    // A slot turns bold because its stored text is not empty. The file itself plays no part, so
    // paths that lead nowhere still count.
    WriteRegistryString(L"PicturePath", L"PictureTwo", L"C:\\no such folder\\two.bmp");
    WriteRegistryString(L"PicturePath", L"PictureSeventeen", L"Z:\\gone\\seventeen.jpg");
    WriteRegistryString(L"PicturePath", L"PictureFive", L""); // present, empty
    // Slot 1 is stored under PictureOne. A value named with a digit therefore leaves slot 1 empty
    // and normal.
    WriteRegistryString(L"PicturePath", L"Picture1", L"C:\\digits are never read.bmp");
    Open();
    EXPECT_EQ(BoldSlots(), (std::vector<int>{2, 17}));
    EXPECT_EQ(form_.sStoredPath(2), L"C:\\no such folder\\two.bmp");
    EXPECT_EQ(form_.sStoredPath(17), L"Z:\\gone\\seventeen.jpg");
    EXPECT_EQ(form_.sStoredPath(1), L"");
    EXPECT_EQ(form_.sStoredPath(5), L"");
    // The bold caption is the dialog font in bold, at the same size.
    const LOGFONTW bold = FontOf(Ctl(L"Command2"));
    const LOGFONTW normal = FontOf(Ctl(L"Command3"));
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
    EXPECT_STREQ(bold.lfFaceName, normal.lfFaceName);
    EXPECT_EQ(bold.lfHeight, normal.lfHeight);
    EXPECT_EQ(TextOf(Ctl(L"Command2")), L"2");
}

TEST_F(SetupLoad, BoldStateCanBeSetAndClearedAgain) {
    Open();
    ASSERT_TRUE(form_.SetSlotBold(9, true));
    EXPECT_EQ(FontOf(Ctl(L"Command9")).lfWeight, FW_BOLD);
    EXPECT_TRUE(form_.SlotBold(9));
    ASSERT_TRUE(form_.SetSlotBold(9, false));
    EXPECT_EQ(FontOf(Ctl(L"Command9")).lfWeight, FW_NORMAL);
    EXPECT_FALSE(form_.SlotBold(9));
}

// A stored speed text and the slider position it must lead to after the load.
struct SpeedCase {
    const wchar_t* stored;
    std::int32_t position;
};

class StoredSpeed : public SetupLoad, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(StoredSpeed, SetsTheSlider) {
    WriteRegistryString(L"ImageSpeed", L"Speed", GetParam().stored);
    // One filled slot goes with each speed, so a text that cannot be converted is also shown not
    // to stop the slot reads that follow it.
    WriteRegistryString(L"PicturePath", L"PictureFour", L"C:\\four.gif");
    Open();
    EXPECT_EQ(SliderPos(), GetParam().position);
    // The slots are read as usual whatever the speed was.
    EXPECT_EQ(BoldSlots(), (std::vector<int>{4}));
    // The stored text is not repaired.
    EXPECT_EQ(ReadRegistryValue(L"ImageSpeed", L"Speed").text, GetParam().stored);
}

// Two large values take different paths: 2000000000 is below the 32-bit limit of 2147483647, so it
// converts and is pulled down to 30500, while 99999999999 exceeds the limit, fails to convert and
// leaves 500.
INSTANTIATE_TEST_SUITE_P(Texts, StoredSpeed,
                         ::testing::Values(SpeedCase{L"5000", 5000}, SpeedCase{L"500", 500}, SpeedCase{L"30500", 30500},
                                           SpeedCase{L"12345", 12345}, SpeedCase{L"", 500},
                                           // letters, or out of the 32-bit range: the conversion fails and 500 stays
                                           SpeedCase{L"abc", 500}, SpeedCase{L"99999999999", 500},
                                           // converts, but outside the slider: the nearer end
                                           SpeedCase{L"100", 500}, SpeedCase{L"-7", 500}, SpeedCase{L"0", 500},
                                           SpeedCase{L"30501", 30500}, SpeedCase{L"2000000000", 30500}));

TEST_F(SetupLoad, EveryOpeningStartsFromTheStoreAfresh) {
    WriteRegistryString(L"PicturePath", L"PictureSix", L"C:\\six.bmp");
    Open();
    // A chosen path lives only in the form until it is stored. It does not make slot 3 bold, and
    // it must be gone after the window is cancelled and opened again.
    form_.SetChosenPath(3, L"C:\\chosen.bmp");
    EXPECT_EQ(BoldSlots(), (std::vector<int>{6}));
    SendMessageW(Ctl(L"cmdCancel"), BM_CLICK, 0, 0);
    PumpMessages(20);
    ASSERT_FALSE(form_.IsLoaded());

    // Overwriting with an empty text must take the bold off slot 6, just as if the value had never
    // been there.
    WriteRegistryString(L"PicturePath", L"PictureSix", L"");
    WriteRegistryString(L"PicturePath", L"PictureEight", L"C:\\eight.bmp");
    WriteRegistryString(L"ImageSpeed", L"Speed", L"7000");
    Open();
    EXPECT_EQ(BoldSlots(), (std::vector<int>{8}));
    EXPECT_EQ(form_.sChosenPath(3), L"");
    EXPECT_EQ(SliderPos(), 7000);
}

TEST_F(SetupLoad, AFailingReadIsSkippedAndTheLoadGoesOn) {
    ObservedStore failing;
    // This is a valid speed inside the slider's range, so a position of 500 can only come from the
    // failed read.
    WriteRegistryString(L"ImageSpeed", L"Speed", L"4000");
    WriteRegistryString(L"PicturePath", L"PictureFive", L"C:\\five.bmp");
    WriteRegistryString(L"PicturePath", L"PictureSix", L"C:\\six.bmp");
    // Only the two named keys fail. An empty result lets the read go through to the registry,
    // which is how slot 6 still gets its path.
    failing.failGet = [](std::wstring_view, std::wstring_view key) -> std::optional<Failure> {
        if (key == L"Speed" || key == L"PictureFive") {
            return Failure::Of(ErrorNumber::SettingsFailure);
        }
        return std::nullopt;
    };
    frmSetup form(failing);
    ASSERT_TRUE(form.Show(120));
    PumpMessages(50);
    EXPECT_EQ(SendMessageW(form.Control(L"Slider1"), TBM_GETPOS, 0, 0), 500);
    EXPECT_FALSE(form.SlotBold(5));
    EXPECT_EQ(form.sStoredPath(5), L"");
    EXPECT_TRUE(form.SlotBold(6));
    // All twenty slots were asked for, in order.
    ASSERT_EQ(failing.reads.size(), 21u);
    EXPECT_EQ(failing.reads[0], L"Speed");
    for (const PictureSlot& slot : kPictureSlots) {
        EXPECT_EQ(failing.reads[static_cast<std::size_t>(slot.number)], slot.key);
    }
    form.Unload();
}

TEST_F(SetupLoad, ADialogCancelEndsTheLoad) {
    // No read of the load raises it; the rule is the one the slot buttons share.
    ObservedStore failing;
    WriteRegistryString(L"PicturePath", L"PictureNine", L"C:\\nine.bmp");
    failing.failGet = [](std::wstring_view, std::wstring_view key) -> std::optional<Failure> {
        if (key == L"PictureFive") {
            return Failure::Of(ErrorNumber::DialogCancelled);
        }
        return std::nullopt;
    };
    frmSetup form(failing);
    ASSERT_TRUE(form.Show(120));
    // The speed and slots 1 to 5 make six reads. The cancel at the fifth slot stops the loop, so
    // slot 9 stays normal although it has a path, yet the window still opens.
    EXPECT_EQ(failing.reads.size(), 6u);
    EXPECT_FALSE(form.SlotBold(9));
    form.Unload();
}

TEST_F(SetupLoad, OkOnAnEmptyStoreWrites500AndCloses) {
    Open();
    ASSERT_EQ(Application::LoadedForms(), 1);
    SendMessageW(Ctl(L"cmdOK"), BM_CLICK, 0, 0);
    PumpMessages(20);
    const RegistryValue v = ReadRegistryValue(L"ImageSpeed", L"Speed");
    // The speed is kept as text, not as a number value, matching the strings the load converts.
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(v.text, L"500");
    EXPECT_FALSE(form_.IsLoaded());
    EXPECT_EQ(Application::LoadedForms(), 0);
    // OK writes only the speed.
    EXPECT_FALSE(ReadRegistryValue(L"PicturePath", L"PictureOne").exists);
}

TEST_F(SetupLoad, OkAtTheRightEndWrites30500) {
    WriteRegistryString(L"ImageSpeed", L"Speed", L"5000");
    Open();
    SetFocus(Ctl(L"Slider1"));
    PressKey(VK_END);
    ASSERT_EQ(SliderPos(), 30500);
    SendMessageW(Ctl(L"cmdOK"), BM_CLICK, 0, 0);
    PumpMessages(20);
    EXPECT_EQ(ReadRegistryValue(L"ImageSpeed", L"Speed").text, L"30500");
}

TEST_F(SetupLoad, CancelWritesNothing) {
    WriteRegistryString(L"ImageSpeed", L"Speed", L"5000");
    Open();
    // The slider is moved away from the stored 5000, so a write by mistake would change the
    // registry value checked below.
    SendMessageW(Ctl(L"Slider1"), TBM_SETPOS, TRUE, 12000);
    SendMessageW(Ctl(L"cmdCancel"), BM_CLICK, 0, 0);
    PumpMessages(20);
    EXPECT_FALSE(form_.IsLoaded());
    EXPECT_EQ(Application::LoadedForms(), 0);
    EXPECT_EQ(ReadRegistryValue(L"ImageSpeed", L"Speed").text, L"5000");
}

TEST_F(SetupLoad, CloseBoxClosesLikeCancel) {
    Open();
    SendMessageW(Ctl(L"Slider1"), TBM_SETPOS, TRUE, 12000);
    // The system sends this command when the close box is clicked; default handling turns it into
    // WM_CLOSE.
    SendMessageW(form_.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpMessages(20);
    EXPECT_FALSE(form_.IsLoaded());
    EXPECT_FALSE(ReadRegistryValue(L"ImageSpeed", L"Speed").exists);
}

TEST_F(SetupLoad, ClosingTheLastFormEndsTheMessageLoop) {
    Open();
    // The message is posted, not sent, so it is still waiting when the loop starts. Sending it
    // would close the window before Application::Run is entered.
    PostMessageW(form_.hwnd(), WM_CLOSE, 0, 0);
    // Application::Run returns once the window is gone.
    EXPECT_EQ(Application::Run(), 0);
    EXPECT_FALSE(form_.IsLoaded());
}

TEST_F(SetupLoad, AFailingWriteOnOkIsAnUnhandledErrorAndTheStoredSpeedStays) {
    WriteRegistryString(L"ImageSpeed", L"Speed", L"5000");
    ObservedStore failing;
    // Only saving fails here. Reads are left alone, so the load itself runs normally.
    failing.failSave = [](std::wstring_view, std::wstring_view) -> std::optional<Failure> {
        return Failure::Of(ErrorNumber::SettingsFailure);
    };
    // Must exist before the click, so that the error leaving the OK handler is collected here and
    // can be checked.
    RecordedErrors errors;
    frmSetup form(failing);
    ASSERT_TRUE(form.Show(120));
    SendMessageW(form.Control(L"Slider1"), TBM_SETPOS, TRUE, 9000);
    SendMessageW(form.Control(L"cmdOK"), BM_CLICK, 0, 0);
    PumpMessages(20);
    ASSERT_EQ(errors.failures().size(), 1u);
    EXPECT_EQ(errors.failures()[0].number, 5);
    EXPECT_EQ(ReadRegistryValue(L"ImageSpeed", L"Speed").text, L"5000");
    // The handler ended at the write: the window was not unloaded.
    EXPECT_TRUE(form.IsLoaded());
    form.Unload();
}

} // namespace
} // namespace velmorant::testing
