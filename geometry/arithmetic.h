// The number rules every geometry routine shares. Coordinates are 32-bit and wrap as 32-bit
// machine arithmetic does; conversions from double never leave the int32 range.
#pragma once

#include <cstdint>

namespace geometry {

// Out-of-range values clamp to the nearest int32 and NaN gives 0, where a plain C++ conversion
// would be undefined.
int32_t SaturatedInt32(double value);

// Adds 0.5 and drops the fraction toward zero: 12.5 gives 13, -2.5 and -2.7 give -2.
int32_t Rounded(double value);

// Drops the fraction toward zero.
int32_t Truncated(double value);

// Integer halving toward zero.
int32_t Half(int32_t value);

int32_t WrapAdd(int32_t a, int32_t b);
int32_t WrapSub(int32_t a, int32_t b);
int32_t WrapAbs(int32_t value);
uint32_t WrapMul(uint32_t a, uint32_t b);

} // namespace geometry
