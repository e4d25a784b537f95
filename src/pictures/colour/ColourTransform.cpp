#include "pictures/colour/ColourTransform.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

namespace {

double SrgbEncoded(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

} // namespace

// Linear light in steps of 1 / kSteps to 8-bit sRGB, made once for every transform: step i holds
// the light from i / kSteps up to the next step, and its value is its middle's.
const std::uint8_t* ColourTransform::EncodeTable() {
    // Made on first use and kept for the process (on the heap: a static array would be file bytes).
    static const std::uint8_t* const table = [] {
        auto* t = new std::uint8_t[kSteps + 1];
        for (int i = 0; i <= kSteps; ++i) {
            const double middle = std::min(1.0, (i + 0.5) / kSteps);
            t[i] = static_cast<std::uint8_t>(std::lround(255.0 * SrgbEncoded(middle)));
        }
        return t;
    }();
    return table;
}

ColourTransform::ColourTransform(const ColourSpace& space) : encode_(EncodeTable()) {
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v <= 255; ++v) {
            // A curve may reach a little past black and white (an offset); half of the range past
            // either is kept, which with the matrix's limit keeps the sums in 32 bits.
            const double light = std::clamp(space.curves[c].Linear(v / 255.0), -0.5, 1.5);
            linear_[c][v] = static_cast<std::int32_t>(std::lround(light * kSteps));
        }
    }
    // From the space's linear light through D50 XYZ to sRGB's; a grey is the same light in every channel.
    double toSrgb[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (!space.grey) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                toSrgb[i][j] = kXyzToSrgb[i][0] * space.toXyz[0][j] + kXyzToSrgb[i][1] * space.toXyz[1][j] +
                               kXyzToSrgb[i][2] * space.toXyz[2][j];
            }
        }
    }
    bool nearIdentity = true;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // No real space needs a coefficient beyond 3.5 in size (a wide-gamut one about 2).
            matrix_[i][j] = static_cast<std::int32_t>(std::lround(std::clamp(toSrgb[i][j], -3.5, 3.5) * kOne));
            // A profile of sRGB's own primaries, written with other rounding, is sRGB.
            nearIdentity = nearIdentity && std::fabs(toSrgb[i][j] - (i == j ? 1.0 : 0.0)) < 0.0005;
        }
    }
    identity_ = nearIdentity;
    for (int c = 0; c < 3 && identity_; ++c) {
        for (std::uint32_t v = 0; v <= 255 && identity_; ++v) {
            identity_ = ((Convert(v * 0x010101u) >> (8 * (2 - c))) & 0xFF) == v;
        }
    }
}

std::uint32_t ColourTransform::Convert(std::uint32_t rgb) const {
    const std::int32_t r = linear_[0][(rgb >> 16) & 0xFF];
    const std::int32_t g = linear_[1][(rgb >> 8) & 0xFF];
    const std::int32_t b = linear_[2][rgb & 0xFF];
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        // Linear light in steps of 1 / kSteps (the arithmetic shift floors, as the table expects).
        const std::int32_t l = (matrix_[i][0] * r + matrix_[i][1] * g + matrix_[i][2] * b) >> kOneBits;
        // Out of sRGB's gamut: clipped to its edge.
        out = (out << 8) | encode_[std::clamp<std::int32_t>(l, 0, kSteps)];
    }
    return out;
}

void ColourTransform::Apply(std::uint32_t* pixels, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t alpha = p >> 24;
        if (alpha == 255) {
            pixels[i] = 0xFF000000u | Convert(p);
        } else if (alpha != 0) {
            // Converted as the colour it stands for, then premultiplied again.
            std::uint32_t straight = 0;
            for (int shift = 16; shift >= 0; shift -= 8) {
                const std::uint32_t c = std::min<std::uint32_t>(255, (((p >> shift) & 0xFF) * 255 + alpha / 2) / alpha);
                straight |= c << shift;
            }
            const std::uint32_t converted = Convert(straight);
            std::uint32_t premultiplied = alpha << 24;
            for (int shift = 16; shift >= 0; shift -= 8) {
                premultiplied |= ((((converted >> shift) & 0xFF) * alpha + 127) / 255) << shift;
            }
            pixels[i] = premultiplied;
        }
    }
}

} // namespace velmorant
