#pragma once
// What std::terminate does in this program: an exception that no handler takes (one thrown out of a
// noexcept function or out of a thread's own function) and a call of std::terminate end in the one
// report of an unhandled error (ErrorReport.h): its box with the exception's number, then the end of
// the process through the one way out. The C++ runtime's own handler prints to a console, which a
// windowed program does not have, and aborts.

namespace velmorant {

// Made the terminate handler at the process's start (std::set_terminate).
void InstallTerminateReport();

// The handler: the exception being handled, if any, is reported with the numbers of the edge
// (ErrorReport.h: an unhandled error with its own, an allocation failure as 7, any other as 51); a
// call of std::terminate with none is error 51. Never returns, also after a test's recorder.
[[noreturn]] void ReportTermination() noexcept;

} // namespace velmorant
