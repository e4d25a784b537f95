// The one report of an unhandled error, for real: a copy of this test program raises an error
// with no recorder installed, and the test finds the message box on the screen, reads it,
// dismisses it and checks how the process ended: through the one way out, which asks the exit
// guard (here one that says a decode is in flight and signals that it was asked).

#include "win32/fixtures/ReportBox.h"
#include "platform/ErrorReport.h"
#include "platform/ProcessEnd.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace velmorant {
namespace {

using namespace velmorant::testing;

constexpr const wchar_t* kChildVariable = L"VELMORANT_REPORT_CHILD";
constexpr const wchar_t* kGuardEventVariable = L"VELMORANT_REPORT_GUARD_EVENT";

// The child's exit guard: tells the parent it was asked, and answers "busy".
bool SignallingGuard() {
    wchar_t name[128] = {};
    GetEnvironmentVariableW(kGuardEventVariable, name, 128);
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (event) {
        SetEvent(event);
        CloseHandle(event);
    }
    return true;
}

TEST(ErrorReport, ShowsABoxWithTitleNumberAndDescriptionThenEndsWithTheNumber) {
    if (GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0) {
        SetExitGuard(&SignallingGuard);
        ReportUnhandledError(Failure::Of(ErrorNumber::Overflow));
        ADD_FAILURE() << "the report returned";
        return;
    }

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_filter=ErrorReport.ShowsABoxWithTitle*";
    const std::wstring guardName = L"Local\\VelmorantReportGuard." + std::to_wstring(GetCurrentProcessId());
    HANDLE guardAsked = CreateEventW(nullptr, TRUE, FALSE, guardName.c_str());
    ASSERT_NE(guardAsked, nullptr);
    SetEnvironmentVariableW(kGuardEventVariable, guardName.c_str());
    SetEnvironmentVariableW(kChildVariable, L"1");
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(kChildVariable, nullptr);
    SetEnvironmentVariableW(kGuardEventVariable, nullptr);
    ASSERT_TRUE(started);

    HWND box = nullptr;
    for (int i = 0; i < 200 && !box; ++i) {
        Sleep(50);
        box = FindReportBox(pi.dwProcessId);
    }
    ASSERT_NE(box, nullptr) << "no message box titled Lorrimane appeared";
    // Found as soon as it exists; its text arrives while the box initialises.
    std::wstring text;
    for (int i = 0; i < 100 && text.find(L"Overflow") == std::wstring::npos; ++i) {
        Sleep(20);
        text = TextOfBox(box);
    }
    EXPECT_NE(text.find(L"Overflow"), std::wstring::npos)
        << "the description; the box says: " << std::string(text.begin(), text.end());
    // The number in its own words, and nothing else in the box.
    EXPECT_EQ(text, L"Run-time error '6':\n\nOverflow") << std::string(text.begin(), text.end());
    PostMessageW(box, WM_COMMAND, IDOK, 0);

    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0) << "the process did not end";
    DWORD exitCode = 0;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 6u);
    EXPECT_EQ(WaitForSingleObject(guardAsked, 0), WAIT_OBJECT_0) << "the report ended the process past the exit guard";
    CloseHandle(guardAsked);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

} // namespace
} // namespace velmorant
