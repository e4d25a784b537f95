#pragma once
// Conversions into the program's 16-bit integers: round to the nearest whole number,
// an exact half to the even neighbour, and fail (rather than wrap) outside the type's range.
// Portable.

#include <cstdint>
#include <optional>

namespace velmorant {

std::optional<std::int16_t> ToInt16(double value);
std::optional<std::int16_t> ToInt16(std::int64_t value);

// Rounds half to even without depending on the floating-point environment's rounding mode.
double RoundHalfEven(double value);

// Truncating division by 2, as the program's integer arithmetic does it.
constexpr std::int16_t Half(std::int16_t value) {
    return static_cast<std::int16_t>(value / 2);
}

} // namespace velmorant
