// The setup window for a keyboard user: the focus order, the access keys, Esc and Enter, and the
// slider's keys. Keys go through the program's own message-loop filter (the dialog keys).

#include "win32/fixtures/FileDialogDriver.h"
#include "win32/fixtures/frmSetupFixture.h"

#include "settings/PictureSlot.h"

#include <optional>

namespace velmorant::testing {
namespace {

std::vector<std::wstring> TabOrder() {
    std::vector<std::wstring> order;
    for (const PictureSlot& slot : kPictureSlots) {
        order.emplace_back(slot.button);
    }
    for (const wchar_t* name : {L"Slider1", L"cmdOK", L"cmdCancel", L"cmdClear"}) {
        order.emplace_back(name);
    }
    return order;
}

class SetupKeys : public SetupWindowTest {
protected:
    std::wstring FocusName() const {
        HWND focus = GetFocus();
        for (const SetupControl& c : SetupControls()) {
            if (Ctl(c.name) == focus) {
                return std::wstring(c.name);
            }
        }
        return focus == form_.hwnd() ? L"(form)" : L"(elsewhere)";
    }
};

TEST_F(SetupKeys, FocusStartsOnSlotButtonOne) {
    Open();
    EXPECT_EQ(FocusName(), L"Command1");
}

TEST_F(SetupKeys, TabWalksSlotsSliderOkCancelClearAndBackToOne) {
    Open();
    const auto order = TabOrder();
    ASSERT_EQ(order.size(), 24u);
    for (std::size_t i = 1; i <= order.size(); ++i) {
        PressKey(VK_TAB);
        EXPECT_EQ(FocusName(), order[i % order.size()]) << "after " << i << " Tab";
    }
    EXPECT_TRUE(form_.IsLoaded());
}

TEST_F(SetupKeys, ShiftTabWalksBackwards) {
    Open();
    const auto order = TabOrder();
    for (std::size_t i = 1; i <= order.size(); ++i) {
        PressKey(VK_TAB, /*shift=*/true);
        EXPECT_EQ(FocusName(), order[(order.size() - i) % order.size()]) << "after " << i << " Shift+Tab";
    }
}

TEST_F(SetupKeys, AltOPressesOk) {
    Open();
    PressAlt(L'o');
    EXPECT_FALSE(form_.IsLoaded());
    EXPECT_EQ(ReadRegistryValue(L"ImageSpeed", L"Speed").text, L"500");
}

TEST_F(SetupKeys, AltCPressesCancel) {
    WriteRegistryString(L"ImageSpeed", L"Speed", L"5000");
    Open();
    SendMessageW(Ctl(L"Slider1"), TBM_SETPOS, TRUE, 9000);
    PressAlt(L'c');
    EXPECT_FALSE(form_.IsLoaded());
    EXPECT_EQ(ReadRegistryValue(L"ImageSpeed", L"Speed").text, L"5000");
}

TEST_F(SetupKeys, AltRPressesClearWhichLeavesTheWindowOpen) {
    WriteRegistryString(L"PicturePath", L"PictureTwo", L"C:\\pictures\\two.bmp");
    WriteRegistryString(L"PicturePath", L"PictureTwenty", L"C:\\pictures\\twenty.bmp");
    Open();
    HWND clear = Ctl(L"cmdClear");
    // The press reaches the button: it takes the focus as a click would, and Clear writes every
    // slot's value empty.
    PressAlt(L'r');
    EXPECT_TRUE(form_.IsLoaded());
    EXPECT_EQ(GetFocus(), clear);
    for (const PictureSlot& slot : kPictureSlots) {
        const RegistryValue value = ReadRegistryValue(L"PicturePath", std::wstring(slot.key));
        EXPECT_TRUE(value.exists) << Narrow(slot.key);
        EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ)) << Narrow(slot.key);
        EXPECT_EQ(value.text, L"") << Narrow(slot.key);
    }
    EXPECT_FALSE(ReadRegistryValue(L"ImageSpeed", L"Speed").exists);
}

TEST_F(SetupKeys, EscDoesNotClose) {
    Open();
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(form_.IsLoaded());
    EXPECT_FALSE(ReadRegistryValue(L"ImageSpeed", L"Speed").exists);
    // Nor when the focus is on OK or Cancel.
    SetFocus(Ctl(L"cmdCancel"));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(form_.IsLoaded());
}

TEST_F(SetupKeys, EnterOnASlotButtonOrTheSliderDoesNotPressOk) {
    Open();
    SetFocus(Ctl(L"Command5"));
    {
        // Enter presses the slot button, which opens its file dialog; cancelled, it changes nothing.
        FileDialogDriver dialog(PressCancel());
        PressKey(VK_RETURN);
        EXPECT_TRUE(dialog.Finish().found);
    }
    EXPECT_TRUE(form_.IsLoaded());
    SetFocus(Ctl(L"Slider1"));
    PressKey(VK_RETURN);
    EXPECT_TRUE(form_.IsLoaded());
    SetFocus(Ctl(L"cmdClear"));
    PressKey(VK_RETURN);
    EXPECT_TRUE(form_.IsLoaded());
    EXPECT_FALSE(ReadRegistryValue(L"ImageSpeed", L"Speed").exists);
}

TEST_F(SetupKeys, EnterPressesTheFocusedButton) {
    Open();
    // Reached with Tab, as a user would: 21 presses from "1".
    for (int i = 0; i < 21; ++i) {
        PressKey(VK_TAB);
    }
    ASSERT_EQ(FocusName(), L"cmdOK");
    PressKey(VK_RETURN);
    EXPECT_FALSE(form_.IsLoaded());
    EXPECT_EQ(ReadRegistryValue(L"ImageSpeed", L"Speed").text, L"500");
}

TEST_F(SetupKeys, EnterAfterTabbingPastOkPressesNothingOnTheSlider) {
    Open();
    // A whole round (past OK, Cancel and Clear, which each became the pressed-on-Enter button for
    // a moment), then on to the slider.
    for (int i = 0; i < 24 + 20; ++i) {
        PressKey(VK_TAB);
    }
    ASSERT_EQ(FocusName(), L"Slider1");
    PressKey(VK_RETURN);
    EXPECT_TRUE(form_.IsLoaded());
    EXPECT_FALSE(ReadRegistryValue(L"ImageSpeed", L"Speed").exists);
    // And from there Shift+Tab back to Clear, where Enter presses Clear only.
    for (int i = 0; i < 21; ++i) {
        PressKey(VK_TAB, /*shift=*/true);
    }
    ASSERT_EQ(FocusName(), L"cmdClear");
    PressKey(VK_RETURN);
    EXPECT_TRUE(form_.IsLoaded());
    EXPECT_FALSE(ReadRegistryValue(L"ImageSpeed", L"Speed").exists);
}

// One key on a focused control: whether the window closes and what speed it stored.
struct FocusedKeyCase {
    const char* name;
    const wchar_t* focus;
    UINT key;
    bool closes;
    const wchar_t* storedSpeed; // null: nothing stored
};

const FocusedKeyCase kFocusedKeys[] = {
    {"EnterOnOkStores", L"cmdOK", VK_RETURN, true, L"500"},
    {"SpaceOnOkStores", L"cmdOK", VK_SPACE, true, L"500"},
    {"EnterOnCancelClosesWithoutWriting", L"cmdCancel", VK_RETURN, true, nullptr},
    {"SpaceOnCancelClosesWithoutWriting", L"cmdCancel", VK_SPACE, true, nullptr},
    {"EnterOnClearKeepsTheWindow", L"cmdClear", VK_RETURN, false, nullptr},
    {"EnterOnTheSliderPressesNothing", L"Slider1", VK_RETURN, false, nullptr},
    {"EscOnOkDoesNotClose", L"cmdOK", VK_ESCAPE, false, nullptr},
    {"EscOnCancelDoesNotClose", L"cmdCancel", VK_ESCAPE, false, nullptr},
};

class SetupFocusedKey : public SetupKeys, public ::testing::WithParamInterface<FocusedKeyCase> {};

TEST_P(SetupFocusedKey, ClosesOrStaysAndStoresWhatTheButtonDoes) {
    const FocusedKeyCase& c = GetParam();
    Open();
    SetFocus(Ctl(c.focus));
    ASSERT_EQ(FocusName(), c.focus);
    PressKey(c.key);
    EXPECT_EQ(form_.IsLoaded(), !c.closes);
    const RegistryValue speed = ReadRegistryValue(L"ImageSpeed", L"Speed");
    if (c.storedSpeed) {
        EXPECT_EQ(speed.text, c.storedSpeed);
    } else {
        EXPECT_FALSE(speed.exists);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, SetupFocusedKey, ::testing::ValuesIn(kFocusedKeys),
                         [](const ::testing::TestParamInfo<FocusedKeyCase>& p) { return std::string(p.param.name); });

TEST_F(SetupKeys, SliderMovesByHundredWithArrowsAndFiveHundredWithPageKeys) {
    // Each key from where the one before left the slider; never past its ends.
    struct Step {
        UINT key;
        std::int32_t position;
    };
    const Step steps[] = {
        {VK_RIGHT, 600}, {VK_NEXT, 1100}, {VK_LEFT, 1000},   {VK_PRIOR, 500},  {VK_LEFT, 500},
        {VK_PRIOR, 500}, {VK_END, 30500}, {VK_RIGHT, 30500}, {VK_NEXT, 30500}, {VK_HOME, 500},
    };
    Open();
    HWND slider = Ctl(L"Slider1");
    SetFocus(slider);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        PressKey(steps[i].key);
        EXPECT_EQ(SliderPos(), steps[i].position) << "after step " << i + 1;
    }
    EXPECT_EQ(GetFocus(), slider);
}

TEST_F(SetupKeys, SlotButtonsAndClearTakeTheFocusWhenPressed) {
    Open();
    // The mouse goes down on the button and the press is then abandoned (capture lost), so that
    // only the focus is looked at and no click runs.
    for (const wchar_t* name : {L"Command7", L"Command20", L"cmdClear"}) {
        HWND button = Ctl(name);
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(FocusName(), name);
        ReleaseCapture();
        PumpMessages(20);
        EXPECT_EQ(FocusName(), name);
        EXPECT_TRUE(form_.IsLoaded());
    }
    EXPECT_FALSE(ReadRegistryValue(L"ImageSpeed", L"Speed").exists);
    EXPECT_FALSE(ReadRegistryValue(L"PicturePath", L"PictureSeven").exists);
}

TEST_F(SetupKeys, FocusComesBackAfterAnotherWindowWasActive) {
    Open();
    SetFocus(Ctl(L"Command9"));
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    PumpMessages(50);
    SetActiveWindow(form_.hwnd());
    PumpMessages(50);
    EXPECT_EQ(FocusName(), L"Command9");
    DestroyWindow(other);
}

} // namespace
} // namespace velmorant::testing
