#include "platform/DecimalText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace velmorant {
namespace {

struct SignedCase {
    std::int64_t value;
    const wchar_t* text;
};

const SignedCase kSigned[] = {
    {0, L"0"},
    {7, L"7"},
    {-5, L"-5"},
    {10, L"10"},
    {30500, L"30500"},
    {-2147483648LL, L"-2147483648"},
    {std::numeric_limits<std::int64_t>::max(), L"9223372036854775807"},
    {std::numeric_limits<std::int64_t>::min(), L"-9223372036854775808"},
};

TEST(DecimalText, SignedValuesHaveAMinusOnlyBelowZeroAndNoLeadingZeros) {
    for (const SignedCase& c : kSigned) {
        EXPECT_EQ(DecimalText(c.value), c.text) << c.value;
    }
}

struct UnsignedCase {
    std::uint64_t value;
    const wchar_t* text;
};

const UnsignedCase kUnsigned[] = {
    {0u, L"0"},
    {100u, L"100"},
    {4294967295u, L"4294967295"},
    {std::numeric_limits<std::uint64_t>::max(), L"18446744073709551615"},
};

TEST(DecimalText, UnsignedValuesUpToTheLargest) {
    for (const UnsignedCase& c : kUnsigned) {
        EXPECT_EQ(UnsignedDecimalText(c.value), c.text) << c.value;
    }
}

} // namespace
} // namespace velmorant
