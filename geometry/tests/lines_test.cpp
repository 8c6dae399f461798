// Line and angle exports, called through libvavazedada.so.
#include "geometry/tests/test_records.h"
#include "geometry/vavazedada.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace geometry {
namespace {

// Pi to double precision; the conversion test compares against it exactly.
constexpr double kPi = 3.141592653589793;

TLine Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return TLine{{x1, y1}, {x2, y2}};
}

TEST(Lines, DirectionAndPseudoAngle) {
    struct Case {
        TLine line;
        uint8_t direction;
        double angle;
    };
    // Directions run clockwise from 1 (up) to 8 (up-left), 0 for a single point; angles are
    // degrees clockwise from up with y growing downward, so right is 90 and left 270.
    const Case cases[] = {
        {Line(0, 0, 10, -10), 2, 45.0},    {Line(0, 0, 10, 10), 4, 135.0},
        {Line(0, 0, -10, 10), 6, 225.0},   {Line(0, 0, -10, -10), 8, 315.0},
        {Line(0, 0, 20, -10), 2, 59.0625}, // 21 / 32 of a quarter, not the arctangent
        {Line(3, 3, 3, 3), 0, 0.0},        {Line(0, 0, 0, -5), 1, 0.0},
        {Line(0, 0, 5, 0), 3, 90.0},       {Line(0, 0, 0, 5), 5, 180.0},
        {Line(0, 0, -5, 0), 7, 270.0},     {Line(0, 0, 20, 10), 4, 11.0 / 32 * 90 + 90},
    };
    for (const Case& c : cases) {
        TLine line = c.line;
        EXPECT_EQ(Geom_LineDirection(&line), c.direction) << c.line;
        EXPECT_DOUBLE_EQ(Geom_LineAngle(&line), c.angle) << c.line;
    }
}

TEST(Lines, LengthCountsBothEndPoints) {
    struct Case {
        TLine line;
        double length;
    };
    // Each difference gains one, like inclusive sizes: (0, 0) to (2, 3) gives sqrt(3² + 4²) = 5,
    // and one point gives sqrt(1 + 1).
    const Case cases[] = {
        {Line(0, 0, 2, 3), 5.0},
        {Line(4, 4, 4, 4), std::sqrt(2.0)},
        {Line(2, 3, 0, 0), 5.0},
        // The full int32 range: the difference needs more than 32 bits.
        {Line(std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 0),
         std::sqrt(4294967296.0 * 4294967296.0 + 1.0)},
    };
    for (const Case& c : cases) {
        TLine line = c.line;
        EXPECT_DOUBLE_EQ(Geom_LineLength(&line), c.length) << c.line;
    }
}

TEST(Lines, DiagonalAndMidPoint) {
    struct Case {
        TLine line;
        TRect rect;
        TPoint mid;
    };
    // The box is normalised and its midpoint halves the inclusive sizes: {-12, -1, -3, 8} is 10 x
    // 10, so -12 + 5 = -7 and -1 + 5 = 4.
    const Case cases[] = {
        {Line(10, 0, 0, 10), {0, 0, 10, 10}, {5, 5}},
        {Line(5, 7, 5, 7), {5, 7, 5, 7}, {5, 7}},
        {Line(0, 0, 10, 0), {0, 0, 10, 0}, {5, 0}},
        {Line(-3, 8, -12, -1), {-12, -1, -3, 8}, {-7, 4}},
    };
    for (const Case& c : cases) {
        TLine line = c.line;
        TRect rect{};
        TPoint mid{};
        Geom_DiagonalToRect(&line, &rect);
        Geom_LineMidPoint(&line, &mid);
        EXPECT_EQ(rect, c.rect) << c.line;
        EXPECT_EQ(mid, c.mid) << c.line;
    }
}

TEST(Lines, Moves) {
    TLine line = Line(0, 0, 10, 0);
    Geom_MoveLine(&line, 3, -4);
    EXPECT_EQ(line, Line(3, -4, 13, -4));
    Geom_MoveLineByMidPoint(&line, 100, 100); // midpoint (8, -4)
    // The shift (92, 104) brings the midpoint (8, -4) to (100, 100).
    EXPECT_EQ(line, Line(95, 100, 105, 100));
}

TEST(Lines, RotatePointTruncatesTowardZero) {
    struct Case {
        TPoint point;
        double angle;
        TPoint center;
        TPoint expected;
    };
    // cos(pi/2) is not exactly 0 in doubles, so (10, 0) gets a tiny X that truncation brings to 0.
    const Case cases[] = {
        {{10, 0}, kPi / 2, {0, 0}, {0, 10}}, // clockwise on the screen
        {{7, 0}, kPi / 4, {0, 0}, {4, 4}},   // 4.95 truncates to 4
        {{-7, 0}, kPi / 4, {0, 0}, {-4, -4}},    {{20, 10}, kPi / 2, {10, 10}, {10, 20}},
        {{20, 10}, -kPi / 2, {10, 10}, {10, 0}},
    };
    for (const Case& c : cases) {
        TPoint point = c.point;
        TPoint center = c.center;
        Geom_RotatePoint(&point, c.angle, &center);
        EXPECT_EQ(point, c.expected) << c.point << " by " << c.angle << " about " << c.center;
    }
}

TEST(Lines, RotateLine) {
    TPoint origin{0, 0};
    TLine line = Line(10, 0, 20, 0);
    Geom_RotateLine(&line, kPi / 2, &origin);
    EXPECT_EQ(line, Line(0, 10, 0, 20));

    // Exactly 0.0 leaves the line alone, even where a turn by 0 would move nothing anyway.
    line = Line(10, 0, 20, 0);
    Geom_RotateLine(&line, 0.0, &origin);
    EXPECT_EQ(line, Line(10, 0, 20, 0));

    // About the midpoint (5, 0), taken before either end moves.
    line = Line(0, 0, 10, 0);
    Geom_RotateLineByMidPoint(&line, kPi / 2);
    EXPECT_EQ(line, Line(5, -5, 5, 5));
}

TEST(Lines, AngleConversionUsesTheLibraryConstants) {
    // EXPECT_EQ, not EXPECT_DOUBLE_EQ: these products must come out bit-exact.
    EXPECT_EQ(Geom_RadToDeg(kPi), 180.0);
    EXPECT_EQ(Geom_DegToRad(180.0), kPi);
    EXPECT_EQ(Geom_RadToDeg(0.0), 0.0);
    // Only this case allows a few units of rounding.
    EXPECT_DOUBLE_EQ(Geom_DegToRad(-90.0), -kPi / 2);
}

} // namespace
} // namespace geometry
