#include "platform/Failure.h"
#include "saver/MouseMoveRule.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velmorant {
namespace {

struct MoveCase {
    const char* name;
    std::vector<std::pair<float, float>> before; // events recorded first (none may end the saver)
    std::pair<float, float> move;
    bool ends;
};

class MouseMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MouseMove, EndsOnlyOnAJumpFromAPositionAboveZero) {
    MouseMoveRule rule;
    for (auto [x, y] : GetParam().before) {
        ASSERT_FALSE(rule.Moved(x, y)) << "an earlier event ended the saver";
    }
    EXPECT_EQ(rule.Moved(GetParam().move.first, GetParam().move.second), GetParam().ends) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MouseMove,
    ::testing::Values(
        MoveCase{"first event only records, however far", {}, {900, 700}, false},
        MoveCase{"exactly 3 in both directions", {{100, 100}}, {103, 97}, false},
        MoveCase{"4 to the right", {{100, 100}}, {104, 100}, true}, MoveCase{"4 down", {{100, 100}}, {100, 104}, true},
        MoveCase{"4 up", {{100, 100}}, {100, 96}, true},
        MoveCase{"3.5 counts as more than 3", {{100, 100}}, {103.5f, 100}, true},
        MoveCase{"from the top row", {{100, 0}}, {900, 700}, false},
        MoveCase{"from the left column", {{0, 300}}, {900, 700}, false},
        MoveCase{"judged from the new position after a top-row event", {{100, 0}, {500, 500}}, {510, 500}, true},
        MoveCase{"park at (0, 0) from (5, 5) ends", {{5, 5}}, {0, 0}, true},
        MoveCase{"park at (0, 0) from (2, 3) only records", {{2, 3}}, {0, 0}, false},
        MoveCase{"after a park the next jump only records", {{2, 3}, {0, 0}}, {800, 600}, false},
        MoveCase{"small steps never end it", {{100, 100}, {102, 102}, {104, 104}, {106, 106}}, {108, 108}, false},
        MoveCase{"negative coordinates (a monitor to the left)", {{-50, 100}}, {-500, 100}, false}));

TEST(MouseMoveRule, RecordsTheRoundedPositionAfterTheTest) {
    MouseMoveRule rule;
    EXPECT_FALSE(rule.Moved(10.5f, 11.5f));
    EXPECT_EQ(rule.iLastX(), 10); // half to even
    EXPECT_EQ(rule.iLastY(), 12);
    EXPECT_TRUE(rule.Moved(20, 20));
    EXPECT_EQ(rule.iLastX(), 20) << "the position is stored whatever the outcome";
    EXPECT_EQ(rule.iLastY(), 20);
}

TEST(MouseMoveRule, PositionOutsideSixteenBitsIsAnOverflow) {
    MouseMoveRule rule;
    EXPECT_THROW(rule.Moved(40000.0f, 10.0f), UnhandledError);
}

class CoverMouse : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CoverMouse, EndsOnAJumpAfterTheFirstEventInScreenPixels) {
    CoverMouseRule rule;
    for (auto [x, y] : GetParam().before) {
        ASSERT_FALSE(rule.Moved(x, y)) << "an earlier event ended the saver";
    }
    EXPECT_EQ(rule.Moved(GetParam().move.first, GetParam().move.second), GetParam().ends) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Rules, CoverMouse,
                         ::testing::Values(MoveCase{"first event only records, however far", {}, {1500, 700}, false},
                                           MoveCase{"first event at (0, 0) only records too", {}, {0, 0}, false},
                                           MoveCase{"exactly 3 in both directions", {{1200, 300}}, {1203, 297}, false},
                                           MoveCase{"4 to the right", {{1200, 300}}, {1204, 300}, true},
                                           MoveCase{"4 up", {{1200, 300}}, {1200, 296}, true},
                                           MoveCase{"3.5 counts as more than 3", {{1200, 300}}, {1200, 303.5f}, true},
                                           MoveCase{"a monitor to the left", {{-500, 100}}, {-504, 100}, true},
                                           MoveCase{"a monitor above", {{100, -500}}, {100, -400}, true},
                                           MoveCase{"from the cover's top row", {{1500, 0}}, {1500, 40}, true},
                                           MoveCase{"small steps never end it",
                                                    {{1100, 100}, {1102, 102}, {1104, 104}},
                                                    {1106, 106},
                                                    false}));

TEST(CoverMouseRule, RecordsTheRoundedPositionAfterTheTest) {
    CoverMouseRule rule;
    EXPECT_FALSE(rule.HasRecorded());
    EXPECT_FALSE(rule.Moved(-10.5f, 1011.5f));
    EXPECT_TRUE(rule.HasRecorded());
    EXPECT_EQ(rule.LastX(), -10); // half to even
    EXPECT_EQ(rule.LastY(), 1012);
    EXPECT_TRUE(rule.Moved(-20, 1012));
    EXPECT_EQ(rule.LastX(), -20) << "the position is stored whatever the outcome";
}

TEST(CoverMouseRule, PositionOutsideSixteenBitsIsAnOverflow) {
    CoverMouseRule rule;
    EXPECT_THROW(rule.Moved(-40000.0f, 10.0f), UnhandledError);
}

} // namespace
} // namespace velmorant
