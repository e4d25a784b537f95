#include "pictures/colour/ColourTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmorant {

ColourTransform::ColourTransform(const ColourSpace& space) : ColourTransform(space, DisplayTarget::Srgb()) {}

ColourTransform::ColourTransform(const ColourSpace& space, std::shared_ptr<const DisplayTarget> display)
    : display_(std::move(display)), fineFoot_(display_->FineFoot()) {
    double light[3][256] = {};
    std::int32_t linear[3][256] = {}; // in steps: -kSteps / 2 to 3 * kSteps / 2
    for (int c = 0; c < 3; ++c) {
        encode_[c] = display_->Encode(c);
        for (int v = 0; v <= 255; ++v) {
            // A curve may reach a little past black and white (an offset); half of the range past
            // either is kept, which with the matrix's limit keeps the sums in 32 bits.
            light[c][v] = std::clamp(space.curves[c].Linear(v / 255.0), -0.5, 1.5);
            linear[c][v] = static_cast<std::int32_t>(std::lround(light[c][v] * kSteps));
        }
    }
    // From the space's linear light through D50 XYZ to the display's; a grey is the D50 white's
    // light in every channel, scaled by the grey's.
    const auto& fromXyz = display_->FromXyz();
    double toDisplay[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            toDisplay[i][j] = space.grey ? (i == j ? display_->White()[i] : 0.0)
                                         : fromXyz[i][0] * space.toXyz[0][j] + fromXyz[i][1] * space.toXyz[1][j] +
                                               fromXyz[i][2] * space.toXyz[2][j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // No real pair of spaces needs a coefficient beyond 3.5 in size (a wide-gamut one about 2).
            const double m = std::isfinite(toDisplay[i][j]) ? std::clamp(toDisplay[i][j], -3.5, 3.5) : 0.0;
            // Into sRGB, the products of the light and the coefficient each rounded, as this
            // conversion has always made them, so that its results stay exactly the same. Into a
            // display's space, the products rounded once: a picture's curve and a display's both
            // steep near black (ProPhoto's on Adobe RGB's) need that.
            const auto coefficient = static_cast<std::int32_t>(std::lround(m * kOne));
            for (int v = 0; v <= 255; ++v) {
                part_[i][j][v] =
                    display_->IsSrgb()
                        ? coefficient * linear[j][v]
                        : static_cast<std::int32_t>(std::lround(m * light[j][v] * (double{kSteps} * kOne)));
            }
        }
    }
    // Judged on every level of the cube's edges from black: greys must come back exactly, and red,
    // green, blue and their pairs within a level. A matrix with the display's white leaves greys
    // alone however far its colorants are off, so the saturated colours are what shows them; a
    // real sRGB profile's colorants, rounded otherwise than the standard's, alone move pure green's
    // red half a level.
    static constexpr std::uint32_t kSaturated[6] = {0x010000u, 0x000100u, 0x000001u, 0x010100u, 0x010001u, 0x000101u};
    identity_ = true;
    for (std::uint32_t v = 0; v <= 255 && identity_; ++v) {
        identity_ = Convert(v * 0x010101u) == v * 0x010101u;
        for (int e = 0; e < 6 && identity_; ++e) {
            const std::uint32_t in = v * kSaturated[e], out = Convert(in);
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = static_cast<int>((out >> shift) & 0xFF) - static_cast<int>((in >> shift) & 0xFF);
                identity_ = identity_ && d >= -1 && d <= 1;
            }
        }
    }
}

template <bool kFineFoot> std::uint32_t ColourTransform::ConvertWith(std::uint32_t rgb) const {
    const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        // Linear light in steps, or fine steps (the arithmetic shift floors, as the tables
        // expect); out of the display's gamut, clipped to its edge.
        const std::int32_t sum = part_[i][0][r] + part_[i][1][g] + part_[i][2][b];
        std::int32_t at = 0;
        if constexpr (kFineFoot) {
            // Past the foot an entry is a whole step: the lesser of the two indices is the right
            // one on either side (so written, it takes no branch).
            const std::int32_t s = sum >> kFineShift;
            at = std::min(s, (s >> DisplayTarget::kFineBits) + (kFootEnd - DisplayTarget::kFootSteps));
            at = std::min(std::max(at, 0), DisplayTarget::kFineEntries - 1);
        } else {
            at = std::clamp<std::int32_t>(sum >> kOneBits, 0, kSteps);
        }
        out = (out << 8) | encode_[i][at];
    }
    return out;
}

std::uint32_t ColourTransform::Convert(std::uint32_t rgb) const {
    return fineFoot_ ? ConvertWith<true>(rgb) : ConvertWith<false>(rgb);
}

void ColourTransform::Apply(std::uint32_t* pixels, std::size_t count) const {
    if (fineFoot_) {
        ApplyWith<true>(pixels, count);
    } else {
        ApplyWith<false>(pixels, count);
    }
}

template <bool kFineFoot> void ColourTransform::ApplyWith(std::uint32_t* pixels, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t alpha = p >> 24;
        if (alpha == 255) {
            pixels[i] = 0xFF000000u | ConvertWith<kFineFoot>(p);
        } else if (alpha != 0) {
            // Converted as the colour it stands for, then premultiplied again.
            std::uint32_t straight = 0;
            for (int shift = 16; shift >= 0; shift -= 8) {
                const std::uint32_t c = std::min<std::uint32_t>(255, (((p >> shift) & 0xFF) * 255 + alpha / 2) / alpha);
                straight |= c << shift;
            }
            const std::uint32_t converted = ConvertWith<kFineFoot>(straight);
            std::uint32_t premultiplied = alpha << 24;
            for (int shift = 16; shift >= 0; shift -= 8) {
                premultiplied |= ((((converted >> shift) & 0xFF) * alpha + 127) / 255) << shift;
            }
            pixels[i] = premultiplied;
        }
    }
}

} // namespace velmorant
