#include "pictures/colour/InverseCurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace velmorant {

namespace {

// Below this in size a parameter counts as 0 (the inverse divides by it).
constexpr double kTiny = 1e-4;

double Root(double base, double g) {
    return std::pow(base, 1.0 / g);
}

// Where a table of the light at evenly spaced stored values gives light y: of the intervals
// between its entries that hold y, the one nearest the table's white end (the top for a rising
// table, searched from there; the bottom for a falling one), interpolated within; a flat interval
// gives its end nearer white. least and greatest hold, for each entry, the least and greatest
// entry from it to the end the search starts from.
double StoredAt(const std::vector<std::uint16_t>& t, const std::vector<std::uint16_t>& least,
                const std::vector<std::uint16_t>& greatest, bool rising, double y) {
    const std::size_t n = t.size();
    const std::size_t whole = rising ? 0 : n - 1; // the entry whose range spans the whole table
    if (y < least[whole]) {
        return rising ? 0.0 : 1.0;
    }
    if (y > greatest[whole]) {
        return rising ? 1.0 : 0.0;
    }
    // The entries from i to the search's start hold y for i up to some last one, away from the
    // start (they shrink as i moves towards it): the interval there is the one found.
    auto holds = [&](std::size_t i) { return least[i] <= y && y <= greatest[i]; };
    std::size_t lo = 0, hi = n - 1;
    std::size_t j = 0;
    if (rising) {
        while (lo < hi) { // the greatest i whose entries i to n - 1 hold y
            const std::size_t mid = (lo + hi + 1) / 2;
            if (holds(mid)) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        j = std::min(lo, n - 2);
    } else {
        while (lo < hi) { // the least i whose entries 0 to i hold y: the interval ends there
            const std::size_t mid = (lo + hi) / 2;
            if (holds(mid)) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        j = lo == 0 ? 0 : lo - 1;
    }
    const double step = 1.0 / static_cast<double>(n - 1);
    const double x1 = t[j], x2 = t[j + 1];
    if (x1 == x2) {
        return static_cast<double>(rising ? j + 1 : j) * step;
    }
    return (static_cast<double>(j) + (y - x1) / (x2 - x1)) * step;
}

constexpr std::size_t kInverseSamples = 4096;

} // namespace

InverseCurve::InverseCurve(const ToneCurve& curve) : curve_(curve) {
    const std::vector<std::uint16_t>& t = curve_.table;
    if (curve_.kind != ToneCurve::Kind::Table || t.size() < 2) {
        return;
    }
    const bool rising = t.front() < t.back();
    const std::size_t n = t.size();
    std::vector<std::uint16_t> least(n), greatest(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = rising ? n - 1 - k : k;
        const std::size_t previous = rising ? i + 1 : i - 1;
        least[i] = k == 0 ? t[i] : std::min(t[i], least[previous]);
        greatest[i] = k == 0 ? t[i] : std::max(t[i], greatest[previous]);
    }
    table_.resize(kInverseSamples);
    for (std::size_t i = 0; i < kInverseSamples; ++i) {
        // Kept to 16 bits, as Little CMS keeps its inverse tables.
        const double y = static_cast<double>(i) * 65535.0 / static_cast<double>(kInverseSamples - 1);
        table_[i] = std::round(std::clamp(StoredAt(t, least, greatest, rising, y), 0.0, 1.0) * 65535.0) / 65535.0;
    }
}

double InverseCurve::Stored(double y) const {
    const double g = curve_.g, a = curve_.a, b = curve_.b, c = curve_.c, d = curve_.d, e = curve_.e, f = curve_.f;
    switch (curve_.kind) {
    case ToneCurve::Kind::Gamma:
        if (y < 0.0) {
            return std::fabs(curve_.gamma - 1.0) < kTiny ? y : 0.0;
        }
        return Root(y, curve_.gamma);
    case ToneCurve::Kind::Table:
        return StoredOfTable(y);
    case ToneCurve::Kind::Parametric:
        break;
    }
    switch (curve_.function) {
    case 0:
        if (y < 0.0) {
            return std::fabs(g - 1.0) < kTiny ? y : 0.0;
        }
        return std::fabs(g) < kTiny ? 1.0 : Root(y, g);
    case 1: {
        if (std::fabs(g) < kTiny || std::fabs(a) < kTiny || y < 0.0) {
            return 0.0;
        }
        return std::max(0.0, (Root(y, g) - b) / a);
    }
    case 2:
        if (std::fabs(a) < kTiny) {
            return 0.0;
        }
        // Light at or below the offset is the foot of the curve, where its power part starts.
        if (y >= c) {
            return y - c > 0.0 ? (Root(y - c, g) - b) / a : 0.0;
        }
        return -b / a;
    case 3: {
        if (std::fabs(g) < kTiny || std::fabs(a) < kTiny || std::fabs(c) < kTiny) {
            return 0.0;
        }
        const double base = a * d + b;
        const double knee = base < 0.0 ? 0.0 : std::pow(base, g);
        return y >= knee ? (Root(y, g) - b) / a : y / c;
    }
    default: {
        if (std::fabs(a) < kTiny || std::fabs(c) < kTiny) {
            return 0.0;
        }
        if (y >= c * d + f) {
            return y - e < 0.0 ? 0.0 : (Root(y - e, g) - b) / a;
        }
        return (y - f) / c;
    }
    }
}

double InverseCurve::StoredOfTable(double linear) const {
    if (table_.empty()) {
        return linear; // no table: the identity
    }
    // The light to 16 bits first, as Little CMS reads it: near a jump of the inverse this decides
    // which side a light falls on.
    const double word = std::round(std::clamp(linear, 0.0, 1.0) * 65535.0);
    const double at = word * static_cast<double>(kInverseSamples - 1) / 65535.0;
    const auto i = static_cast<std::size_t>(at);
    if (i + 1 >= kInverseSamples) {
        return table_.back();
    }
    const double t = at - static_cast<double>(i);
    return table_[i] * (1.0 - t) + table_[i + 1] * t;
}

} // namespace velmorant
