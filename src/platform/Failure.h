#pragma once
// The program's own error numbers, the value-or-error type that fallible steps return, and the
// exception that carries an unhandled error to the one report (ErrorReport.h). Portable.

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <variant>

namespace velmorant {

// Numbers as Windows programs of this lineage report them, so a user's report reads familiar.
enum class ErrorNumber : std::int32_t {
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    FileNotFound = 53,
    InvalidPropertyValue = 380,
    InvalidPicture = 481,
    InternalError = 51,  // an exception of no known kind reached an edge
    SettingsFailure = 5, // "Invalid procedure call or argument", what a failed store call raised
    DialogCancelled = 32755,
};

struct Failure {
    std::int32_t number = 0;
    std::wstring description;

    static Failure Of(ErrorNumber n);
    // A Win32 error code as an HRESULT number, with the caller's description of what failed.
    static Failure FromWin32(std::uint32_t code, std::wstring description);
    bool Is(ErrorNumber n) const { return number == static_cast<std::int32_t>(n); }
};

std::wstring DescriptionOf(ErrorNumber n);

// A value, or the failure that prevented it.
template <class T> class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::move(value)) {}
    Expected(Failure failure) : state_(std::move(failure)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const Failure& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Failure> state_;
};

struct Done {};
using Status = Expected<Done>;
inline Status Ok() {
    return Done{};
}

// Raised only where a handler has no failure rule; window procedures and the entry point catch it
// at their edge and hand it to ReportUnhandledError.
class UnhandledError : public std::exception {
public:
    explicit UnhandledError(Failure failure) : failure_(std::move(failure)) {}
    explicit UnhandledError(ErrorNumber n) : failure_(Failure::Of(n)) {}
    const Failure& failure() const { return failure_; }
    const char* what() const noexcept override { return "unhandled error"; }

private:
    Failure failure_;
};

// Unwraps a value in a handler without a failure rule.
template <class T> T ValueOrRaise(Expected<T> result) {
    if (!result) {
        throw UnhandledError(result.error());
    }
    return std::move(result).value();
}

inline void RaiseOnFailure(const Status& status) {
    if (!status) {
        throw UnhandledError(status.error());
    }
}

} // namespace velmorant
