/*
 * Pins the setup window's control table, which holds positions and sizes in twips, and the rules
 * that hold across its rows. Single rows are compared with written-out values, while the later
 * tests walk the whole table for unique names, containers before their contents, and an ascending
 * tab order. The last tests convert rows to pixels at several densities and check the spacing
 * between panels, frames and buttons. Moving or resizing one control therefore usually means
 * changing its row here and rechecking its neighbours' gaps.
 */
#include "setup/SetupLayout.h"

#include "platform/Twips.h"
#include "settings/PictureSlot.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velmorant {
namespace {

// Throws on an unknown name, so a renamed or dropped control fails the test with a message instead
// of dereferencing null.
const SetupControl& Get(std::wstring_view name) {
    const SetupControl* c = FindSetupControl(name);
    if (!c) {
        throw std::runtime_error("no such control");
    }
    return *c;
}

// The grid fills downwards, five slots to a column, with columns and rows both 420 twips apart.
// Slot 7 is second in the second column: left 120 + 420 = 540, top 240 + 420 = 660.
struct GridCase {
    int slot;
    int left, top;
};

class SlotButtonGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(SlotButtonGrid, StandsInItsColumnAndRow) {
    const GridCase& g = GetParam();
    // Looking the control up through the slot's own button name ties the two tables together: a
    // name changed in just one of them fails here.
    const SetupControl& c = Get(Slot(g.slot).button);
    EXPECT_EQ(c.container, L"Frame1");
    EXPECT_EQ(c.kind, ControlKind::PushButton);
    EXPECT_EQ(c.left, g.left);
    EXPECT_EQ(c.top, g.top);
    EXPECT_EQ(c.width, 372);
    EXPECT_EQ(c.height, 372);
    EXPECT_EQ(c.caption, std::to_wstring(g.slot));
    EXPECT_EQ(c.font, ControlFont::Default);
    // Tab order counts from 0, so the slots take 0 to 19 and the slider follows with 20.
    EXPECT_EQ(c.tabOrder, g.slot - 1);
}

INSTANTIATE_TEST_SUITE_P(Slots, SlotButtonGrid,
                         ::testing::Values(GridCase{1, 120, 240}, GridCase{2, 120, 660}, GridCase{3, 120, 1080},
                                           GridCase{4, 120, 1500}, GridCase{5, 120, 1920}, GridCase{6, 540, 240},
                                           GridCase{7, 540, 660}, GridCase{8, 540, 1080}, GridCase{9, 540, 1500},
                                           GridCase{10, 540, 1920}, GridCase{11, 960, 240}, GridCase{12, 960, 660},
                                           GridCase{13, 960, 1080}, GridCase{14, 960, 1500}, GridCase{15, 960, 1920},
                                           GridCase{16, 1380, 240}, GridCase{17, 1380, 660}, GridCase{18, 1380, 1080},
                                           GridCase{19, 1380, 1500}, GridCase{20, 1380, 1920}));

// A contained control is placed relative to its container: Image1 has left 120 inside Frame2,
// which itself stands at 2460.
struct RowCase {
    const wchar_t* name;
    ControlKind kind;
    const wchar_t* container;
    int left, top, width, height;
    const wchar_t* caption;
    ControlFont font;
    int tabOrder;
};

class LayoutRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(LayoutRow, IsAsTheLayoutGivesIt) {
    const RowCase& r = GetParam();
    const SetupControl& c = Get(r.name);
    EXPECT_EQ(c.kind, r.kind);
    EXPECT_EQ(c.container, r.container);
    EXPECT_EQ(c.left, r.left);
    EXPECT_EQ(c.top, r.top);
    EXPECT_EQ(c.width, r.width);
    EXPECT_EQ(c.height, r.height);
    EXPECT_EQ(c.caption, r.caption);
    EXPECT_EQ(c.font, r.font);
    EXPECT_EQ(c.tabOrder, r.tabOrder);
}

using K = ControlKind;
using F = ControlFont;
// The tab order of the bottom buttons differs from their places: left to right they stand OK,
// Clear, Cancel, but the keyboard goes OK 21, Cancel 22, Clear 23.
INSTANTIATE_TEST_SUITE_P(
    Controls, LayoutRow,
    ::testing::Values(RowCase{L"Label3", K::Panel, L"", 120, 120, 2112, 2592, L"", F::Default, -1},
                      RowCase{L"Label4", K::Panel, L"", 2340, 120, 2532, 2592, L"", F::Default, -1},
                      RowCase{L"Label5", K::Panel, L"", 120, 2820, 4752, 1212, L"", F::Default, -1},
                      RowCase{L"Frame1", K::Frame, L"", 240, 180, 1872, 2412, L"Select Image", F::Arial9, -1},
                      RowCase{L"Frame2", K::Frame, L"", 2460, 180, 2292, 2412, L"Selected Image", F::Arial9, -1},
                      RowCase{L"Image1", K::Image, L"Frame2", 120, 240, 2052, 2052, L"", F::Default, -1},
                      RowCase{L"Frame3", K::Frame, L"", 240, 2880, 4512, 1032, L"Image Change Speed", F::Arial9, -1},
                      RowCase{L"Slider1", K::Slider, L"Frame3", 60, 240, 4392, 432, L"", F::Default, 20},
                      RowCase{L"Label1", K::Label, L"Frame3", 180, 720, 1056, 192, L"Faster", F::Arial9, -1},
                      RowCase{L"Label2", K::Label, L"Frame3", 3240, 720, 1092, 192, L"Slower", F::Arial9, -1},
                      RowCase{L"cmdOK", K::PushButton, L"", 120, 4140, 1152, 372, L"&OK", F::Arial9, 21},
                      RowCase{L"cmdCancel", K::PushButton, L"", 3720, 4140, 1152, 372, L"&Cancel", F::Arial9, 22},
                      RowCase{L"cmdClear", K::PushButton, L"", 1920, 4140, 1152, 372, L"Clea&r", F::Arial9, 23},
                      RowCase{L"Image2", K::Image, L"", 0, 0, 1284, 1284, L"", F::Default, -1}));

TEST(SetupLayout, LabelsAlignAndImage2IsHidden) {
    EXPECT_EQ(Get(L"Label1").align, TextAlign::Left);
    EXPECT_EQ(Get(L"Label2").align, TextAlign::Right);
    EXPECT_TRUE(Get(L"Image2").hidden);
    for (const SetupControl& c : SetupControls()) {
        if (c.name != L"Image2") {
            // Failure messages are narrow text, so the wide name is copied character by character,
            // which suits plain ASCII names.
            EXPECT_FALSE(c.hidden) << std::string(c.name.begin(), c.name.end());
        }
    }
}

TEST(SetupLayout, NamesAreUniqueAndContainersComeFirst) {
    // Holds the names met so far in table order. A container must already be in it when a control
    // refers to it, so that creating the controls in this order finds each parent in place.
    std::set<std::wstring_view> seen;
    for (const SetupControl& c : SetupControls()) {
        EXPECT_TRUE(seen.insert(c.name).second);
        if (!c.container.empty()) {
            EXPECT_TRUE(seen.count(c.container)) << "container after its control";
            EXPECT_EQ(Get(c.container).kind, ControlKind::Frame);
        }
    }
    EXPECT_EQ(FindSetupControl(L"Command21"), nullptr);
    EXPECT_EQ(FindSetupControl(L"CommonDialog1"), nullptr); // no place on the window
}

TEST(SetupLayout, CreationOrderIsTheKeyboardOrder) {
    // Depth first: a frame's controls come where the frame stands among the window's controls.
    std::vector<int> order;
    // The values are collected in table order and not sorted, so the comparison below proves the
    // order of the rows themselves, as well as that no number is missing or doubled.
    for (const SetupControl& c : SetupControls()) {
        if (c.tabOrder >= 0) {
            order.push_back(c.tabOrder);
        }
    }
    std::vector<int> expected;
    // Twenty slot buttons, the slider and the three bottom buttons make 24 stops, 0 to 23.
    for (int i = 0; i <= 23; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(order, expected);
    // Frames, labels and images take no focus.
    for (const SetupControl& c : SetupControls()) {
        if (c.kind != ControlKind::PushButton && c.kind != ControlKind::Slider) {
            EXPECT_EQ(c.tabOrder, -1);
        }
    }
}

TEST(SetupLayout, EveryValueIsAWholePixelAt120Dpi) {
    // An inch is 1440 twips, so at 120 dpi a pixel is 12 twips: the width 4992 gives 416 and the
    // height 4632 gives 386.
    EXPECT_EQ(TwipsToPixels(kSetupClientWidth, 120), 416);
    EXPECT_EQ(TwipsToPixels(kSetupClientHeight, 120), 386);
    for (const SetupControl& c : SetupControls()) {
        for (int v : {c.left, c.top, c.width, c.height}) {
            EXPECT_EQ(v % 12, 0) << std::string(c.name.begin(), c.name.end());
        }
        const ControlRect r = ToPixels(c, 120);
        // Plain integer division is a fair expectation only because each value was just checked to
        // be a multiple of 12.
        EXPECT_EQ(r, (ControlRect{c.left / 12, c.top / 12, c.width / 12, c.height / 12}));
    }
}

TEST(SetupLayout, OtherDensitiesRoundEachValueOnce) {
    // 96 dpi: 15 twips a pixel, halves away from zero.
    EXPECT_EQ(ToPixels(Get(L"Command1"), 96), (ControlRect{8, 16, 25, 25}));
    // The width 2292 / 15 = 152.8 becomes 153 and the height 2412 / 15 = 160.8 becomes 161, where
    // truncation would give 152 and 160.
    EXPECT_EQ(ToPixels(Get(L"Frame2"), 96), (ControlRect{164, 12, 153, 161}));
    // The conversion keeps the position relative to the container: left 120 becomes 8, without
    // Frame2's 164 added.
    EXPECT_EQ(ToPixels(Get(L"Image1"), 96), (ControlRect{8, 16, 137, 137}));
    EXPECT_EQ(ToPixels(Get(L"Slider1"), 96), (ControlRect{4, 16, 293, 29}));
    // 144 dpi: 10 twips a pixel.
    EXPECT_EQ(ToPixels(Get(L"cmdCancel"), 144), (ControlRect{372, 414, 115, 37}));
}

TEST(SetupLayout, PanelsEncloseTheirFramesAndTheTileShowsOnlyInMarginsAndGaps) {
    struct Pair {
        const wchar_t* panel;
        const wchar_t* frame;
    };
    for (const Pair& p : {Pair{L"Label3", L"Frame1"}, Pair{L"Label4", L"Frame2"}, Pair{L"Label5", L"Frame3"}}) {
        const SetupControl& panel = Get(p.panel);
        const SetupControl& frame = Get(p.frame);
        // Panel and frame both stand directly on the window, so their coordinates can be
        // subtracted as they are. The margin is 120 on the left, right and bottom but 60 at the
        // top.
        EXPECT_EQ(frame.left - panel.left, 120);
        EXPECT_EQ(frame.top - panel.top, 60);
        EXPECT_EQ((panel.left + panel.width) - (frame.left + frame.width), 120);
        EXPECT_EQ((panel.top + panel.height) - (frame.top + frame.height), 120);
    }
    const SetupControl& l3 = Get(L"Label3");
    const SetupControl& l4 = Get(L"Label4");
    const SetupControl& l5 = Get(L"Label5");
    // Label3 ends at 120 + 2112 = 2232 and Label4 starts at 2340, which leaves 108. The gap below
    // to Label5 is the same: 2820 - 2712.
    EXPECT_EQ(l4.left - (l3.left + l3.width), 108);
    EXPECT_EQ(l5.top - (l3.top + l3.height), 108);
    EXPECT_EQ(kSetupClientWidth - (l4.left + l4.width), 120);
    EXPECT_EQ(l3.left, 120);
    EXPECT_EQ(l3.top, 120);
    // The buttons stand on the tiles below the last panel, 108 under it and 120 above the edge.
    for (const wchar_t* name : {L"cmdOK", L"cmdClear", L"cmdCancel"}) {
        const SetupControl& b = Get(name);
        EXPECT_EQ(b.top - (l5.top + l5.height), 108);
        EXPECT_EQ(kSetupClientHeight - (b.top + b.height), 120);
    }
}

} // namespace
} // namespace velmorant
