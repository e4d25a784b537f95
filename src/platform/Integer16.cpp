/*
 * Narrows doubles and 64-bit integers to 16 bits, giving an empty optional for whatever does not
 * fit; doubles are rounded first.
 */
#include "platform/Integer16.h"

#include <cmath>
#include <limits>

namespace velmorant {

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5) {
        return lower + 1.0;
    }
    if (fraction < 0.5) {
        return lower;
    }
    // Exact half: 2.5 has the even lower 2 and stays there, while -2.5 has the odd lower -3 and
    // moves up to -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

namespace {
template <class T> std::optional<T> RoundInto(double value) {
    if (std::isnan(value)) {
        return std::nullopt;
    }
    const double rounded = RoundHalfEven(value);
    // Tested after rounding, so 32767.4 passes as 32767 but 32767.5 becomes 32768 and fails, as do
    // the infinities.
    if (rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<T>::max())) {
        return std::nullopt;
    }
    return static_cast<T>(rounded);
}
} // namespace

std::optional<std::int16_t> ToInt16(double value) {
    return RoundInto<std::int16_t>(value);
}

std::optional<std::int16_t> ToInt16(std::int64_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

} // namespace velmorant
