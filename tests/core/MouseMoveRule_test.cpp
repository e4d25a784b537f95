/*
 * Checks which mouse positions end a running saver and which are merely recorded. Two
 * parameterised suites replay a short list of events into a fresh MouseMoveRule, require that none
 * of them ends the saver, and then compare the answer to one last event with the expected one. The
 * first suite feeds the saver window alone; the second mixes window events, cover events and
 * parks, which all work on the same stored position. Plain tests look at the rounded position left
 * behind and at the exception for one that does not fit. Order matters, because an event is judged
 * from the position stored before it.
 */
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

// The window's rule needs a recorded position above zero in both x and y, and then a difference of
// more than 3 in either one.
TEST_P(MouseMove, EndsOnlyOnAJumpFromAPositionAboveZero) {
    MouseMoveRule rule;
    for (auto [x, y] : GetParam().before) {
        // ASSERT_FALSE leaves the test body at once: after a wrong early answer the final move
        // would be judged from a history the row does not describe.
        ASSERT_FALSE(rule.Moved(x, y)) << "an earlier event ended the saver";
    }
    EXPECT_EQ(rule.Moved(GetParam().move.first, GetParam().move.second), GetParam().ends) << GetParam().name;
}

// The threshold of 3 is exclusive: (100, 100) to (103, 97) differs by exactly 3 each way and goes
// on, while 104 differs by 4 and ends. The small steps add up to 8 from the start, yet each is
// only 2 from the position just stored. A park from (2, 3) stores (0, 0), so the later jump to
// (800, 600) starts from zero and is not judged.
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

// Half values go to the even neighbour, so 10.5 is stored as 10 and 11.5 as 12. The event at (20,
// 20) is then 10 and 8 away, which ends the saver and still replaces the record.
TEST(MouseMoveRule, RecordsTheRoundedPositionAfterTheTest) {
    MouseMoveRule rule;
    EXPECT_FALSE(rule.Moved(10.5f, 11.5f));
    EXPECT_EQ(rule.iLastX(), 10); // half to even
    EXPECT_EQ(rule.iLastY(), 12);
    EXPECT_TRUE(rule.Moved(20, 20));
    EXPECT_EQ(rule.iLastX(), 20) << "the position is stored whatever the outcome";
    EXPECT_EQ(rule.iLastY(), 20);
}

// 40000 is above 32767, the largest signed 16-bit value. The throw comes on the very first event,
// so the range holds even with no earlier position to compare with.
TEST(MouseMoveRule, PositionOutsideSixteenBitsIsAnOverflow) {
    MouseMoveRule rule;
    EXPECT_THROW(rule.Moved(40000.0f, 10.0f), UnhandledError);
}

// The saver window and the covers share one record; a park lets the covers' next event only record.
enum class Where { Window, Cover, Park };
struct DeskEvent {
    Where where;
    float x = 0;
    float y = 0;
};
DeskEvent W(float x, float y) {
    return {Where::Window, x, y};
}
DeskEvent C(float x, float y) {
    return {Where::Cover, x, y};
}
// A park carries no position: Apply does not read its x and y, which stay at their default of 0.
// The window event that follows a park is written in the rows as its own W(0, 0).
const DeskEvent kPark{Where::Park};

// A park has no verdict of its own and reports false, so it can stand in a before list, where a
// true would fail the test.
bool Apply(MouseMoveRule& rule, const DeskEvent& e) {
    switch (e.where) {
    case Where::Window:
        return rule.Moved(e.x, e.y);
    case Where::Cover:
        return rule.MovedOverCover(e.x, e.y);
    case Where::Park:
        rule.Parked();
        return false;
    }
    // Reached only if where holds a value outside the three enumerators, since each case above
    // returns.
    return false;
}

struct DeskCase {
    const char* name;
    std::vector<DeskEvent> before; // none of them may end the saver
    DeskEvent move;
    bool ends;
};

class DeskMouse : public ::testing::TestWithParam<DeskCase> {};

TEST_P(DeskMouse, OneRecordForTheSaverWindowAndEveryCover) {
    MouseMoveRule rule;
    for (const DeskEvent& e : GetParam().before) {
        ASSERT_FALSE(Apply(rule, e)) << "an earlier event ended the saver";
    }
    EXPECT_EQ(Apply(rule, GetParam().move), GetParam().ends) << GetParam().name;
}

// Over a cover the recorded position may be zero or negative: (1500, 0) to (1500, 40) ends. What
// counts instead is whether an event was recorded since the last park. After C(-500, 100) a window
// event only records, as the stored x is not above zero, but W(5, 100) to C(-300, 100) ends. A
// park does not erase the position, so W(0, 0) after C(1500, 300) and a park is still a jump.
INSTANTIATE_TEST_SUITE_P(
    Rules, DeskMouse,
    ::testing::Values(
        DeskCase{"a cover's first event only records, however far", {}, C(1500, 700), false},
        DeskCase{"a cover's first event at (0, 0) only records too", {}, C(0, 0), false},
        DeskCase{"exactly 3 in both directions over a cover", {C(1200, 300)}, C(1203, 297), false},
        DeskCase{"4 to the right over a cover", {C(1200, 300)}, C(1204, 300), true},
        DeskCase{"4 up over a cover", {C(1200, 300)}, C(1200, 296), true},
        DeskCase{"3.5 counts as more than 3 over a cover", {C(1200, 300)}, C(1200, 303.5f), true},
        DeskCase{"a monitor to the left", {C(-500, 100)}, C(-504, 100), true},
        DeskCase{"a monitor above", {C(100, -500)}, C(100, -400), true},
        DeskCase{"from the cover's top row", {C(1500, 0)}, C(1500, 40), true},
        DeskCase{
            "small steps over a cover never end it", {C(1100, 100), C(1102, 102), C(1104, 104)}, C(1106, 106), false},
        DeskCase{"from the primary onto a cover in one event", {W(200, 200)}, C(1500, 300), true},
        DeskCase{"from the primary's corner, recorded by an event, onto a cover", {W(0, 0)}, C(1500, 300), true},
        DeskCase{"3 pixels across the border onto a cover", {W(1022, 300)}, C(1025, 300), false},
        DeskCase{"4 pixels across the border onto a cover", {W(1022, 300)}, C(1026, 300), true},
        DeskCase{"after a park a cover's first event only records", {W(200, 200), kPark}, C(1500, 300), false},
        DeskCase{
            "after the park's own event a jump onto a cover ends it", {W(2, 3), kPark, W(0, 0)}, C(1500, 300), true},
        DeskCase{"from a cover back onto the primary", {C(1500, 300)}, W(200, 200), true},
        DeskCase{"the park after a cover's event ends it", {C(1500, 300), kPark}, W(0, 0), true},
        DeskCase{"from a monitor to the left onto the primary only records", {C(-500, 100)}, W(200, 200), false},
        DeskCase{"and the next jump over the primary ends it", {C(-500, 100), W(200, 200)}, W(300, 300), true},
        DeskCase{"from the primary onto a monitor to the left", {W(5, 100)}, C(-300, 100), true}));

// The flag and the coordinates live separately: Parked() clears the flag but leaves the stored
// -20, from which the next window event is still judged.
TEST(MouseMoveRule, ACoverRecordsTheRoundedPositionAfterTheTest) {
    MouseMoveRule rule;
    EXPECT_FALSE(rule.RecordedSincePark());
    EXPECT_FALSE(rule.MovedOverCover(-10.5f, 1011.5f));
    EXPECT_TRUE(rule.RecordedSincePark());
    EXPECT_EQ(rule.iLastX(), -10); // half to even
    EXPECT_EQ(rule.iLastY(), 1012);
    EXPECT_TRUE(rule.MovedOverCover(-20, 1012));
    EXPECT_EQ(rule.iLastX(), -20) << "the position is stored whatever the outcome";
    rule.Parked();
    EXPECT_FALSE(rule.RecordedSincePark());
    EXPECT_EQ(rule.iLastX(), -20) << "a park keeps the record until its own event comes";
}

// -40000 is below -32768. Covers can report negative positions, so the lower bound matters as much
// as the upper one.
TEST(MouseMoveRule, APositionOverACoverOutsideSixteenBitsIsAnOverflow) {
    MouseMoveRule rule;
    EXPECT_THROW(rule.MovedOverCover(-40000.0f, 10.0f), UnhandledError);
}

} // namespace
} // namespace velmorant
