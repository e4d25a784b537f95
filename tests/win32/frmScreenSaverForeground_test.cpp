// The saver and the foreground: another program's window that takes it (a copy of this test
// program, its own process, with a plain SetForegroundWindow) ends the saver as a key press does;
// losing the activation before the saver was ever active does not.

#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "platform/ProgramCursor.h"
#include "saver/frmScreenSaver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace velmorant {
namespace {

using namespace velmorant::testing;

constexpr const wchar_t* kTakerVariable = L"VELMORANT_FOREGROUND_CHILD";

// The child: a captioned window of its own process that takes the foreground, for a few seconds.
void TakeTheForeground() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"Velmorant.Test.ForegroundTaker";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Reminder", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    PumpMessages(3000);
    DestroyWindow(window);
}

// A copy of this test program, its own process, that runs only the test `filter` names, as the
// child that takes the foreground.
bool StartTheForegroundTaker(const wchar_t* filter, PROCESS_INFORMATION& pi) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + filter;
    SetEnvironmentVariableW(kTakerVariable, L"1");
    STARTUPINFOW si{sizeof(si)};
    const BOOL started =
        CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(kTakerVariable, nullptr);
    return started != FALSE;
}

class SaverForeground : public SaverTest {
protected:
    SaverForeground() : SaverTest({.speed = nullptr, .zeroCursorCounter = true}) {}
};

TEST_F(SaverForeground, AnotherProgramsWindowTakingTheForegroundEndsTheSaverAndRestoresTheCursor) {
    if (GetEnvironmentVariableW(kTakerVariable, nullptr, 0) > 0) {
        TakeTheForeground();
        return;
    }
    HideProgramCursor();
    ASSERT_TRUE(Saver().Show().has_value());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Saver().hwnd(); }, 2000));
    PumpMessages(200);
    ASSERT_TRUE(Saver().IsLoaded());

    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartTheForegroundTaker(L"SaverForeground.AnotherProgramsWindowTaking*", pi));

    EXPECT_TRUE(PumpUntil([&] { return !Saver().IsLoaded(); }, 10000)) << "the saver stayed up behind the window";
    EXPECT_EQ(CursorCounter(), 0) << "the cursor is restored";
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// Losing the activation at the start, before the saver window was ever active, ends nothing: the
// hook delivers it right after the window's load handler has run, before the window is shown.
HWND createdSaver = nullptr;
LRESULT CALLBACK AfterCreate(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_CREATE && !createdSaver) {
        wchar_t name[64] = {};
        GetClassNameW(call->hwnd, name, 64);
        if (std::wstring(name) == frmScreenSaver::kClassName) {
            createdSaver = call->hwnd;
            SendMessageW(call->hwnd, WM_ACTIVATEAPP, FALSE, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(SaverForeground, LosingTheActivationBeforeTheSaverWasEverActiveEndsNothing) {
    createdSaver = nullptr;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterCreate, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const bool shown = Saver().Show().has_value();
    UnhookWindowsHookEx(hook);
    ASSERT_TRUE(shown);
    ASSERT_EQ(createdSaver, Saver().hwnd()) << "the hook saw the saver's load";
    PumpMessages(200);
    EXPECT_TRUE(Saver().IsLoaded());
    EXPECT_TRUE(IsWindowVisible(Saver().hwnd()));
}

// A deactivation that is over by the time it is judged (the foreground back with the saver's own
// window) leaves the saver up: only another program's window in the foreground ends it.
TEST_F(SaverForeground, ADeactivationWhileTheSaversOwnWindowKeepsTheForegroundLeavesItUp) {
    ASSERT_TRUE(Saver().Show().has_value());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Saver().hwnd(); }, 2000));
    PumpMessages(200);
    SendMessageW(Saver().hwnd(), WM_ACTIVATEAPP, FALSE, 0);
    PumpMessages(300);
    EXPECT_EQ(GetForegroundWindow(), Saver().hwnd()) << "the case needs the saver in the foreground";
    EXPECT_TRUE(Saver().IsLoaded()) << "a deactivation ended the saver while its own window was in front";
}

// Before the saver was ever active, losing the activation ends nothing even when it is judged with
// another program's window in the foreground: the judgment runs here while the saver's window is
// still being made, with the second program's window in front.
HWND judgedSaver = nullptr;
LRESULT CALLBACK JudgeAtCreate(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_CREATE && !judgedSaver) {
        wchar_t name[64] = {};
        GetClassNameW(call->hwnd, name, 64);
        if (std::wstring(name) == frmScreenSaver::kClassName) {
            judgedSaver = call->hwnd;
            SendMessageW(call->hwnd, WM_ACTIVATEAPP, FALSE, 0);
            // Whatever the deactivation posted to itself is judged now.
            MSG msg;
            while (PeekMessageW(&msg, call->hwnd, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(SaverForeground, LosingTheActivationBeforeItWasEverActiveEndsNothingWithAnotherProgramInFront) {
    if (GetEnvironmentVariableW(kTakerVariable, nullptr, 0) > 0) {
        TakeTheForeground();
        return;
    }
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartTheForegroundTaker(L"SaverForeground.LosingTheActivationBeforeItWasEver*", pi));
    const bool otherInFront = PumpUntil(
        [&] {
            DWORD pid = 0;
            GetWindowThreadProcessId(GetForegroundWindow(), &pid);
            return pid == pi.dwProcessId;
        },
        5000);

    judgedSaver = nullptr;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &JudgeAtCreate, nullptr, GetCurrentThreadId());
    const bool shown = hook != nullptr && Saver().Show().has_value();
    if (hook) {
        UnhookWindowsHookEx(hook);
    }
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_TRUE(otherInFront) << "the second program's window never took the foreground";
    ASSERT_NE(hook, nullptr);
    EXPECT_NE(judgedSaver, nullptr) << "the hook never saw the saver's load";
    EXPECT_TRUE(shown) << "the saver ended while it was being made";
    EXPECT_TRUE(Saver().IsLoaded());
}

} // namespace
} // namespace velmorant
