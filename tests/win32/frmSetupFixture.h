#pragma once
// Shared pieces of the setup window's tests: a window on the real registry store, control
// rectangles, fonts, keys sent through the program's own message-loop filter, and a settings
// store that fails where a test tells it to.

#include "ObservedStore.h"
#include "Win32TestSupport.h"

#include "platform/Application.h"
#include "settings/RegistrySettingsStore.h"
#include "setup/frmSetup.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::testing {

inline std::string Narrow(std::wstring_view w) {
    return std::string(w.begin(), w.end());
}

// A control's rectangle in its parent's client coordinates.
inline RECT RectInParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline LOGFONTW FontOf(HWND control) {
    LOGFONTW lf{};
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (font) {
        GetObjectW(font, sizeof(lf), &lf);
    }
    return lf;
}

inline std::wstring TextOf(HWND h) {
    wchar_t buffer[256] = {};
    GetWindowTextW(h, buffer, 256);
    return buffer;
}

// A key as the message loop gets it: through the program's filter first (the dialog keys), and
// only when that does not take it, translated and dispatched.
inline void Deliver(MSG msg) {
    if (!Application::PreTranslate(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    PumpMessages(20);
}

inline void SetKeyDown(int vk, bool down) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[vk] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

inline void PressKey(WPARAM vk, bool shift = false) {
    if (shift) {
        SetKeyDown(VK_SHIFT, true);
    }
    HWND target = GetFocus();
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
    Deliver(MSG{target, WM_KEYDOWN, vk, static_cast<LPARAM>(1 | (scan << 16))});
    if (IsWindow(target)) {
        Deliver(MSG{target, WM_KEYUP, vk, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30))});
    }
    if (shift) {
        SetKeyDown(VK_SHIFT, false);
    }
}

// Alt with a letter, as the system delivers it: the menu character of the letter.
inline void PressAlt(wchar_t letter) {
    HWND target = GetFocus();
    Deliver(MSG{target, WM_SYSCHAR, static_cast<WPARAM>(letter), static_cast<LPARAM>(1 | (1u << 29))});
}

class SetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteProgramSettings(); }
    void TearDown() override {
        form_.Unload();
        PumpMessages(20);
        DeleteProgramSettings();
    }
    // Opens the window at a density and lets it paint.
    void Open(int dpi = 120) {
        ASSERT_TRUE(form_.Show(dpi));
        PumpMessages(100);
    }
    HWND Ctl(std::wstring_view name) const { return form_.Control(name); }
    std::int32_t SliderPos() const {
        return static_cast<std::int32_t>(SendMessageW(Ctl(L"Slider1"), TBM_GETPOS, 0, 0));
    }

    RegistrySettingsStore store_;
    frmSetup form_{store_};
};

} // namespace velmorant::testing
