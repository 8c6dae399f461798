/*
 * Converts doubles to int32 by clamping, and does int32 addition, subtraction and absolute value
 * through uint32 so overflow wraps modulo 2^32 instead of being undefined.
 */
#include "geometry/arithmetic.h"

#include <cmath>
#include <limits>

namespace geometry {

int32_t SaturatedInt32(double value) {
    if (std::isnan(value)) return 0;
    // Comparing as double before casting keeps the cast in range; both int32 bounds are exact in a
    // double.
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

int32_t Rounded(double value) {
    return SaturatedInt32(std::trunc(value + 0.5));
}

int32_t Truncated(double value) {
    return SaturatedInt32(std::trunc(value));
}

int32_t Half(int32_t value) {
    return value / 2;
}

int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrapAbs(int32_t value) {
    // INT32_MIN has no positive counterpart and wraps back to itself.
    return value < 0 ? WrapSub(0, value) : value;
}

uint32_t WrapMul(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(static_cast<uint64_t>(a) * b);
}

} // namespace geometry
