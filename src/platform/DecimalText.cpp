#include "platform/DecimalText.h"

namespace velmorant {

namespace {
// The magnitude's digits, with the sign in front when asked.
std::wstring Digits(std::uint64_t magnitude, bool negative) {
    wchar_t text[21];
    std::size_t start = sizeof(text) / sizeof(text[0]);
    do {
        text[--start] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        text[--start] = L'-';
    }
    return std::wstring(text + start, text + sizeof(text) / sizeof(text[0]));
}
} // namespace

std::wstring DecimalText(std::int64_t value) {
    // Taken as unsigned, so that the lowest value has its magnitude too.
    const std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return Digits(magnitude, value < 0);
}

std::wstring UnsignedDecimalText(std::uint64_t value) {
    return Digits(value, false);
}

} // namespace velmorant
