#include "settings/SpeedText.h"

#include "platform/DecimalText.h"

#include <algorithm>
#include <limits>

namespace velmorant {

namespace {
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}
bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}
} // namespace

Expected<std::int32_t> ConvertSpeedText(std::wstring_view text) {
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && IsBlank(text[i])) {
        ++i;
    }
    while (end > i && IsBlank(text[end - 1])) {
        --end;
    }
    bool negative = false;
    if (i < end && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }

    // The digits decide the rounding exactly: no binary fraction is involved. A long run of
    // whole digits saturates, which then fails the range test below.
    constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
    std::int64_t whole = 0;
    std::size_t wholeDigits = 0;
    while (i < end && IsDigit(text[i])) {
        // Capping at each digit also keeps the next multiplication by ten within 64 bits.
        whole = std::min(kSaturated, whole * 10 + (text[i] - L'0'));
        ++wholeDigits;
        ++i;
    }
    int firstFractionDigit = 0;
    bool restOfFractionNonZero = false;
    std::size_t fractionDigits = 0;
    if (i < end && text[i] == L'.') {
        ++i;
        while (i < end && IsDigit(text[i])) {
            const int digit = text[i] - L'0';
            if (fractionDigits == 0) {
                firstFractionDigit = digit;
            } else if (digit != 0) {
                restOfFractionNonZero = true;
            }
            ++fractionDigits;
            ++i;
        }
    }
    // Leftover characters fail, as in 5s, and so does a lone sign or point; 5. and .5 both pass.
    if (i != end || wholeDigits + fractionDigits == 0) {
        return Failure::Of(ErrorNumber::TypeMismatch);
    }
    // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, but 2.51 gives 3.
    const bool roundUp =
        firstFractionDigit > 5 || (firstFractionDigit == 5 && (restOfFractionNonZero || whole % 2 != 0));
    const std::int64_t magnitude = whole + (roundUp ? 1 : 0);
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Tested after rounding, so 2147483647.5 overflows.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return Failure::Of(ErrorNumber::Overflow);
    }
    return static_cast<std::int32_t>(value);
}

std::wstring FormatSpeedText(std::int32_t speed) {
    return DecimalText(speed);
}

} // namespace velmorant
