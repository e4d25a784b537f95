#include "pictures/colour/DisplayTarget.h"

#include "pictures/colour/ColourTransform.h"
#include "pictures/colour/InverseCurve.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmorant {

namespace {

double SrgbEncoded(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// The 8-bit value of each step of light, its middle's; with a fine foot, the foot's fine steps
// each have their own, and the first one has black's, since exact black (and all that is clipped
// to it) is by far the light that step holds most.
std::vector<std::uint8_t> Table(const std::function<double(double)>& stored, bool fineFoot) {
    using T = DisplayTarget;
    auto level = [&](double light) {
        const double v = stored(std::min(1.0, light));
        return static_cast<std::uint8_t>(std::isfinite(v) ? std::lround(255.0 * std::clamp(v, 0.0, 1.0)) : 0);
    };
    std::vector<std::uint8_t> table;
    table.reserve(fineFoot ? T::kFineEntries : T::kCoarseEntries);
    const int coarseFrom = fineFoot ? T::kFootSteps : 0;
    if (fineFoot) {
        for (int s = 0; s < T::kFootSteps * T::kFine; ++s) {
            table.push_back(level(s == 0 ? 0.0 : (s + 0.5) / (double{T::kSteps} * T::kFine)));
        }
    }
    for (int l = coarseFrom; l <= T::kSteps; ++l) {
        table.push_back(level((l + 0.5) / T::kSteps));
    }
    return table;
}

// Whether a curve's coarse table is off anywhere in the foot by more than half a level.
bool NeedsFineFoot(const InverseCurve& inverse) {
    using T = DisplayTarget;
    for (int s = 0; s < T::kFootSteps * T::kFine; ++s) {
        const double fine = s == 0 ? 0.0 : (s + 0.5) / (double{T::kSteps} * T::kFine);
        const double coarse = (s / T::kFine + 0.5) / T::kSteps;
        if (255.0 * std::fabs(inverse.Stored(fine) - inverse.Stored(coarse)) > 0.5) {
            return true;
        }
    }
    return false;
}

bool SameCurve(const ToneCurve& x, const ToneCurve& y) {
    return x.kind == y.kind && x.gamma == y.gamma && x.table == y.table && x.function == y.function && x.g == y.g &&
           x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e && x.f == y.f;
}

} // namespace

std::shared_ptr<const DisplayTarget> DisplayTarget::Srgb() {
    // Made on first use and kept for the process.
    static const std::shared_ptr<const DisplayTarget> srgb = [] {
        std::shared_ptr<DisplayTarget> t(new DisplayTarget);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                t->fromXyz_[i][j] = kXyzToSrgb[i][j];
            }
        }
        t->tables_[0] = Table(SrgbEncoded, false);
        t->encode_[0] = t->encode_[1] = t->encode_[2] = t->tables_[0].data();
        t->srgb_ = true;
        return t;
    }();
    return srgb;
}

std::shared_ptr<const DisplayTarget> DisplayTarget::For(const std::optional<ColourSpace>& display) {
    if (!display || display->grey) {
        return Srgb();
    }
    std::shared_ptr<DisplayTarget> t(new DisplayTarget);
    if (!Invert(display->toXyz, t->fromXyz_)) {
        return Srgb();
    }
    static constexpr double kD50[3] = {0.9642, 1.0, 0.8249};
    for (int i = 0; i < 3; ++i) {
        t->white_[i] = t->fromXyz_[i][0] * kD50[0] + t->fromXyz_[i][1] * kD50[1] + t->fromXyz_[i][2] * kD50[2];
    }
    // A table per distinct curve (most displays have one curve for all three channels), with a
    // fine foot for all when any curve needs one.
    const InverseCurve inverses[3] = {InverseCurve(display->curves[0]), InverseCurve(display->curves[1]),
                                      InverseCurve(display->curves[2])};
    t->fineFoot_ = std::any_of(inverses, inverses + 3, NeedsFineFoot);
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < c && t->encode_[c] == nullptr; ++k) {
            if (SameCurve(display->curves[k], display->curves[c])) {
                t->encode_[c] = t->encode_[k];
            }
        }
        if (t->encode_[c] == nullptr) {
            const InverseCurve& inverse = inverses[c];
            t->tables_[c] = Table([&](double light) { return inverse.Stored(light); }, t->fineFoot_);
            t->encode_[c] = t->tables_[c].data();
        }
    }
    // A display that is sRGB to within the tables keeps today's target, and so every picture's
    // values exactly as on an sRGB display.
    std::shared_ptr<const DisplayTarget> candidate = std::move(t);
    if (ColourTransform(SrgbSpace(), candidate).Identity()) {
        return Srgb();
    }
    return candidate;
}

} // namespace velmorant
