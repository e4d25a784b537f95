#include "saver/SlideshowWalk.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace velmorant {
namespace {

// The store as a table of slot paths, and a record of every read and every picture put up.
class FakeHost final {
public:
    std::map<int, std::wstring> paths;
    std::set<int> failingReads;
    std::vector<int> reads;
    std::vector<std::pair<int, std::wstring>> putUp;

    Expected<std::wstring> ReadSlotPath(const PictureSlot& slot) {
        reads.push_back(slot.number);
        if (failingReads.count(slot.number)) {
            return Failure::Of(ErrorNumber::SettingsFailure);
        }
        auto it = paths.find(slot.number);
        return it == paths.end() ? std::wstring() : it->second;
    }
};

// One tick of the walk over the host's store; the picture it gives back is put up from the slot
// read last.
void Tick(SlideshowState& state, FakeHost& host) {
    if (auto path = WalkToNextPicture(state, [&host](const PictureSlot& slot) { return host.ReadSlotPath(slot); })) {
        host.putUp.emplace_back(host.reads.back(), *path);
    }
}

// Gives each slot a different path, so a picture put up with another slot's path is noticed.
std::wstring PathOf(int slot) {
    return L"C:\\pictures\\slot" + std::to_wstring(slot) + L".jpg";
}

// One tick: the slot put up (0 for nothing new) and the counter after it.
struct TickResult {
    int shown;
    int counter;
    bool operator==(const TickResult&) const = default;
};

// Googletest finds this operator through the type's namespace and uses it to print readable values
// when a comparison fails.
std::ostream& operator<<(std::ostream& os, const TickResult& t) {
    return os << "{shown " << t.shown << ", counter " << t.counter << "}";
}

struct WalkCase {
    const char* name;
    std::vector<int> filled;
    std::vector<TickResult> ticks;
};

class SlideshowWalkTable : public ::testing::TestWithParam<WalkCase> {};

TEST_P(SlideshowWalkTable, ShowsTheFilledSlotsInOrderOnePerTick) {
    const WalkCase& c = GetParam();
    FakeHost host;
    for (int n : c.filled) {
        host.paths[n] = PathOf(n);
    }
    SlideshowState state;
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
        host.putUp.clear();
        Tick(state, host);
        ASSERT_LE(host.putUp.size(), 1u) << "at most one picture per tick";
        TickResult got{host.putUp.empty() ? 0 : host.putUp.front().first, state.iCounter1};
        EXPECT_EQ(got, c.ticks[i]) << "tick " << i + 1;
        if (!host.putUp.empty()) {
            EXPECT_EQ(host.putUp.front().second, PathOf(got.shown));
        }
    }
}

// A tick that runs past slot 20 ends there and does not go on to slot 1. With only 19 filled, the
// first tick leaves 19, the second finds 20 empty and shows nothing, and the third starts over.
// Slot 20 itself leaves 0 at once, so no idle tick follows it. The case names become part of the
// test names and must be unique, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Slots, SlideshowWalkTable,
    ::testing::Values(
        // 1, 2, 3, nothing new (the walk passes 4..20 and wraps), 1, ...
        WalkCase{"OneTwoThree", {1, 2, 3}, {{1, 1}, {2, 2}, {3, 3}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 0}, {1, 1}}},
        // slots 1 and 2 are passed within the first tick; 20 sends the walk back to 1
        WalkCase{"ThreeAndTwenty", {3, 20}, {{3, 3}, {20, 0}, {3, 3}, {20, 0}, {3, 3}, {20, 0}}},
        // every second tick puts slot 1 up again
        WalkCase{"OnlyOne", {1}, {{1, 1}, {0, 0}, {1, 1}, {0, 0}, {1, 1}}},
        // every tick puts slot 20 up again
        WalkCase{"OnlyTwenty", {20}, {{20, 0}, {20, 0}, {20, 0}, {20, 0}}},
        WalkCase{"AllEmpty", {}, {{0, 0}, {0, 0}, {0, 0}}},
        WalkCase{"Nineteen", {19}, {{19, 19}, {0, 0}, {19, 19}, {0, 0}}},
        WalkCase{"NineteenAndTwenty", {19, 20}, {{19, 19}, {20, 0}, {19, 19}, {20, 0}}},
        WalkCase{"OneAndTwenty", {1, 20}, {{1, 1}, {20, 0}, {1, 1}, {20, 0}}},
        WalkCase{"Every",
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
                 {{1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},
                  {8, 8},   {9, 9},   {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14},
                  {15, 15}, {16, 16}, {17, 17}, {18, 18}, {19, 19}, {20, 0},  {1, 1}}}),
    [](const ::testing::TestParamInfo<WalkCase>& param) { return std::string(param.param.name); });

TEST(SlideshowWalk, AllEmptyReadsEveryKeyOncePerTickAndEndsAtZero) {
    FakeHost host;
    SlideshowState state;
    for (int tick = 0; tick < 3; ++tick) {
        host.reads.clear();
        Tick(state, host);
        std::vector<int> expected;
        for (int n = 1; n <= kSlotCount; ++n) {
            expected.push_back(n);
        }
        EXPECT_EQ(host.reads, expected) << "tick " << tick + 1;
        EXPECT_EQ(state.iCounter1, 0);
        EXPECT_TRUE(host.putUp.empty());
    }
}

TEST(SlideshowWalk, ReadsOnlyTheSlotsItVisits) {
    FakeHost host;
    host.paths = {{3, PathOf(3)}, {20, PathOf(20)}};
    SlideshowState state;
    Tick(state, host);
    EXPECT_EQ(host.reads, (std::vector<int>{1, 2, 3}));
    host.reads.clear();
    Tick(state, host);
    EXPECT_EQ(host.reads, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    host.reads.clear();
    Tick(state, host);
    EXPECT_EQ(host.reads, (std::vector<int>{1, 2, 3}));
}

TEST(SlideshowWalk, CounterBetweenTicksIsAlwaysZeroToNineteen) {
    // Every pattern of filled slots over a cycle of ticks; a cheap pseudo-random walk over masks.
    std::uint32_t seed = 12345;
    for (int pattern = 0; pattern < 400; ++pattern) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t mask = pattern < 2 ? (pattern == 0 ? 0u : 0xFFFFFu) : (seed >> 4) & 0xFFFFFu;
        FakeHost host;
        for (int n = 1; n <= kSlotCount; ++n) {
            if (mask & (1u << (n - 1))) {
                host.paths[n] = PathOf(n);
            }
        }
        SlideshowState state;
        for (int tick = 0; tick < 45; ++tick) {
            host.putUp.clear();
            host.reads.clear();
            Tick(state, host);
            ASSERT_GE(state.iCounter1, 0) << "mask " << mask;
            ASSERT_LE(state.iCounter1, 19) << "mask " << mask;
            ASSERT_LE(host.putUp.size(), 1u);
            ASSERT_GE(host.reads.size(), 1u);
            ASSERT_LE(host.reads.size(), 20u);
            // The counter names the slot put up, or 0 after slot 20 or after a tick with nothing new.
            if (!host.putUp.empty()) {
                const int shown = host.putUp.front().first;
                EXPECT_EQ(state.iCounter1, shown == 20 ? 0 : shown);
                EXPECT_TRUE(mask & (1u << (shown - 1)));
            } else {
                EXPECT_EQ(state.iCounter1, 0);
            }
        }
    }
}

TEST(SlideshowWalk, SlotChangedBetweenTicksIsReadAtItsNextVisit) {
    FakeHost host;
    host.paths = {{1, PathOf(1)}, {2, PathOf(2)}};
    SlideshowState state;
    Tick(state, host); // 1
    host.paths[2] = L"D:\\other\\changed.bmp";
    host.paths[5] = PathOf(5); // a slot filled ahead of the walk
    host.paths.erase(1);       // and one emptied behind it
    Tick(state, host);
    ASSERT_EQ(host.putUp.back(), std::make_pair(2, std::wstring(L"D:\\other\\changed.bmp")));
    EXPECT_EQ(state.sSlotPath[2], L"D:\\other\\changed.bmp");
    Tick(state, host);
    EXPECT_EQ(host.putUp.back(), std::make_pair(5, PathOf(5)));
    Tick(state, host);
    EXPECT_EQ(state.iCounter1, 0) << "5 was the last filled slot: the tick passes 6..20";
    // Slot 1 was emptied behind the walk: its next visit reads that and passes on to slot 2.
    Tick(state, host);
    EXPECT_EQ(host.putUp.back().first, 2);
    EXPECT_EQ(state.sSlotPath[1], L"");
}

TEST(SlideshowWalk, EveryVisitReadsAgainEvenWhenNothingChanged) {
    FakeHost host;
    host.paths = {{20, PathOf(20)}};
    SlideshowState state;
    for (int tick = 0; tick < 3; ++tick) {
        host.reads.clear();
        Tick(state, host);
        EXPECT_EQ(host.reads.size(), 20u);
    }
    EXPECT_EQ(host.putUp.size(), 3u) << "the same picture is put up again at every visit";
}

TEST(SlideshowWalk, FailedReadKeepsThePathOfThePreviousVisit) {
    FakeHost host;
    host.paths = {{2, PathOf(2)}};
    SlideshowState state;
    Tick(state, host); // shows 2
    Tick(state, host); // nothing new, wraps
    host.paths[2] = L"C:\\new\\two.jpg";
    host.failingReads = {2};
    Tick(state, host);
    EXPECT_EQ(state.sSlotPath[2], PathOf(2));
    EXPECT_EQ(host.putUp.back(), std::make_pair(2, PathOf(2))) << "the step goes on with the kept path";
    EXPECT_EQ(state.iCounter1, 2);
}

TEST(SlideshowWalk, FailedReadOfANeverReadSlotCountsAsEmpty) {
    FakeHost host;
    host.paths = {{1, PathOf(1)}, {4, PathOf(4)}};
    host.failingReads = {1};
    SlideshowState state;
    Tick(state, host);
    EXPECT_EQ(host.putUp.back().first, 4) << "slot 1 keeps its empty text and is passed";
    EXPECT_EQ(state.sSlotPath[1], L"");
}

TEST(SlideshowWalk, StartsAfterTheSlotTheLastTickEndedAt) {
    FakeHost host;
    host.paths = {{2, PathOf(2)}, {7, PathOf(7)}, {12, PathOf(12)}};
    SlideshowState state;
    state.iCounter1 = 7;
    Tick(state, host);
    EXPECT_EQ(host.reads, (std::vector<int>{8, 9, 10, 11, 12}));
    EXPECT_EQ(state.iCounter1, 12);
}

} // namespace
} // namespace velmorant
