/*
 * Checks how the virtual screen outside the primary monitor is divided into covers, each a
 * rectangle with the index of the monitor it belongs to. One table states the exact covers of
 * small layouts, and two tests fix the choice of the primary and the bounding box. The last test
 * lists no expected covers: it takes the primary and the virtual screen from the functions tested
 * before it and checks rules that hold for each of its layouts.
 */
#include "saver/CoverLayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace velmorant {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in Cover's namespace and
// outside the unnamed one. Without it a failed comparison would print the covers as raw bytes.
void PrintTo(const Cover& c, std::ostream* os) {
    *os << "monitor " << c.monitor << " (" << c.rect.left << ", " << c.rect.top << ")-(" << c.rect.right << ", "
        << c.rect.bottom << ")";
}

namespace {

// Right and bottom are exclusive: (0, 0, 1024, 768) is 1024 wide, and a neighbour starting at 1024
// touches it without overlapping.
MonitorArea Primary(int l, int t, int r, int b) {
    return MonitorArea{ScreenRect{l, t, r, b}, true};
}
MonitorArea Other(int l, int t, int r, int b) {
    return MonitorArea{ScreenRect{l, t, r, b}, false};
}

struct LayoutCase {
    // Appears only in the failure message, not in the test's name, so spaces and punctuation are
    // allowed.
    const char* name;
    std::vector<MonitorArea> monitors;
    // Each cover ends with an index into the monitors above, in the order they are listed; with
    // the primary listed last, the other monitor is 0.
    std::vector<Cover> covers;
};

class Covers : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Covers, AreTheOtherMonitorsAndTheEmptyCornersBesideThem) {
    // Vectors are compared element by element, so the order of the covers is checked as well.
    EXPECT_EQ(CoverLayout(GetParam().monitors), GetParam().covers) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Covers,
    ::testing::Values(
        LayoutCase{"no monitor", {}, {}}, LayoutCase{"one monitor", {Primary(0, 0, 1024, 768)}, {}},
        LayoutCase{"mirrored monitors", {Primary(0, 0, 1024, 768), Other(0, 0, 1024, 768)}, {}},
        LayoutCase{
            "a smaller monitor inside the primary's area", {Primary(0, 0, 1024, 768), Other(0, 0, 800, 600)}, {}},
        // The corner below the smaller monitor lines up with it: one cover down to the primary's bottom.
        LayoutCase{"primary larger, other to the right",
                   {Primary(0, 0, 1024, 768), Other(1024, 0, 1824, 600)},
                   {{{1024, 0, 1824, 768}, 1}}},
        // The strip below the smaller primary lies on no monitor and does not line up with the other.
        LayoutCase{"primary smaller, other to the right",
                   {Primary(0, 0, 800, 600), Other(800, 0, 1824, 768)},
                   {{{800, 0, 1824, 768}, 1}, {{0, 600, 800, 768}, 1}}},
        LayoutCase{"same size, to the left (negative coordinates)",
                   {Primary(0, 0, 1920, 1080), Other(-1920, 0, 0, 1080)},
                   {{{-1920, 0, 0, 1080}, 1}}},
        LayoutCase{"smaller, to the left and lower",
                   {Primary(0, 0, 1920, 1080), Other(-1280, 56, 0, 1080)},
                   {{{-1280, 0, 0, 1080}, 1}}},
        LayoutCase{"above", {Primary(0, 0, 1024, 768), Other(0, -768, 1024, 0)}, {{{0, -768, 1024, 0}, 1}}},
        LayoutCase{"below, wider",
                   {Primary(0, 0, 1024, 768), Other(0, 768, 1280, 1792)},
                   {{{1024, 0, 1280, 768}, 1}, {{0, 768, 1280, 1792}, 1}}},
        LayoutCase{"overlapping the primary's right half",
                   {Primary(0, 0, 1024, 768), Other(512, 0, 1536, 768)},
                   {{{1024, 0, 1536, 768}, 1}}},
        LayoutCase{
            "primary listed last", {Other(1024, 0, 2048, 768), Primary(0, 0, 1024, 768)}, {{{1024, 0, 2048, 768}, 0}}},
        LayoutCase{"three in a row, the primary in the middle",
                   {Other(-800, 0, 0, 600), Primary(0, 0, 1024, 768), Other(1024, 0, 2304, 1024)},
                   {{{-800, 0, 0, 1024}, 0}, {{1024, 0, 2304, 1024}, 2}, {{0, 768, 1024, 1024}, 2}}},
        LayoutCase{
            "an empty monitor rectangle is no monitor", {Primary(0, 0, 1024, 768), Other(1024, 0, 1024, 600)}, {}}));

// The flag comes first, then the monitor at the origin, then the first in the list. The cover for
// monitor 0 reaches down to 1024, though that monitor ends at 768, because the primary is taller.
TEST(CoverLayout, WithoutAPrimaryFlagTheMonitorAtTheOriginIsThePrimary) {
    const std::vector<MonitorArea> monitors{Other(-1024, 0, 0, 768), Other(0, 0, 1280, 1024)};
    EXPECT_EQ(PrimaryMonitor(monitors), 1u);
    EXPECT_EQ(CoverLayout(monitors), (std::vector<Cover>{{{-1024, 0, 0, 1024}, 0}}));
    EXPECT_EQ(PrimaryMonitor({Other(5, 5, 10, 10), Other(20, 20, 30, 30)}), 0u) << "else the first";
    EXPECT_EQ(PrimaryMonitor({}), kNoMonitor);
    // The flag does not help an empty rectangle: it is passed over, and monitor 1 is found at the
    // origin.
    EXPECT_EQ(PrimaryMonitor({Primary(0, 0, 0, 0), Other(0, 0, 800, 600)}), 1u) << "an empty one is no monitor";
}

TEST(CoverLayout, VirtualScreenIsTheBoundingBox) {
    EXPECT_EQ(VirtualScreen({Primary(0, 0, 800, 600), Other(800, 0, 1824, 768), Other(-640, -480, 0, 0)}),
              (ScreenRect{-640, -480, 1824, 768}));
    EXPECT_TRUE(VirtualScreen({}).IsEmpty());
}

// Whatever the layout: the primary and the covers never overlap, and together they fill the
// virtual screen exactly; every other monitor's part beyond the primary is covered by its own covers.
class CoverInvariants : public ::testing::TestWithParam<std::vector<MonitorArea>> {};

TEST_P(CoverInvariants, FillTheVirtualScreenExactly) {
    const auto& monitors = GetParam();
    const std::vector<Cover> covers = CoverLayout(monitors);
    // Needs a layout with at least one monitor that is not empty; otherwise PrimaryMonitor gives
    // kNoMonitor, which is no valid index.
    const ScreenRect primary = monitors[PrimaryMonitor(monitors)].rect;
    const ScreenRect all = VirtualScreen(monitors);
    // The sum starts with the primary, since the covers leave it out. In the first layout 1024 x
    // 768 + 800 x 768 = 1400832, which is 1824 x 768.
    long long area = primary.Area();
    for (std::size_t i = 0; i < covers.size(); ++i) {
        EXPECT_FALSE(covers[i].rect.IsEmpty());
        EXPECT_TRUE(all.Contains(covers[i].rect));
        EXPECT_FALSE(covers[i].rect.Intersects(primary));
        EXPECT_NE(covers[i].monitor, PrimaryMonitor(monitors));
        // Starts after i, so each pair is tested once and no cover is compared with itself.
        for (std::size_t j = i + 1; j < covers.size(); ++j) {
            EXPECT_FALSE(covers[i].rect.Intersects(covers[j].rect)) << i << " and " << j;
        }
        area += covers[i].rect.Area();
    }
    EXPECT_EQ(area, all.Area()) << "disjoint pieces whose areas add up to the whole fill it";

    // Sample the screen: a point on a monitor other than the primary lies on the primary or on a
    // cover; a monitor that does not overlap the primary is covered by covers of its own only.
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        const ScreenRect& r = monitors[m].rect;
        // A monitor that overlaps the primary is not sampled: part of it lies under the primary,
        // where no cover may be, so the count of exactly one below would not hold.
        if (m == PrimaryMonitor(monitors) || r.IsEmpty() || r.Intersects(primary)) {
            continue;
        }
        // Every 37th pixel in both directions, from the top left corner on, keeps the number of
        // checks small. Each sample is a rectangle of one pixel.
        for (int y = r.top; y < r.bottom; y += 37) {
            for (int x = r.left; x < r.right; x += 37) {
                const ScreenRect point{x, y, x + 1, y + 1};
                int owners = 0;
                for (const Cover& c : covers) {
                    if (c.rect.Contains(point)) {
                        ++owners;
                        // Where two monitors overlap, the cover may belong to the one listed
                        // earlier. With monitors at 1024 to 1824 and 1224 to 2024, the columns
                        // 1224 to 1823 are not held against the second one, while its columns from
                        // 1824 on must be its own.
                        bool sharedWithEarlier = false;
                        for (std::size_t e = 0; e < m; ++e) {
                            sharedWithEarlier = sharedWithEarlier || monitors[e].rect.Contains(point);
                        }
                        if (!sharedWithEarlier) {
                            EXPECT_EQ(c.monitor, m);
                        }
                    }
                }
                // Zero would leave a hole on a visible monitor, two would mean overlapping covers.
                EXPECT_EQ(owners, 1) << "monitor " << m << " at " << x << ", " << y;
            }
        }
    }
}

// Includes monitors that touch only at a corner and one far away from the primary, where the
// covers also have to fill the wide area that no monitor shows. In the layout with (512, 384) the
// other monitor overlaps the primary, so only the area checks apply to it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CoverInvariants,
    ::testing::Values(
        std::vector<MonitorArea>{Primary(0, 0, 1024, 768), Other(1024, 0, 1824, 600)},
        std::vector<MonitorArea>{Primary(0, 0, 800, 600), Other(800, 0, 1824, 768)},
        std::vector<MonitorArea>{Primary(0, 0, 1920, 1080), Other(-1280, 300, 0, 1324), Other(1920, -200, 3200, 824)},
        std::vector<MonitorArea>{Primary(0, 0, 1024, 768), Other(200, 768, 1000, 1368), Other(1024, 100, 1824, 700)},
        std::vector<MonitorArea>{Other(0, -1080, 1920, 0), Primary(0, 0, 1920, 1080), Other(0, 1080, 1920, 2160)},
        std::vector<MonitorArea>{Primary(0, 0, 1024, 768), Other(512, 384, 1536, 1152)},
        std::vector<MonitorArea>{Primary(0, 0, 1024, 768), Other(1024, 0, 1824, 600), Other(1224, 0, 2024, 600)},
        std::vector<MonitorArea>{Primary(0, 0, 640, 480), Other(640, 480, 1280, 960), Other(-640, -480, 0, 0)},
        std::vector<MonitorArea>{Primary(0, 0, 1024, 768), Other(-3000, -2000, -2000, -1000)}));

} // namespace
} // namespace velmorant
