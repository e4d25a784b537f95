/*
 * Turns the bytes of an ICC profile into a ColourSpace: a matrix to the XYZ connection space and a
 * curve per channel. ReadIccProfile checks the header, then walks the tag table once, noting where
 * the needed tags lie and giving up on lookup-table transforms, and last decodes the noted tags
 * with ReadCurve and ReadXyz. Those two rely on the walk having checked that each tag lies inside
 * the profile, so they test only the tag's own size. A failure at any stage gives nullopt, not a
 * partly filled space.
 */
#include "pictures/colour/IccProfile.h"

#include "pictures/formats/ByteOrder.h"

#include <cmath>
#include <cstring>

namespace velmorant {

namespace {

constexpr std::size_t kHeaderBytes = 128;

// Packs four characters in the order U32 reads them, so the two compare directly: "curv" is
// 0x63757276. The fifth element of the array is the literal's terminator.
constexpr std::uint32_t Signature(const char (&s)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}

// The profile's bytes, read big-endian within its declared size.
class ProfileBytes {
public:
    ProfileBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Size() const { return size_; }
    // Compares against the bytes left after offset, so a huge offset or count cannot wrap round:
    // of 100 bytes, offset 90 leaves 10 and a count of 20 fails.
    bool Has(std::size_t offset, std::size_t count) const { return offset <= size_ && size_ - offset >= count; }
    // The readers below do not check bounds; the caller must have established that the bytes are
    // there.
    std::uint32_t U32(std::size_t at) const { return Be32(data_ + at); }
    std::uint16_t U16(std::size_t at) const { return Be16(data_ + at); }
    // The cast to a signed type comes before the division, so 0xFFFF8000 reads as -32768 / 65536 =
    // -0.5.
    double S15Fixed16(std::size_t at) const { return static_cast<std::int32_t>(U32(at)) / 65536.0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

struct Tag {
    std::size_t offset = 0;
    std::size_t size = 0;
};

std::optional<ToneCurve> ReadCurve(const ProfileBytes& p, const Tag& tag) {
    // Both curve types need 12 bytes before their values: the type, four bytes passed over, and
    // the entry count or function number.
    if (tag.size < 12) {
        return std::nullopt;
    }
    ToneCurve curve;
    const std::uint32_t type = p.U32(tag.offset);
    if (type == Signature("curv")) {
        const std::uint32_t count = p.U32(tag.offset + 8);
        // Dividing the room left avoids multiplying a count from the file, and bounds the table
        // before it is allocated: a tag of 2060 bytes holds at most 1024 entries.
        if ((tag.size - 12) / 2 < count) {
            return std::nullopt;
        }
        if (count == 0) {
            // No entries means the identity curve, hence a gamma of 1.
            curve.gamma = 1.0;
        } else if (count == 1) {
            // A single entry is a gamma, not a table: 0x0233 is 563 / 256, about 2.2.
            curve.gamma = p.U16(tag.offset + 12) / 256.0; // u8Fixed8
            if (curve.gamma <= 0.0) {
                return std::nullopt;
            }
        } else {
            curve.kind = ToneCurve::Kind::Table;
            curve.table.resize(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                curve.table[i] = p.U16(tag.offset + 12 + 2 * std::size_t{i});
            }
        }
        return curve;
    }
    if (type == Signature("para")) {
        static constexpr unsigned kParameters[5] = {1, 3, 4, 5, 7};
        const unsigned function = p.U16(tag.offset + 8);
        if (function > 4 || (tag.size - 12) / 4 < kParameters[function]) {
            return std::nullopt;
        }
        // Parameters a function does not have keep these defaults. Function 0 reads only g,
        // leaving a at 1 and b at 0; function 3 reads g to d, leaving e and f at 0.
        double v[7] = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        for (unsigned i = 0; i < kParameters[function]; ++i) {
            v[i] = p.S15Fixed16(tag.offset + 12 + static_cast<std::size_t>(i) * 4);
        }
        curve.kind = ToneCurve::Kind::Parametric;
        curve.function = static_cast<int>(function);
        curve.g = v[0];
        curve.a = v[1];
        curve.b = v[2];
        curve.c = v[3];
        curve.d = v[4];
        curve.e = v[5];
        curve.f = v[6];
        // A curve that gives no number for some stored value is no curve.
        for (int i = 0; i <= 255; ++i) {
            if (!std::isfinite(curve.Linear(i / 255.0))) {
                return std::nullopt;
            }
        }
        return curve;
    }
    return std::nullopt;
}

bool ReadXyz(const ProfileBytes& p, const Tag& tag, double& x, double& y, double& z) {
    // The three numbers follow 8 bytes of type and padding, 20 bytes in all.
    if (tag.size < 20 || p.U32(tag.offset) != Signature("XYZ ")) {
        return false;
    }
    x = p.S15Fixed16(tag.offset + 8);
    y = p.S15Fixed16(tag.offset + 12);
    z = p.S15Fixed16(tag.offset + 16);
    return true;
}

} // namespace

std::optional<ColourSpace> ReadIccProfile(const std::uint8_t* data, std::size_t size, ProfileUse use) {
    // The header and the tag count after it must be present before either is read.
    if (data == nullptr || size < kHeaderBytes + 4) {
        return std::nullopt;
    }
    const ProfileBytes whole(data, size);
    const std::uint32_t declared = whole.U32(0);
    // A profile cut short of the size it declares is no profile; bytes after it are not its own.
    if (declared < kHeaderBytes + 4 || declared > size || whole.U32(36) != Signature("acsp")) {
        return std::nullopt;
    }
    // From here reads go through the declared size, so a tag reaching into bytes after the profile
    // is refused.
    const ProfileBytes p(data, declared);
    const unsigned major = data[8];
    const std::uint32_t deviceClass = p.U32(12);
    const std::uint32_t space = p.U32(16);
    if (major < 2 || major > 4 || deviceClass == Signature("link") || deviceClass == Signature("abst") ||
        deviceClass == Signature("nmcl") || p.U32(20) != Signature("XYZ ") ||
        (space != Signature("RGB ") && space != Signature("GRAY"))) {
        return std::nullopt;
    }
    const std::uint32_t count = p.U32(kHeaderBytes);
    // Bounds the 12-byte entries the loop reads: a declared size of 3144 leaves 3012 bytes, room
    // for 251 tags.
    if ((p.Size() - kHeaderBytes - 4) / 12 < count) {
        return std::nullopt;
    }
    // The order matters: colorants and curves are reached as kRed + j and kRedCurve + j, and
    // kNeededSignatures follows the same order.
    enum { kRed, kGreen, kBlue, kRedCurve, kGreenCurve, kBlueCurve, kGreyCurve, kNeeded };
    static constexpr std::uint32_t kNeededSignatures[kNeeded] = {
        Signature("rXYZ"), Signature("gXYZ"), Signature("bXYZ"), Signature("rTRC"),
        Signature("gTRC"), Signature("bTRC"), Signature("kTRC")};
    Tag tags[kNeeded];
    bool found[kNeeded] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = kHeaderBytes + 4 + 12 * std::size_t{i};
        const std::uint32_t signature = p.U32(entry);
        const Tag tag{p.U32(entry + 4), p.U32(entry + 8)};
        // Applies to every entry, needed or not, so one tag out of range refuses the whole
        // profile.
        if (!p.Has(tag.offset, tag.size)) {
            return std::nullopt;
        }
        // Lookup-table transforms take precedence over the matrix where a profile has both.
        const std::uint32_t family = signature & 0xFFFFFF00u;
        // The mask drops the last character, so A2B0, A2B1 and A2B2 all match as one family.
        if (family == (Signature("A2B0") & 0xFFFFFF00u) || family == (Signature("D2B0") & 0xFFFFFF00u)) {
            return std::nullopt;
        }
        if (use == ProfileUse::Display &&
            (family == (Signature("B2A0") & 0xFFFFFF00u) || family == (Signature("B2D0") & 0xFFFFFF00u))) {
            return std::nullopt;
        }
        for (int k = 0; k < kNeeded; ++k) {
            // Where a signature occurs twice, the first entry is used.
            if (signature == kNeededSignatures[k] && !found[k]) {
                tags[k] = tag;
                found[k] = true;
            }
        }
    }

    ColourSpace result;
    if (space == Signature("GRAY")) {
        if (!found[kGreyCurve]) {
            return std::nullopt;
        }
        const std::optional<ToneCurve> curve = ReadCurve(p, tags[kGreyCurve]);
        if (!curve) {
            return std::nullopt;
        }
        result.grey = true;
        // A grey is the connection space's white at the curve's luminance.
        static constexpr double kD50[3] = {0.9642, 1.0, 0.8249};
        // Only the first column gets the white, and all three channels get the same curve.
        for (int i = 0; i < 3; ++i) {
            result.toXyz[i][0] = kD50[i];
            result.curves[i] = *curve;
        }
        return result;
    }
    // RGB needs all six tags up to kBlueCurve; the grey curve lies after them and is not asked
    // for.
    for (int k = kRed; k <= kBlueCurve; ++k) {
        if (!found[k]) {
            return std::nullopt;
        }
    }
    for (int j = 0; j < 3; ++j) {
        // Each colorant fills a column of the matrix, its X, Y and Z going to rows 0, 1 and 2.
        if (!ReadXyz(p, tags[kRed + j], result.toXyz[0][j], result.toXyz[1][j], result.toXyz[2][j])) {
            return std::nullopt;
        }
        std::optional<ToneCurve> curve = ReadCurve(p, tags[kRedCurve + j]);
        if (!curve) {
            return std::nullopt;
        }
        result.curves[j] = std::move(*curve);
    }
    return result;
}

} // namespace velmorant
