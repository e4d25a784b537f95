#include "platform/ErrorReport.h"

#include "platform/AppTitle.h"
#include "platform/Application.h"
#include "platform/ProcessEnd.h"

#include <windows.h>

#include <cstdint>
#include <iterator>

namespace velmorant {

namespace {
UnhandledErrorHandler& CurrentHandler() {
    static UnhandledErrorHandler handler;
    return handler;
}

const Failure kOutOfMemory = Failure::Of(ErrorNumber::OutOfMemory);
const Failure kInternalError = Failure::Of(ErrorNumber::InternalError);

// Room for the number and a description of a few lines; a longer one is cut.
constexpr std::size_t kReportTextCapacity = 1024;

// Appends `text` to the storage as far as it fits, leaving room for the end.
void Append(const wchar_t* text, std::size_t length, wchar_t* into, std::size_t capacity, std::size_t& used) {
    for (std::size_t i = 0; i < length && used + 1 < capacity; ++i) {
        into[used++] = text[i];
    }
}
} // namespace

// The exit code tells a caller why the process ended.
unsigned ExitCodeFor(const Failure& failure) {
    return failure.number != 0 ? static_cast<unsigned>(failure.number) : 1u;
}

const Failure& OutOfMemoryFailure() {
    return kOutOfMemory;
}

const Failure& InternalErrorFailure() {
    return kInternalError;
}

std::size_t FormatUnhandledErrorText(const Failure& failure, wchar_t* into, std::size_t capacity) noexcept {
    if (capacity == 0) {
        return 0;
    }
    // The number's digits, last first; the magnitude is taken as unsigned so that the lowest
    // number has one too.
    wchar_t digits[12];
    std::size_t count = 0;
    const bool negative = failure.number < 0;
    std::uint32_t magnitude =
        negative ? 0u - static_cast<std::uint32_t>(failure.number) : static_cast<std::uint32_t>(failure.number);
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        digits[count++] = L'-';
    }
    std::size_t used = 0;
    static constexpr wchar_t kLead[] = L"Run-time error '";
    static constexpr wchar_t kTail[] = L"':\n\n";
    Append(kLead, std::size(kLead) - 1, into, capacity, used);
    while (count > 0) {
        Append(&digits[--count], 1, into, capacity, used);
    }
    Append(kTail, std::size(kTail) - 1, into, capacity, used);
    Append(failure.description.data(), failure.description.size(), into, capacity, used);
    into[used] = L'\0';
    return used;
}

std::wstring UnhandledErrorText(const Failure& failure) {
    wchar_t text[kReportTextCapacity];
    const std::size_t length = FormatUnhandledErrorText(failure, text, kReportTextCapacity);
    return std::wstring(text, length);
}

UnhandledErrorHandler SetUnhandledErrorHandler(UnhandledErrorHandler handler) {
    UnhandledErrorHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

void ShowUnhandledErrorBox(const Failure& failure) {
    // The cursor may be hidden by the saver; a report nobody can click would be no report.
    while (ShowCursor(TRUE) < 0) {
    }
    wchar_t text[kReportTextCapacity];
    FormatUnhandledErrorText(failure, text, kReportTextCapacity);
    MessageBoxW(nullptr, text, kAppTitle, MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
}

void ReportUnhandledError(const Failure& failure) {
    // The box's own message loop runs the forms' messages: their timers and pictures stop first,
    // so that nothing moves the pointer away from the box.
    Application::StopFormsForReport();
    if (CurrentHandler()) {
        CurrentHandler()(failure);
        return;
    }
    ShowUnhandledErrorBox(failure);
    EndProcess(ExitCodeFor(failure));
}

} // namespace velmorant
