/*
 * Checks the picture slot table in both directions, from a number to its key, button and caption,
 * and from a button name back to its slot.
 */
#include "settings/PictureSlot.h"

#include <gtest/gtest.h>

#include <string>

namespace velmorant {
namespace {

TEST(PictureSlot, TableRunsOneToTwentyWithWordKeysAndNumberedButtons) {
    const wchar_t* words[] = {L"One",     L"Two",     L"Three",     L"Four",     L"Five",     L"Six",      L"Seven",
                              L"Eight",   L"Nine",    L"Ten",       L"Eleven",   L"Twelve",   L"Thirteen", L"Fourteen",
                              L"Fifteen", L"Sixteen", L"Seventeen", L"Eighteen", L"Nineteen", L"Twenty"};
    // Slot numbers start at 1 while the words are indexed from 0, so slot 7 pairs with words[6]:
    // key PictureSeven, button Command7, caption 7.
    for (int n = 1; n <= kSlotCount; ++n) {
        const PictureSlot& slot = Slot(n);
        EXPECT_EQ(slot.number, n);
        EXPECT_EQ(slot.key, std::wstring(L"Picture") + words[n - 1]);
        EXPECT_EQ(slot.button, L"Command" + std::to_wstring(n));
        EXPECT_EQ(slot.caption, std::to_wstring(n));
        EXPECT_EQ(slot.key.find_first_of(L"0123456789"), std::wstring_view::npos) << "keys are never digits";
    }
}

TEST(PictureSlot, SlotOfButtonFindsTheSlotByItsButtonName) {
    ASSERT_NE(SlotOfButton(L"Command7"), nullptr);
    EXPECT_EQ(SlotOfButton(L"Command7")->number, 7);
    EXPECT_EQ(SlotOfButton(L"Command20")->number, 20);
    // A number past the last slot, another control's name and a lower-case c must each give null:
    // the match is exact and case-sensitive.
    EXPECT_EQ(SlotOfButton(L"Command21"), nullptr);
    EXPECT_EQ(SlotOfButton(L"cmdOK"), nullptr);
    EXPECT_EQ(SlotOfButton(L"command7"), nullptr);
}

} // namespace
} // namespace velmorant
