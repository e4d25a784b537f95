/*
 * Maps speed text to an interval; blanks alone do not count as empty, so they reach the conversion
 * and give none.
 */
#include "saver/TimerInterval.h"

#include "settings/SpeedText.h"

namespace velmorant {

std::optional<std::int32_t> IntervalForSpeedText(std::wstring_view speedText) {
    if (speedText.empty()) {
        return kDefaultSpeed;
    }
    const auto converted = ConvertSpeedText(speedText);
    if (!converted) {
        return std::nullopt;
    }
    return *converted;
}

} // namespace velmorant
