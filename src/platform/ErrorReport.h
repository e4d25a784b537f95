#pragma once
// The one report of an unhandled error: a message box with the program's title, the error number
// and its description, and then the end of the process with a non-zero exit code.

#include "platform/Failure.h"

#include <functional>

namespace velmorant {

void ReportUnhandledError(const Failure& failure);

// The text of the report, e.g. "Run-time error '6':\n\nOverflow".
std::wstring UnhandledErrorText(const Failure& failure);

// Tests replace the report (which would end the test process) with a recorder; the previous
// handler is returned so that it can be put back.
using UnhandledErrorHandler = std::function<void(const Failure&)>;
UnhandledErrorHandler SetUnhandledErrorHandler(UnhandledErrorHandler handler);

} // namespace velmorant
