#pragma once
// The stored speed: milliseconds between two picture changes, as decimal text. Portable.
//
// Reading is as lenient as a user editing the value by hand would expect and no more: blanks
// around the number, a sign, and a decimal fraction (rounded to the nearest whole number, an
// exact half to the even neighbour) are accepted; anything else, or a number outside the 32-bit
// range, is a failed conversion.

#include "platform/Failure.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorant {

Expected<std::int32_t> ConvertSpeedText(std::wstring_view text);
// Digits only, a minus sign for a negative number: 5000 becomes "5000".
std::wstring FormatSpeedText(std::int32_t speed);

} // namespace velmorant
