#pragma once
// A tone curve turned round, from linear light back to the stored value: a display's curves are
// used so when pictures are converted into its colours. A gamma and ICC's parametric functions
// are inverted by formula, as colour-management modules invert them. A table may be flat in
// places (often at its ends) or turn back: it is inverted monotonically, as Little CMS inverts one,
// taking at each of 4096 evenly spaced lights the greatest stored value that gives it (the least,
// for a table that falls), and the light between those is interpolated. Light beyond the table's
// reach is its dark or its bright end. Portable.

#include "pictures/colour/ColourSpace.h"

#include <cstdint>
#include <vector>

namespace velmorant {

class InverseCurve {
public:
    explicit InverseCurve(const ToneCurve& curve);

    // The stored value, 0 to 1 for light the curve reaches; a formula may give values past them
    // for light it does not reach, which the caller clips.
    double Stored(double linear) const;

private:
    double StoredOfTable(double linear) const;

    ToneCurve curve_;
    std::vector<double> table_; // a table's inverse: the stored value at 4096 evenly spaced lights
};

} // namespace velmorant
