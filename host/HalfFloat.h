// binary32 to IEEE 754 binary16, for the frames the host hands out.
#pragma once

#include <cstdint>

// Rounds to the nearest binary16 value, ties to even, as IEEE 754 does:
// magnitudes from 65520 up become infinity, tiny ones become subnormals or
// a signed zero, and a NaN stays a (quiet) NaN.
std::uint16_t FloatToHalf(float value);
