// The edge where errors stop: whatever escapes a window procedure or the process entry reaches the
// one report with its number, and nothing is thrown into the system's code.
#include "platform/ErrorReport.h"
#include "platform/Window.h"

#include "win32/fixtures/Win32TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace velmorant {
namespace {

using testing::RecordedErrors;

struct EscapeCase {
    const char* name;
    std::function<void()> body;
    std::int32_t number;
    const wchar_t* description;
};

const EscapeCase kEscapes[] = {
    {"unhandled error", [] { throw UnhandledError(ErrorNumber::Overflow); }, 6, L"Overflow"},
    {"allocation failure", [] { throw std::bad_alloc(); }, 7, L"Out of memory"},
    {"any other exception", [] { throw std::runtime_error("x"); }, 51, L"Internal error"},
    {"a non-standard throw", [] { throw 42; }, 51, L"Internal error"},
};

TEST(ErrorEdge, WhatEscapesTheBodyReachesTheReportWithItsNumber) {
    for (const auto& c : kEscapes) {
        RecordedErrors errors;
        ReportErrorsOf(c.body);
        ASSERT_EQ(errors.failures().size(), 1u) << c.name;
        EXPECT_EQ(errors.failures()[0].number, c.number) << c.name;
        EXPECT_EQ(errors.failures()[0].description, c.description) << c.name;
    }
}

TEST(ErrorEdge, ABodyThatReturnsReportsNothing) {
    RecordedErrors errors;
    bool ran = false;
    ReportErrorsOf([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(errors.failures().empty());
}

// A window whose handler for one private message runs the given body.
class ThrowingWindow final : public Window {
public:
    static constexpr UINT kRun = WM_APP + 7;
    bool Create() {
        return RegisterWindowClass(L"Velmorant.Test.Throwing", 0, nullptr, nullptr, nullptr, nullptr) &&
               CreateBound(0, L"Velmorant.Test.Throwing", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    }
    std::function<void()> body;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRun) {
            body();
            return 1;
        }
        return Window::HandleMessage(message, wParam, lParam);
    }
};

TEST(ErrorEdge, TheWindowProcedureHandsWhatEscapesAHandlerToTheReport) {
    for (const auto& c : kEscapes) {
        ThrowingWindow window;
        ASSERT_TRUE(window.Create());
        window.body = c.body;
        RecordedErrors errors;
        // SendMessage returns normally: the exception stopped at the window procedure's edge.
        EXPECT_EQ(SendMessageW(window.hwnd(), ThrowingWindow::kRun, 0, 0), 0) << c.name;
        ASSERT_EQ(errors.failures().size(), 1u) << c.name;
        EXPECT_EQ(errors.failures()[0].number, c.number) << c.name;
        // The window is still there and handles its next message.
        window.body = [] {};
        EXPECT_EQ(SendMessageW(window.hwnd(), ThrowingWindow::kRun, 0, 0), 1) << c.name;
    }
}

} // namespace
} // namespace velmorant
