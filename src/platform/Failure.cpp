#include "platform/Failure.h"

namespace velmorant {

std::wstring DescriptionOf(ErrorNumber n) {
    switch (n) {
    case ErrorNumber::Overflow:
        return L"Overflow";
    case ErrorNumber::OutOfMemory:
        return L"Out of memory";
    case ErrorNumber::InternalError:
        return L"Internal error";
    case ErrorNumber::SubscriptOutOfRange:
        return L"Subscript out of range";
    case ErrorNumber::TypeMismatch:
        return L"Type mismatch";
    case ErrorNumber::FileNotFound:
        return L"File not found";
    case ErrorNumber::InvalidPropertyValue:
        return L"Invalid property value";
    case ErrorNumber::InvalidPicture:
        return L"Invalid picture";
    case ErrorNumber::SettingsFailure:
        return L"Invalid procedure call or argument";
    case ErrorNumber::DialogCancelled:
        return L"Cancel was selected.";
    }
    return L"Application-defined or object-defined error";
}

Failure Failure::Of(ErrorNumber n) {
    return Failure{static_cast<std::int32_t>(n), DescriptionOf(n)};
}

// Code 5 becomes 0x80070005, which is stored as the negative number -2147024891. Only the low 16
// bits of the code are kept, and code 0 stays 0 and does not turn into a failure number.
Failure Failure::FromWin32(std::uint32_t code, std::wstring description) {
    // HRESULT_FROM_WIN32, written out so that this file stays free of <windows.h>.
    const std::uint32_t hresult = code == 0 ? 0u : ((code & 0xFFFFu) | 0x80070000u);
    return Failure{static_cast<std::int32_t>(hresult), std::move(description)};
}

} // namespace velmorant
