#pragma once
// The saver's timer interval from the stored speed text. Portable.

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmorant {

inline constexpr std::int32_t kDefaultSpeed = 5000;
inline constexpr std::int32_t kInitialTimerInterval = 100;

// The interval to set: 5000 for the empty text, the converted number otherwise; none when the
// text does not convert, so the timer keeps the interval it had. Whether the timer accepts the
// number (it refuses a negative one) is the timer's affair.
std::optional<std::int32_t> IntervalForSpeedText(std::wstring_view speedText);

} // namespace velmorant
