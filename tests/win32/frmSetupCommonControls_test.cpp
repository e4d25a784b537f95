// The setup window starts the common controls its slider needs (InitCommonControlsEx, looked up
// in comctl32 at the call) before it makes them. Run in a child of the test program, the first
// setup window of its process, since the common controls are started once a process.

#include "win32/fixtures/ReportBox.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "settings/RegistrySettingsStore.h"
#include "setup/frmSetup.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>

namespace velmorant::testing {
namespace {

constexpr const wchar_t* kChildVariable = L"VELMORANT_COMMON_CONTROLS_CHILD";
// The child's exit codes from here up: the setup window did not start them (or could not be
// watched or loaded, or started them late); below it, the classes it asked for (16 bits).
constexpr DWORD kNotStarted = 0x10000;

// InitCommonControlsEx as the program gets it: the classes it was asked for, and whether the
// slider's window existed by then.
struct CommonControls {
    static inline decltype(&GetProcAddress) lookUp = nullptr;
    static inline BOOL(WINAPI* start)(const INITCOMMONCONTROLSEX*) = nullptr;
    static inline DWORD classes = 0;
    static inline bool sliderBefore = false;

    static BOOL WINAPI Started(const INITCOMMONCONTROLSEX* icc) {
        classes |= icc->dwICC;
        sliderBefore = sliderBefore || EnumSliders();
        return start(icc);
    }
    // A slider of this thread's windows exists already, at any depth.
    static BOOL CALLBACK IsSlider(HWND child, LPARAM found) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        *reinterpret_cast<bool*>(found) = lstrcmpiW(name, TRACKBAR_CLASSW) == 0;
        return !*reinterpret_cast<bool*>(found);
    }
    static BOOL CALLBACK HasSlider(HWND top, LPARAM found) {
        EnumChildWindows(top, &IsSlider, found);
        return !*reinterpret_cast<bool*>(found);
    }
    static bool EnumSliders() {
        bool found = false;
        EnumThreadWindows(GetCurrentThreadId(), &HasSlider, reinterpret_cast<LPARAM>(&found));
        return found;
    }
    static FARPROC WINAPI LookedUp(HMODULE module, const char* name) {
        const FARPROC f = lookUp(module, name);
        if (f && reinterpret_cast<ULONG_PTR>(name) > 0xFFFF && std::strcmp(name, "InitCommonControlsEx") == 0) {
            start = reinterpret_cast<decltype(start)>(f);
            return reinterpret_cast<FARPROC>(&Started);
        }
        return f;
    }
};

[[noreturn]] void LoadTheSetupWindow() {
    ImportPatch patch{"kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&CommonControls::LookedUp)};
    CommonControls::lookUp = reinterpret_cast<decltype(&GetProcAddress)>(patch.original());
    if (!CommonControls::lookUp) {
        ExitProcess(kNotStarted + 1);
    }
    DeleteProgramSettings();
    RegistrySettingsStore store;
    frmSetup form(store);
    if (!form.Load(96)) {
        ExitProcess(kNotStarted + 2);
    }
    const DWORD classes = CommonControls::classes;
    const bool late = CommonControls::sliderBefore;
    form.Unload();
    ExitProcess(classes == 0 ? kNotStarted : late ? kNotStarted + 3 : classes);
}

TEST(SetupCommonControls, AreStartedForTheSliderBeforeItIsMade) {
    if (GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0) {
        LoadTheSetupWindow();
    }
    ChildOfThisTest child(L"SetupCommonControls.*", kChildVariable, L"1");
    ASSERT_TRUE(child.Started());
    const std::optional<DWORD> code = child.WaitForExit();
    ASSERT_TRUE(code.has_value()) << "the child did not end";
    ASSERT_NE(*code, kNotStarted) << "the setup window made its controls without starting them";
    ASSERT_NE(*code, kNotStarted + 3) << "started after the slider was made";
    ASSERT_LT(*code, kNotStarted) << "the child could not watch or load the setup window: " << *code - kNotStarted;
    EXPECT_TRUE(*code & ICC_BAR_CLASSES) << std::hex << *code;
    EXPECT_TRUE(*code & ICC_STANDARD_CLASSES) << std::hex << *code;
}

} // namespace
} // namespace velmorant::testing
