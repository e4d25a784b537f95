#pragma once
// The twenty picture slots: number, settings key, setup button and its caption. Portable.

#include <array>
#include <cstdint>
#include <string_view>

namespace velmorant {

struct PictureSlot {
    std::int16_t number;
    std::wstring_view key;     // in the "PicturePath" section
    std::wstring_view button;  // the setup window's slot button
    std::wstring_view caption; // that button's caption
};

inline constexpr int kSlotCount = 20;

inline constexpr std::array<PictureSlot, kSlotCount> kPictureSlots{{
    {1, L"PictureOne", L"Command1", L"1"},          {2, L"PictureTwo", L"Command2", L"2"},
    {3, L"PictureThree", L"Command3", L"3"},        {4, L"PictureFour", L"Command4", L"4"},
    {5, L"PictureFive", L"Command5", L"5"},         {6, L"PictureSix", L"Command6", L"6"},
    {7, L"PictureSeven", L"Command7", L"7"},        {8, L"PictureEight", L"Command8", L"8"},
    {9, L"PictureNine", L"Command9", L"9"},         {10, L"PictureTen", L"Command10", L"10"},
    {11, L"PictureEleven", L"Command11", L"11"},    {12, L"PictureTwelve", L"Command12", L"12"},
    {13, L"PictureThirteen", L"Command13", L"13"},  {14, L"PictureFourteen", L"Command14", L"14"},
    {15, L"PictureFifteen", L"Command15", L"15"},   {16, L"PictureSixteen", L"Command16", L"16"},
    {17, L"PictureSeventeen", L"Command17", L"17"}, {18, L"PictureEighteen", L"Command18", L"18"},
    {19, L"PictureNineteen", L"Command19", L"19"},  {20, L"PictureTwenty", L"Command20", L"20"},
}};

// The slot with the given number, 1 to 20.
constexpr const PictureSlot& Slot(int number) {
    return kPictureSlots.at(static_cast<std::size_t>(number - 1));
}

// The slot whose setup button has this name, or none.
constexpr const PictureSlot* SlotOfButton(std::wstring_view button) {
    for (const PictureSlot& slot : kPictureSlots) {
        if (slot.button == button) {
            return &slot;
        }
    }
    return nullptr;
}

} // namespace velmorant
