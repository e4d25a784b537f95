/*
 * Drives MouseCursor against a fake of the system's display counter and checks the calls made and
 * the values left. Hide lowers the counter at least once and until it is below zero, remembering
 * the first returned value plus one; Restore raises it at least once and until it reaches the
 * remembered value. A counter that does not fit in 16 bits raises an overflow as an
 * UnhandledError.
 */
#include "platform/Failure.h"
#include "platform/MouseCursor.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmorant {
namespace {

// Stands for the system's cursor display counter and counts the calls made on it.
struct FakeDisplayCounter {
    // Wider than 16 bits so that a test can start beyond the range MouseCursor accepts.
    long long counter = 0;
    int calls = 0;
    MouseCursor::ShowCursorFunction Function() {
        // The function keeps a pointer to this object, which must therefore outlive the cursor
        // that calls it.
        return [this](bool show) {
            ++calls;
            counter += show ? 1 : -1;
            return static_cast<int>(counter);
        };
    }
};

struct CursorCase {
    int before;
    int hideCalls;
    int remembered;
    int whileRunning;
    int restoreCalls;
    int after;
};

class CursorExamples : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorExamples, HideAndRestore) {
    const CursorCase& c = GetParam();
    FakeDisplayCounter display{c.before};
    MouseCursor cursor(display.Function());

    cursor.Hide();
    EXPECT_EQ(display.calls, c.hideCalls);
    EXPECT_EQ(cursor.iCursorCount(), c.remembered);
    EXPECT_EQ(display.counter, c.whileRunning);
    EXPECT_LT(display.counter, 0) << "the cursor is hidden while the saver runs";

    // Reset so that the next count covers Restore alone.
    display.calls = 0;
    cursor.Restore();
    EXPECT_EQ(display.calls, c.restoreCalls);
    EXPECT_EQ(display.counter, c.after);
}

// From 2, three lowerings return 1, 0 and -1; the first return plus one gives the remembered 2,
// and three raises lead back to it. From -1 the cursor is already hidden, yet one lowering is made
// and one raise undoes it.
INSTANTIATE_TEST_SUITE_P(ExamplesTable, CursorExamples,
                         ::testing::Values(CursorCase{0, 1, 0, -1, 1, 0}, CursorCase{2, 3, 2, -1, 3, 2},
                                           CursorCase{-1, 1, -1, -2, 1, -1}, CursorCase{-5, 1, -5, -6, 1, -5},
                                           CursorCase{5, 6, 5, -1, 6, 5}));

// Without Hide the remembered value is 0, so -3 takes three raises.
TEST(MouseCursor, RestoreWithoutHideShowsTheCursorUntilTheCounterIsAtLeastZero) {
    for (int before : {-3, -1}) {
        FakeDisplayCounter display{before};
        MouseCursor cursor(display.Function());
        cursor.Restore();
        EXPECT_EQ(display.counter, 0);
        EXPECT_EQ(display.calls, -before);
    }
}

// The raise comes before the comparison, so even 3, already above the remembered 0, goes to 4.
TEST(MouseCursor, RestoreAtOrAboveTheRememberedValueMakesExactlyOneCall) {
    FakeDisplayCounter display{3};
    MouseCursor cursor(display.Function());
    cursor.Restore();
    EXPECT_EQ(display.calls, 1);
    EXPECT_EQ(display.counter, 4);
}

TEST(MouseCursor, CounterOutsideSixteenBitsIsAnOverflowAndLeavesTheMemoryUnwritten) {
    // 32767 before hiding: the first call returns 32766, whose successor still fits; it is the
    // counter of 32768 returned by a raise that overflows.
    FakeDisplayCounter high{40000};
    MouseCursor cursor(high.Function());
    try {
        cursor.Hide();
        FAIL() << "no overflow raised";
    } catch (const UnhandledError& e) {
        EXPECT_TRUE(e.failure().Is(ErrorNumber::Overflow));
    }
    EXPECT_EQ(cursor.iCursorCount(), 0) << "iCursorCount is not written when the first call overflows";
    // The first lowering returns 39999, and the failure stops Hide before a second call.
    EXPECT_EQ(high.calls, 1);
}

TEST(MouseCursor, FirstCounterOf32767HasNoSuccessorAndOverflows) {
    FakeDisplayCounter display{32768}; // the first lowering returns 32767
    MouseCursor cursor(display.Function());
    // 32767 itself fits; the overflow comes from adding one to get the value to remember.
    EXPECT_THROW(cursor.Hide(), UnhandledError);
    EXPECT_EQ(cursor.iCursorCount(), 0);
}

TEST(MouseCursor, LowCounterOverflowsOnRestore) {
    FakeDisplayCounter display{-40000};
    MouseCursor cursor(display.Function());
    // The first raise returns -39999, still below -32768.
    EXPECT_THROW(cursor.Restore(), UnhandledError);
}

} // namespace
} // namespace velmorant
