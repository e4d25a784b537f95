// The one report of an unhandled error, for real: a copy of this test program raises an error
// with no recorder installed, and the test finds the message box on the screen, reads it,
// dismisses it and checks how the process ended.

#include "platform/ErrorReport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace velmorant {
namespace {

constexpr const wchar_t* kChildVariable = L"VELMORANT_REPORT_CHILD";

struct FoundBox {
    HWND box = nullptr;
    DWORD processId = 0;
};

BOOL CALLBACK FindReportBox(HWND hwnd, LPARAM lParam) {
    auto* found = reinterpret_cast<FoundBox*>(lParam);
    wchar_t cls[16] = {}, title[64] = {};
    GetClassNameW(hwnd, cls, 16);
    GetWindowTextW(hwnd, title, 64);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == found->processId && std::wstring(cls) == L"#32770" && std::wstring(title) == L"Lorrimane") {
        found->box = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::wstring TextOfBox(HWND box) {
    std::wstring all;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {}, text[256] = {};
        GetClassNameW(child, cls, 16);
        GetWindowTextW(child, text, 256);
        if (_wcsicmp(cls, L"Static") == 0) {
            all += text;
        }
    }
    return all;
}

TEST(ErrorReport, ShowsABoxWithTitleNumberAndDescriptionThenEndsWithTheNumber) {
    if (GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0) {
        ReportUnhandledError(Failure::Of(ErrorNumber::Overflow));
        ADD_FAILURE() << "the report returned";
        return;
    }

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_filter=ErrorReport.ShowsABoxWithTitle*";
    SetEnvironmentVariableW(kChildVariable, L"1");
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(kChildVariable, nullptr);
    ASSERT_TRUE(started);

    FoundBox found{nullptr, pi.dwProcessId};
    for (int i = 0; i < 200 && !found.box; ++i) {
        Sleep(50);
        EnumWindows(FindReportBox, reinterpret_cast<LPARAM>(&found));
    }
    ASSERT_NE(found.box, nullptr) << "no message box titled Lorrimane appeared";
    // Found as soon as it exists; its text arrives while the box initialises.
    std::wstring text;
    for (int i = 0; i < 100 && text.find(L"Overflow") == std::wstring::npos; ++i) {
        Sleep(20);
        text = TextOfBox(found.box);
    }
    EXPECT_NE(text.find(L"6"), std::wstring::npos) << "the error number";
    EXPECT_NE(text.find(L"Overflow"), std::wstring::npos)
        << "the description; the box says: " << std::string(text.begin(), text.end());
    PostMessageW(found.box, WM_COMMAND, IDOK, 0);

    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0) << "the process did not end";
    DWORD exitCode = 0;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 6u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

} // namespace
} // namespace velmorant
