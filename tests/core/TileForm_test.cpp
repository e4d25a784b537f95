/*
 * Checks where TileForm paints copies of a picture on a surface, using a surface that records each
 * paint call and a carrier whose size the test chooses. The walk goes column by column, top to
 * bottom, and a tile is painted while its corner has not passed the surface's limit, the limit
 * itself included. The tests cover start offsets, zero and negative steps, rounding, when sizes
 * are read again, and the 16-bit range.
 */
#include "setup/TileForm.h"

#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velmorant {
namespace {

struct Call {
    PictureRef picture;
    double x, y, width, height;
};

class RecordingSurface : public TileSurface {
public:
    RecordingSurface(double w, double h) : width(w), height(h) {}
    double ScaleWidth() const override {
        // Counted so a test can see how often the limit is read; the counters are mutable because
        // the getters are const.
        ++widthReads;
        return width;
    }
    double ScaleHeight() const override {
        ++heightReads;
        return height;
    }
    void PaintPicture(PictureRef picture, double x, double y, double w, double h) override {
        calls.push_back({picture, x, y, w, h});
        // Turns a walk that never ends into a failed test: the call after the first 100000 throws
        // instead of hanging the run.
        if (calls.size() > 100000) {
            throw std::runtime_error("does not end");
        }
    }
    double width, height;
    mutable int widthReads = 0;
    mutable int heightReads = 0;
    std::vector<Call> calls;
};

class Carrier : public TileCarrier {
public:
    Carrier(double w, double h) : width(w), height(h) {}
    // A function, when set, replaces the fixed size, so a test can let the size change between
    // reads.
    double Width() const override { return onWidth ? onWidth() : width; }
    double Height() const override { return onHeight ? onHeight() : height; }
    // Built from the address of the carrier's own member, which gives each carrier a picture
    // distinct from the others'.
    PictureRef Picture() const override { return PictureRef{&tag}; }
    double width, height;
    std::function<double()> onWidth, onHeight;
    int tag = 0;
};

// Keeps the corners in the order of painting, so comparing them checks the order as well as the
// positions.
std::vector<std::pair<double, double>> Corners(const RecordingSurface& s) {
    std::vector<std::pair<double, double>> out;
    for (const Call& c : s.calls) {
        out.emplace_back(c.x, c.y);
    }
    return out;
}

using Corners_t = std::vector<std::pair<double, double>>;

TEST(TileForm, SetupWindowGetsSixteenTilesColumnByColumn) {
    // Steps of 1284 give 0, 1284, 2568 and 3852; the next, 5136, is past both 4992 and 4632, which
    // makes four columns of four rows.
    RecordingSurface window(4992, 4632);
    Carrier image2(1284, 1284);
    TileForm(window, image2, 0);
    Corners_t expected;
    for (double x : {0, 1284, 2568, 3852}) {
        for (double y : {0, 1284, 2568, 3852}) {
            expected.emplace_back(x, y);
        }
    }
    EXPECT_EQ(Corners(window), expected);
    for (const Call& c : window.calls) {
        EXPECT_EQ(c.picture, image2.Picture());
        EXPECT_EQ(c.width, 1284);
        EXPECT_EQ(c.height, 1284);
    }
    // The column limit once, the row limit again for every column.
    EXPECT_EQ(window.widthReads, 1);
    EXPECT_EQ(window.heightReads, 4);
}

TEST(TileForm, WindowSmallerThanATileGetsOneTileAtTheCorner) {
    RecordingSurface window(500, 300);
    Carrier image(1284, 1284);
    TileForm(window, image, 0);
    EXPECT_EQ(Corners(window), (Corners_t{{0, 0}}));
}

// The limit counts as inside: the column at 2568 and the row at 1284 are painted although they
// start right on the edge.
TEST(TileForm, ExactMultipleGetsAColumnAndARowStartingOnTheEdge) {
    RecordingSurface window(2568, 1284);
    Carrier image(1284, 1284);
    TileForm(window, image, 0);
    EXPECT_EQ(Corners(window), (Corners_t{{0, 0}, {0, 1284}, {1284, 0}, {1284, 1284}, {2568, 0}, {2568, 1284}}));
}

// The offset moves the rows only. From 100 they start at 100, 1384 and 2668, and 3952 is past
// 3000; from -200 the next after 2368 would be 3652.
TEST(TileForm, VerticalStartMovesEveryRow) {
    RecordingSurface down(1000, 3000);
    Carrier image(1284, 1284);
    TileForm(down, image, 100);
    EXPECT_EQ(Corners(down), (Corners_t{{0, 100}, {0, 1384}, {0, 2668}}));

    RecordingSurface up(1000, 3000);
    TileForm(up, image, -200);
    EXPECT_EQ(Corners(up), (Corners_t{{0, -200}, {0, 1084}, {0, 2368}}));
}

// A step of 0 would never reach the limit, so that direction gets a single pass while the other
// still walks normally.
TEST(TileForm, ZeroStepDrawsOnceInsteadOfForEver) {
    RecordingSurface window(4992, 4632);
    Carrier flat(1284, 0);
    TileForm(window, flat, 0);
    EXPECT_EQ(Corners(window), (Corners_t{{0, 0}, {1284, 0}, {2568, 0}, {3852, 0}}));

    RecordingSurface narrow(4992, 4632);
    Carrier thin(0, 1284);
    TileForm(narrow, thin, 0);
    EXPECT_EQ(Corners(narrow), (Corners_t{{0, 0}, {0, 1284}, {0, 2568}, {0, 3852}}));

    RecordingSurface both(4992, 4632);
    Carrier empty(0, 0);
    TileForm(both, empty, 0);
    EXPECT_EQ(Corners(both), (Corners_t{{0, 0}}));
}

TEST(TileForm, NegativeStepRunsDownToTheLimit) {
    // A step that points away from the limit never starts.
    RecordingSurface window(4992, 4632);
    Carrier backwards(-1284, 1284);
    TileForm(window, backwards, 0);
    EXPECT_TRUE(window.calls.empty());

    // A negative limit is reached by a negative step, the limit included.
    RecordingSurface mirrored(-100, -100);
    // Columns run 0, -50, -100 and rows 0, -100, which gives six tiles.
    Carrier image(-50, -100);
    TileForm(mirrored, image, 0);
    EXPECT_EQ(Corners(mirrored), (Corners_t{{0, 0}, {0, -100}, {-50, 0}, {-50, -100}, {-100, 0}, {-100, -100}}));
}

TEST(TileForm, LimitsAndStepsRoundToTheNearestWholeNumberButTheTileSizePassesAsItIs) {
    // 2568.5 rounds to the even 2568: the column on the edge is still drawn.
    RecordingSurface window(2568.5, 100);
    // The step is 1283.6 rounded to 1284, yet the painted width stays 1283.6. In the second part
    // 2567.4 rounds to 2567, so the column at 2568 falls away.
    Carrier image(1283.6, 1284);
    TileForm(window, image, 0);
    EXPECT_EQ(Corners(window), (Corners_t{{0, 0}, {1284, 0}, {2568, 0}}));
    EXPECT_EQ(window.calls[0].width, 1283.6);

    RecordingSurface shorter(2567.4, 100);
    TileForm(shorter, image, 0);
    EXPECT_EQ(Corners(shorter), (Corners_t{{0, 0}, {1284, 0}}));
}

TEST(TileForm, RowStepIsReadAgainForEveryColumnAndSizesForEveryCall) {
    RecordingSurface window(2000, 2000);
    Carrier image(1000, 1000);
    int heightReads = 0;
    // 1000 for the first column's reads, 2000 afterwards.
    image.onHeight = [&] { return ++heightReads <= 4 ? 1000.0 : 2000.0; };
    TileForm(window, image, 0);
    // Column 0: step 1000 (rows 0, 1000, 2000); column 1000: step 2000 (rows 0, 2000); ...
    ASSERT_GE(window.calls.size(), 5u);
    EXPECT_EQ(window.calls[0].y, 0);
    EXPECT_EQ(window.calls[1].y, 1000);
    EXPECT_EQ(window.calls[2].y, 2000);
    EXPECT_EQ(window.calls[3].x, 1000);
    EXPECT_EQ(window.calls[3].y, 0);
    EXPECT_EQ(window.calls[4].y, 2000);
    // The height passed with a call is the carrier's at that moment.
    EXPECT_EQ(window.calls[0].height, 1000);
    EXPECT_EQ(window.calls[4].height, 2000);
}

TEST(TileForm, SixteenBitLimits) {
    // Sizes outside the 16-bit range are an overflow, the program's error 6.
    RecordingSurface huge(40000, 100);
    Carrier image(1284, 1284);
    try {
        TileForm(huge, image, 0);
        ADD_FAILURE() << "no overflow";
    } catch (const UnhandledError& e) {
        EXPECT_EQ(e.failure().number, 6);
    }
    RecordingSurface window(100, 100);
    // The start offset and the rounded tile size are held to the same range as the surface: 40000
    // and 33000 both throw.
    EXPECT_THROW(TileForm(window, image, 40000), UnhandledError);
    Carrier wide(33000, 100);
    EXPECT_THROW(TileForm(window, wide, 0), UnhandledError);

    // A counter that would step past 32767 has passed the limit: the walk ends there.
    RecordingSurface edge(32767, 10);
    Carrier big(20000, 20);
    TileForm(edge, big, 0);
    EXPECT_EQ(Corners(edge), (Corners_t{{0, 0}, {20000, 0}}));

    RecordingSurface low(10, -32768);
    Carrier down(20, -20000);
    TileForm(low, down, 0);
    EXPECT_EQ(Corners(low), (Corners_t{{0, 0}, {0, -20000}}));
}

} // namespace
} // namespace velmorant
