// What the static C++ runtime would otherwise bring into the shipped file for nobody to see. Linked
// into the program only: the test programs keep the runtime's own, which print what they catch.
//
// libstdc++'s default terminate handler prints the exception's demangled type to a console that a
// windowed program does not have, and with it comes the whole demangler. Its place is taken by the
// program's handler (TerminateReport.h), which the process also installs at its start.
//
// The library's own checks (a length past the largest, an index out of range, a lock that failed)
// throw through functions of the runtime that make a standard exception with its message in a
// string, which brings both of the library's string kinds with them, each with its whole set of
// members. Their exceptions reach the edge as an exception of no known kind, error 51 (ErrorReport.h),
// whose report shows no message: so these throw an exception that keeps the library's text as it is.

#include "platform/TerminateReport.h"

#include <exception>
#include <new>
#include <typeinfo>

#if defined(__GLIBCXX__)

// The runtime names this handler for std::terminate before any other is set, and for
// std::set_terminate(nullptr).
namespace __gnu_cxx {                // NOLINT(cert-dcl58-cpp) the runtime's own hook, taken over
void __verbose_terminate_handler() { // NOLINT(bugprone-reserved-identifier) its name is the runtime's
    velmorant::ReportTermination();
}
} // namespace __gnu_cxx

namespace {
class LibraryError final : public std::exception {
public:
    explicit LibraryError(const char* text) noexcept : text_(text) {}
    const char* what() const noexcept override { return text_; }

private:
    const char* text_;
};
} // namespace

// Every function of the runtime's own file of them, so that the file is never linked (a second
// definition would fail the link), and the one for a failed lock.
namespace std { // NOLINT(cert-dcl58-cpp) the runtime's own hooks, taken over
// NOLINTBEGIN(bugprone-reserved-identifier) their names are the runtime's
void __throw_bad_alloc() {
    throw bad_alloc();
}
void __throw_bad_array_new_length() {
    throw bad_array_new_length();
}
void __throw_bad_cast() {
    throw bad_cast();
}
void __throw_bad_typeid() {
    throw bad_typeid();
}
void __throw_bad_exception() {
    throw bad_exception();
}
void __throw_logic_error(const char* text) {
    throw LibraryError(text);
}
void __throw_domain_error(const char* text) {
    throw LibraryError(text);
}
void __throw_invalid_argument(const char* text) {
    throw LibraryError(text);
}
void __throw_length_error(const char* text) {
    throw LibraryError(text);
}
void __throw_out_of_range(const char* text) {
    throw LibraryError(text);
}
// The format's arguments are left out: nobody reads the text.
void __throw_out_of_range_fmt(const char* format, ...) {
    throw LibraryError(format);
}
void __throw_runtime_error(const char* text) {
    throw LibraryError(text);
}
void __throw_range_error(const char* text) {
    throw LibraryError(text);
}
void __throw_overflow_error(const char* text) {
    throw LibraryError(text);
}
void __throw_underflow_error(const char* text) {
    throw LibraryError(text);
}
void __throw_system_error(int) {
    throw LibraryError("system error");
}
// NOLINTEND(bugprone-reserved-identifier)
} // namespace std

#endif
