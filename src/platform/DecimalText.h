#pragma once
// Whole numbers as decimal text, written digit by digit: the standard library's wide conversion goes
// through the C library's formatted output, which brings its whole wide printf and floating-point
// conversion into the program for these few digits. Portable.

#include <cstdint>
#include <string>

namespace velmorant {

// "-5", "0", "30500": a minus sign only below 0, no leading zeros.
std::wstring DecimalText(std::int64_t value);
std::wstring UnsignedDecimalText(std::uint64_t value);

} // namespace velmorant
