#include "pictures/formats/PictureOrientation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmorant {
namespace {

// A 3 x 2 picture's pixels, numbered by where they are stored, and how each tag shows them: the
// EXIF meanings written out (first row, first column) rather than derived from the code.
//   stored:  1 2 3
//            4 5 6
struct TurnCase {
    int orientation;
    int shownWidth, shownHeight;
    std::vector<std::uint32_t> shown;
};

class TurnsPixels : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnsPixels, AsTheTagSays) {
    const TurnCase& c = GetParam();
    const std::vector<std::uint32_t> stored{1, 2, 3, 4, 5, 6};
    // Whole, and band by band (one row at a time): the same result.
    for (int band : {2, 1}) {
        std::vector<std::uint32_t> shown(6, 0);
        for (int first = 0; first < 2; first += band) {
            TurnRows(c.orientation, stored.data() + first * 3, 3, 2, first, band, shown.data());
        }
        EXPECT_EQ(shown, c.shown) << "band " << band;
    }
    EXPECT_EQ(SwapsSides(c.orientation), c.shownWidth == 2);
}

INSTANTIATE_TEST_SUITE_P(AllTags, TurnsPixels,
                         ::testing::Values(TurnCase{1, 3, 2, {1, 2, 3, 4, 5, 6}},
                                           // mirrored: the first row's right end shows at the left
                                           TurnCase{2, 3, 2, {3, 2, 1, 6, 5, 4}}, TurnCase{3, 3, 2, {6, 5, 4, 3, 2, 1}},
                                           TurnCase{4, 3, 2, {4, 5, 6, 1, 2, 3}},
                                           // the first row is the left column, top down
                                           TurnCase{5, 2, 3, {1, 4, 2, 5, 3, 6}},
                                           // the first row is the right column, top down
                                           TurnCase{6, 2, 3, {4, 1, 5, 2, 6, 3}},
                                           // the first row is the right column, bottom up
                                           TurnCase{7, 2, 3, {6, 3, 5, 2, 4, 1}},
                                           // the first row is the left column, bottom up
                                           TurnCase{8, 2, 3, {3, 6, 2, 5, 1, 4}},
                                           // out of range: as stored
                                           TurnCase{0, 3, 2, {1, 2, 3, 4, 5, 6}},
                                           TurnCase{9, 3, 2, {1, 2, 3, 4, 5, 6}}));

TEST(PictureOrientation, TheStoredRectHoldsExactlyTheShownRectsPixels) {
    // Every rectangle of a 5 x 3 picture, every tag: turning the stored rect's pixels gives the
    // shown rect's pixels of the whole picture turned.
    const int w = 5, h = 3;
    std::vector<std::uint32_t> stored(w * h);
    for (int i = 0; i < w * h; ++i) {
        stored[i] = static_cast<std::uint32_t>(i + 1);
    }
    for (int o = 1; o <= 8; ++o) {
        const int sw = SwapsSides(o) ? h : w;
        const int sh = SwapsSides(o) ? w : h;
        std::vector<std::uint32_t> whole(w * h);
        TurnRows(o, stored.data(), w, h, 0, h, whole.data());
        for (int l = 0; l < sw; ++l) {
            for (int r = l + 1; r <= sw; ++r) {
                for (int t = 0; t < sh; ++t) {
                    for (int b = t + 1; b <= sh; ++b) {
                        const PixelRect part = StoredRectOf(o, w, h, PixelRect{l, t, r, b});
                        ASSERT_GE(part.left, 0);
                        ASSERT_GE(part.top, 0);
                        ASSERT_LE(part.right, w);
                        ASSERT_LE(part.bottom, h);
                        ASSERT_EQ(part.Width() * part.Height(), (r - l) * (b - t));
                        std::vector<std::uint32_t> rows;
                        for (int y = part.top; y < part.bottom; ++y) {
                            for (int x = part.left; x < part.right; ++x) {
                                rows.push_back(stored[y * w + x]);
                            }
                        }
                        std::vector<std::uint32_t> turned(rows.size());
                        TurnRows(o, rows.data(), part.Width(), part.Height(), 0, part.Height(), turned.data());
                        for (int y = t; y < b; ++y) {
                            for (int x = l; x < r; ++x) {
                                ASSERT_EQ(turned[(y - t) * (r - l) + (x - l)], whole[y * sw + x])
                                    << "tag " << o << " rect " << l << "," << t << "-" << r << "," << b;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(PictureOrientation, AnEmptyRectStaysEmpty) {
    EXPECT_EQ(StoredRectOf(6, 10, 20, PixelRect{3, 3, 3, 9}), PixelRect{});
}

// A decoder's metadata: the container's own orientation wherever it is given (the decoder has
// applied the container's transforms and reports what is left), else the photo orientation;
// anything out of 1 to 8 is as stored.
TEST(PictureOrientation, FromADecodersMetadata) {
    const struct {
        std::optional<std::int64_t> own, photo;
        int expected;
    } cases[] = {{std::nullopt, std::nullopt, 1},
                 {std::nullopt, 6, 6},
                 {std::nullopt, 8, 8},
                 {1, 6, 1},
                 {3, 6, 3},
                 {0, 6, 1},
                 {9, 6, 1},
                 {-6, std::nullopt, 1},
                 {std::nullopt, 0, 1},
                 {std::nullopt, 9, 1},
                 {5, std::nullopt, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(OrientationFromMetadata(c.own, c.photo), c.expected)
            << (c.own ? std::to_string(*c.own) : "none") << " / " << (c.photo ? std::to_string(*c.photo) : "none");
    }
}

} // namespace
} // namespace velmorant
