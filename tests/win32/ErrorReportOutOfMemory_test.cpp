// The report of running out of memory with no memory left: a copy of this test program, with a
// form (and, through the recorder, the saver) loaded, makes every allocation on its thread fail and lets an allocation
// failure reach the edge. The report must still come, as error 7, through the recorder or the real box, and not end in
// std::terminate (exit code 3, no box).

#include "win32/fixtures/FailingAllocations.h"
#include "win32/fixtures/ReportBox.h"
#include "platform/AppTitle.h"
#include "platform/ErrorReport.h"
#include "platform/Form.h"
#include "saver/frmScreenSaver.h"
#include "settings/RegistrySettingsStore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <new>
#include <string>

namespace velmorant {
namespace {

using namespace velmorant::testing;

constexpr const wchar_t* kChildVariable = L"VELMORANT_OUT_OF_MEMORY_CHILD";

// A form of the plainest kind, so that the report has a form to stop.
class PlainForm final : public Form {
public:
    bool Load() {
        return CreateForm(FormClass{L"Velmorant.Test.PlainForm", nullptr, nullptr, nullptr, nullptr},
                          FormPlace{0, WS_POPUP, L"plain", RECT{0, 0, 40, 30}}, false, L"plain form")
            .has_value();
    }
    static inline int stopped = 0;

protected:
    LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        return DefaultHandling(message, wParam, lParam);
    }
    void StopForReport() override { ++stopped; }
};

// The recorder keeps what it is given in fixed storage: it has no memory either.
std::int32_t recordedNumber = 0;
wchar_t recordedText[64] = {};

// In the child: the report, with allocations failing, through the recorder (with the saver up
// too, whose stop runs with no memory as well) or the real box.
void RaiseWithNoMemoryLeft(bool recorder) {
    PlainForm form;
    if (!form.Load()) {
        ExitProcess(90);
    }
    RegistrySettingsStore store;
    frmScreenSaver saver(store);
    if (recorder) {
        if (!saver.Show() || !saver.Timer1().IsTicking()) {
            ExitProcess(92);
        }
        SetUnhandledErrorHandler([](const Failure& failure) {
            recordedNumber = failure.number;
            FormatUnhandledErrorText(failure, recordedText, std::size(recordedText));
        });
    }
    FailingAllocations::OnThisThread();
    ReportErrorsOf([] { throw std::bad_alloc(); });
    FailingAllocations::Stop();
    // Only the recorder returns: the exit code tells the parent what it saw.
    const bool textRight = std::wstring(recordedText) == L"Run-time error '7':\n\nOut of memory";
    const bool stopped = PlainForm::stopped == 1 && !saver.Timer1().IsTicking();
    ExitProcess(stopped && textRight ? 100 + static_cast<UINT>(recordedNumber) : 91);
}

struct Child {
    PROCESS_INFORMATION pi{};
    ~Child() {
        if (pi.hProcess) {
            TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
};

// Starts this program again on the test named, as the child in the mode given.
bool StartChild(const wchar_t* test, const wchar_t* mode, Child& child) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + test;
    SetEnvironmentVariableW(kChildVariable, mode);
    STARTUPINFOW si{sizeof(si)};
    const BOOL started =
        CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &child.pi);
    SetEnvironmentVariableW(kChildVariable, nullptr);
    return started != FALSE;
}

DWORD ExitCodeAfter(const Child& child, DWORD milliseconds) {
    if (WaitForSingleObject(child.pi.hProcess, milliseconds) != WAIT_OBJECT_0) {
        return STILL_ACTIVE;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(child.pi.hProcess, &exitCode);
    return exitCode;
}

bool IsChild(const wchar_t* mode) {
    wchar_t value[16] = {};
    return GetEnvironmentVariableW(kChildVariable, value, 16) > 0 && std::wstring(value) == mode;
}

TEST(ErrorReportOutOfMemory, TheRecorderIsGivenError7AndTheFormIsStopped) {
    if (IsChild(L"recorder")) {
        RaiseWithNoMemoryLeft(true);
    }
    Child child;
    ASSERT_TRUE(StartChild(L"ErrorReportOutOfMemory.TheRecorderIsGiven*", L"recorder", child));
    EXPECT_EQ(ExitCodeAfter(child, 20000), 107u)
        << "3: std::terminate; 91: a form not stopped or the text wrong; 92: no saver";
}

TEST(ErrorReportOutOfMemory, TheBoxSaysError7AndTheProcessEndsWithIt) {
    if (IsChild(L"box")) {
        RaiseWithNoMemoryLeft(false);
    }
    Child child;
    ASSERT_TRUE(StartChild(L"ErrorReportOutOfMemory.TheBoxSays*", L"box", child));
    HWND box = nullptr;
    for (int i = 0; i < 200 && !box && WaitForSingleObject(child.pi.hProcess, 0) == WAIT_TIMEOUT; ++i) {
        Sleep(50);
        box = FindReportBox(child.pi.dwProcessId);
    }
    ASSERT_NE(box, nullptr) << "no report box; the process ended with " << ExitCodeAfter(child, 0);
    std::wstring text;
    for (int i = 0; i < 100 && text.find(L"memory") == std::wstring::npos; ++i) {
        Sleep(20);
        text = TextOfBox(box);
    }
    EXPECT_EQ(text, L"Run-time error '7':\n\nOut of memory") << std::string(text.begin(), text.end());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(ExitCodeAfter(child, 10000), 7u);
}

} // namespace
} // namespace velmorant
