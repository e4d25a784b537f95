#include "pictures/colour/DisplayProfile.h"

#include "pictures/colour/EmbeddedProfile.h"
#include "pictures/colour/IccProfile.h"
#include "pictures/colour/InverseCurve.h"

#include <cmath>

namespace velmorant {

namespace {

// A curve the display can be driven through: its light rises from black to white, and turned
// round it takes white's light back to white (a formula with a parameter of about 0 does not).
bool Drivable(const ToneCurve& curve) {
    const double black = curve.Linear(0.0), white = curve.Linear(1.0);
    if (!std::isfinite(black) || !std::isfinite(white) || !(white > black)) {
        return false;
    }
    if (curve.kind == ToneCurve::Kind::Table && curve.table.size() >= 2 && curve.table.front() >= curve.table.back()) {
        return false;
    }
    const double back = InverseCurve(curve).Stored(white);
    return std::isfinite(back) && std::fabs(back - 1.0) < 0.5 / 255.0;
}

} // namespace

std::optional<ColourSpace> ReadDisplayProfile(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxProfileBytes) {
        return std::nullopt;
    }
    std::optional<ColourSpace> space = ReadIccProfile(data, size, ProfileUse::Display);
    if (!space || space->grey) {
        return std::nullopt;
    }
    double inverse[3][3] = {};
    if (!Invert(space->toXyz, inverse)) {
        return std::nullopt;
    }
    for (const ToneCurve& curve : space->curves) {
        if (!Drivable(curve)) {
            return std::nullopt;
        }
    }
    return space;
}

} // namespace velmorant
