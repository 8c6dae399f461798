/*
 * Pins the arithmetic helpers: Rounded adds one half and truncates toward zero, conversions
 * saturate at the int32 limits and send NaN to 0, and the integer helpers wrap as 32-bit values.
 */
#include "geometry/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace geometry {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(Arithmetic, RoundedAddsHalfAndTruncatesTowardZero) {
    struct Case {
        double value;
        int32_t rounded;
        int32_t truncated;
    };
    // -2.7 + 0.5 = -2.2 truncates to -2, so negatives do not round to nearest.
    const Case cases[] = {
        {12.5, 13, 12}, {-2.5, -2, -2}, {-2.7, -2, -2}, {2.49, 2, 2},
        {-0.4, 0, 0},   {-3.5, -3, -3}, {7.0, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rounded(c.value), c.rounded) << c.value;
        EXPECT_EQ(Truncated(c.value), c.truncated) << c.value;
    }
}

TEST(Arithmetic, ConversionSaturatesOutsideInt32) {
    EXPECT_EQ(SaturatedInt32(3e9), kMax);
    EXPECT_EQ(SaturatedInt32(-3e9), kMin);
    EXPECT_EQ(SaturatedInt32(std::numeric_limits<double>::infinity()), kMax);
    EXPECT_EQ(SaturatedInt32(-std::numeric_limits<double>::infinity()), kMin);
    EXPECT_EQ(SaturatedInt32(std::nan("")), 0);
    EXPECT_EQ(Rounded(2147483647.4), kMax);
    EXPECT_EQ(SaturatedInt32(-2147483648.0), kMin);
}

TEST(Arithmetic, IntegerOperationsWrapAs32Bit) {
    EXPECT_EQ(WrapAdd(kMax, 1), kMin);
    EXPECT_EQ(WrapSub(kMin, 1), kMax);
    EXPECT_EQ(WrapAbs(kMin), kMin);
    EXPECT_EQ(WrapAbs(-5), 5);
    // 65536 x 65537 = 2^32 + 65536, which leaves 65536.
    EXPECT_EQ(WrapMul(65536u, 65537u), 65536u);
    // Half truncates toward zero, so -3.5 becomes -3.
    EXPECT_EQ(Half(-7), -3);
    EXPECT_EQ(Half(7), 3);
}

} // namespace
} // namespace geometry
