// What std::terminate does in the program, for real: a copy of this test program installs the
// program's terminate handler as the program does at its start, then lets an exception reach
// std::terminate (out of a noexcept function, out of a thread's own function) or calls it with
// none. The test finds the one report's box on the screen, reads it, dismisses it and checks that
// the process ended with the error's number, not the runtime's abort.

#include "win32/fixtures/ReportBox.h"
#include "platform/ErrorReport.h"
#include "platform/Form.h"
#include "platform/TerminateReport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <thread>

namespace velmorant {
namespace {

using namespace velmorant::testing;

constexpr const wchar_t* kChildVariable = L"VELMORANT_TERMINATE_CHILD";

void RaiseOverflow() {
    throw UnhandledError(ErrorNumber::Overflow);
}
// Called through a pointer, so that the compiler cannot see the throw inside the noexcept function.
void (*volatile raise)() = &RaiseOverflow;

void OverflowOutOfANoexceptFunction() noexcept {
    raise();
}

// A form of the plainest kind, so that the report has a form to stop.
class PlainForm final : public Form {
public:
    bool Load() {
        return CreateForm(FormClass{L"Velmorant.Test.PlainForm", nullptr, nullptr, nullptr, nullptr},
                          FormPlace{0, WS_POPUP, L"plain", RECT{0, 0, 40, 30}}, false, L"plain form")
            .has_value();
    }

protected:
    LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        return DefaultHandling(message, wParam, lParam);
    }
};

struct TerminateCase {
    const wchar_t* name;
    void (*cause)();
    DWORD exitCode;
    const wchar_t* text;
};

const TerminateCase kCases[] = {
    {L"an unhandled error out of a noexcept function", [] { OverflowOutOfANoexceptFunction(); }, 6,
     L"Run-time error '6':\n\nOverflow"},
    {L"an allocation failure out of a thread's own function",
     [] {
         std::thread worker([] { throw std::bad_alloc(); });
         worker.join();
     },
     7, L"Run-time error '7':\n\nOut of memory"},
    // The report stops the form without waiting for its thread, which waits for the worker.
    {L"an unhandled error on a worker while the form's thread waits for it",
     [] {
         PlainForm form;
         if (!form.Load()) {
             ExitProcess(91);
         }
         std::thread worker([] { raise(); });
         worker.join();
     },
     6, L"Run-time error '6':\n\nOverflow"},
    {L"std::terminate called with no exception", [] { std::terminate(); }, 51,
     L"Run-time error '51':\n\nInternal error"},
};

// In the child: the case named in the environment, after the handler the program installs.
void RunChildCase(const std::wstring& name) {
    InstallTerminateReport();
    for (const TerminateCase& c : kCases) {
        if (name == c.name) {
            c.cause();
        }
    }
    ExitProcess(90);
}

TEST(TerminateReport, AnExceptionThatReachesTerminateShowsTheOneReportWithItsNumberAndEndsTheProcess) {
    wchar_t childCase[128] = {};
    if (GetEnvironmentVariableW(kChildVariable, childCase, 128) > 0) {
        RunChildCase(childCase);
        return;
    }

    for (const TerminateCase& c : kCases) {
        const std::string name(c.name, c.name + std::wcslen(c.name));
        SCOPED_TRACE(name);
        ChildOfThisTest child(L"TerminateReport.*", kChildVariable, c.name);
        ASSERT_TRUE(child.Started());

        HWND box = child.WaitForReportBox(200);
        EXPECT_NE(box, nullptr) << "no message box titled Lorrimane appeared";
        if (box) {
            // Found as soon as it exists; its text arrives while the box initialises.
            std::wstring text;
            for (int i = 0; i < 100 && text != c.text; ++i) {
                Sleep(20);
                text = TextOfBox(box);
            }
            EXPECT_EQ(text, c.text) << std::string(text.begin(), text.end());
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        const std::optional<DWORD> exitCode = child.WaitForExit();
        EXPECT_TRUE(exitCode.has_value()) << "the process did not end";
        EXPECT_EQ(exitCode.value_or(0), c.exitCode) << "3 is the runtime's abort";
    }
}

} // namespace
} // namespace velmorant
