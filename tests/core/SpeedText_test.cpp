/*
 * Pins down how speed text becomes a 32-bit number and how a number becomes text again. A table
 * feeds one text per case to ConvertSpeedText and expects either a value or a failure; separate
 * tests check which failure is reported, the output of FormatSpeedText, and that the two functions
 * undo each other.
 */
#include "settings/SpeedText.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmorant {
namespace {

// The text is a wide literal in each row of the table, so the bare pointer stays valid for the
// whole run.
struct SpeedCase {
    const wchar_t* text;
    std::optional<std::int32_t> value; // none: the conversion fails
};

class SpeedTextConversion : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTextConversion, ConvertsOrFails) {
    const auto result = ConvertSpeedText(GetParam().text);
    if (GetParam().value) {
        // Fatal, because the next line reads the value, which a failed conversion does not have.
        ASSERT_TRUE(result.has_value()) << "failed: " << result.error().number;
        EXPECT_EQ(*result, *GetParam().value);
    } else {
        // The message is built only when the check fails, that is when a value exists, so reading
        // it there is fine.
        EXPECT_FALSE(result.has_value()) << "converted to " << *result;
    }
}

// How lenient reading a stored speed is: what a user editing the value by hand may type.
INSTANTIATE_TEST_SUITE_P(
    LeniencyTable, SpeedTextConversion,
    ::testing::Values(SpeedCase{L"2500", 2500}, SpeedCase{L"5000", 5000}, SpeedCase{L"0", 0}, SpeedCase{L"-5", -5},
                      SpeedCase{L"+700", 700}, SpeedCase{L"00042", 42},
                      // fractions: to the nearest, an exact half to the even neighbour
                      SpeedCase{L"2500.5", 2500}, SpeedCase{L"2501.5", 2502}, SpeedCase{L"2500.50001", 2501},
                      SpeedCase{L"2500.4999", 2500}, SpeedCase{L"-2500.5", -2500}, SpeedCase{L"-2501.5", -2502},
                      SpeedCase{L".5", 0}, SpeedCase{L"1.5", 2}, SpeedCase{L"7.", 7},
                      // blanks around the number
                      SpeedCase{L" 2500", 2500}, SpeedCase{L"2500  ", 2500}, SpeedCase{L"\t300\t", 300},
                      // the 32-bit range
                      SpeedCase{L"2147483647", 2147483647}, SpeedCase{L"-2147483648", -2147483647 - 1},
                      SpeedCase{L"2147483647.4", 2147483647}, SpeedCase{L"2147483647.5", std::nullopt},
                      SpeedCase{L"2147483648", std::nullopt}, SpeedCase{L"-2147483649", std::nullopt},
                      SpeedCase{L"99999999999999999999999", std::nullopt},
                      // not a number
                      SpeedCase{L"fast", std::nullopt}, SpeedCase{L"", std::nullopt}, SpeedCase{L"  ", std::nullopt},
                      SpeedCase{L"2 500", std::nullopt}, SpeedCase{L"2,500", std::nullopt},
                      SpeedCase{L"2500ms", std::nullopt}, SpeedCase{L"0x10", std::nullopt},
                      SpeedCase{L"1e3", std::nullopt}, SpeedCase{L"-", std::nullopt}, SpeedCase{L".", std::nullopt},
                      SpeedCase{L"--5", std::nullopt}, SpeedCase{L"\x0661\x0662", std::nullopt}));

// Both texts fail, but for different reasons: letters are no number at all, while 3000000000 is a
// proper number above 2147483647.
TEST(SpeedText, FailureNumbersTellOverflowFromTypeMismatch) {
    EXPECT_TRUE(ConvertSpeedText(L"letters").error().Is(ErrorNumber::TypeMismatch));
    EXPECT_TRUE(ConvertSpeedText(L"3000000000").error().Is(ErrorNumber::Overflow));
}

// No grouping sign may appear: the table above shows that "2,500" fails to convert, so grouped
// output could not be read back.
TEST(SpeedText, FormatsDigitsOnly) {
    EXPECT_EQ(FormatSpeedText(5000), L"5000");
    EXPECT_EQ(FormatSpeedText(500), L"500");
    EXPECT_EQ(FormatSpeedText(30500), L"30500");
    EXPECT_EQ(FormatSpeedText(-5), L"-5");
    EXPECT_EQ(FormatSpeedText(0), L"0");
}

TEST(SpeedText, FormatAndConvertRoundTripOverTheSliderRange) {
    // Walks 500, 600 and so on up to and including 30500, 301 values in all.
    for (std::int32_t speed = 500; speed <= 30500; speed += 100) {
        const auto back = ConvertSpeedText(FormatSpeedText(speed));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, speed);
    }
}

} // namespace
} // namespace velmorant
