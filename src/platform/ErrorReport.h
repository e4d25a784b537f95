#pragma once
// The one report of an unhandled error: first every form stops what it does on its own, then a
// message box with the program's title, the error number and its description, and then the end of
// the process through the one way out (ProcessEnd.h), with the error number as exit code.

#include "platform/Failure.h"

#include <cstddef>
#include <functional>
#include <new>

namespace velmorant {

// Allocates nothing, so that it reports also once memory has run out.
void ReportUnhandledError(const Failure& failure);

// Made at the program's start, so that the edge below needs no memory to report them.
const Failure& OutOfMemoryFailure();
const Failure& InternalErrorFailure();

// The edge where an error stops: runs `body` and hands whatever escapes it to the report. An
// allocation failure is error 7, an exception of any other kind error 51. The window procedure and
// the process entry both end here.
template <class F> void ReportErrorsOf(F&& body) noexcept {
    try {
        body();
    } catch (const UnhandledError& e) {
        ReportUnhandledError(e.failure());
    } catch (const std::bad_alloc&) {
        ReportUnhandledError(OutOfMemoryFailure());
    } catch (...) {
        ReportUnhandledError(InternalErrorFailure());
    }
}

// The text of the report, e.g. "Run-time error '6':\n\nOverflow".
std::wstring UnhandledErrorText(const Failure& failure);
// The same, written into fixed storage (cut to fit, always ended); returns its length.
std::size_t FormatUnhandledErrorText(const Failure& failure, wchar_t* into, std::size_t capacity) noexcept;

// The process's exit code after the report: the error number, never 0.
unsigned ExitCodeFor(const Failure& failure);

// The report's box alone, with the cursor made visible; returns once it is dismissed.
void ShowUnhandledErrorBox(const Failure& failure);

// Tests replace the box and the end of the process (which would end the test process) with a
// recorder; the forms are stopped all the same. The previous handler is returned so that it can be
// put back.
using UnhandledErrorHandler = std::function<void(const Failure&)>;
UnhandledErrorHandler SetUnhandledErrorHandler(UnhandledErrorHandler handler);

} // namespace velmorant
