/*
 * Derives a line's direction, length and pseudo-angle from its end points, and moves or rotates it
 * by moving both end points. Length and angle use side lengths from SidesOf that count both end
 * points; moves and rotations about the midpoint go through the bounding rectangle from
 * DiagonalToRect.
 */
#include "geometry/lines.h"

#include "geometry/arithmetic.h"
#include "geometry/rectangles.h"
#include "geometry/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace geometry {

namespace {

struct Sides {
    double a; // horizontal, both end points counted
    double b; // vertical, both end points counted
};

Sides SidesOf(const TLine& line) {
    // Differences are taken in 64 bits, as two int32 coordinates can differ by more than int32
    // holds.
    const int64_t dx = static_cast<int64_t>(line._End.X) - line._Begin.X;
    const int64_t dy = static_cast<int64_t>(line._End.Y) - line._Begin.Y;
    return Sides{static_cast<double>(std::llabs(dx) + 1), static_cast<double>(std::llabs(dy) + 1)};
}

} // namespace

uint8_t LineDirection(const TLine& line) {
    const TPoint& from = line._Begin;
    const TPoint& to = line._End;
    if (from.X == to.X) {
        if (from.Y == to.Y) return kDirectionNone;
        return to.Y < from.Y ? kDirectionUp : kDirectionDown;
    }
    if (from.Y == to.Y) return to.X > from.X ? kDirectionRight : kDirectionLeft;
    // With y growing downward, a smaller end Y means the line goes up.
    if (from.X < to.X) return from.Y > to.Y ? kDirectionUpRight : kDirectionDownRight;
    return from.Y < to.Y ? kDirectionDownLeft : kDirectionUpLeft;
}

double LineLength(const TLine& line) {
    const Sides sides = SidesOf(line);
    return std::sqrt(sides.a * sides.a + sides.b * sides.b);
}

double LineAngle(const TLine& line) {
    const Sides sides = SidesOf(line);
    const double sum = sides.a + sides.b;
    switch (LineDirection(line)) {
    case kDirectionRight:
        return 90.0;
    case kDirectionDown:
        return 180.0;
    case kDirectionLeft:
        return 270.0;
    case kDirectionUpRight:
        // Example: (0,0) to (3,-1) has sides 4 and 2, so the angle is 4/6*90 = 60.
        return sides.a / sum * 90;
    case kDirectionDownRight:
        return sides.b / sum * 90 + 90;
    case kDirectionDownLeft:
        return sides.a / sum * 90 + 180;
    case kDirectionUpLeft:
        return sides.b / sum * 90 + 270;
    default: // a single point, or straight up
        return 0.0;
    }
}

TRect DiagonalToRect(const TLine& line) {
    const TPoint& from = line._Begin;
    const TPoint& to = line._End;
    return TRect{std::min(from.X, to.X), std::min(from.Y, to.Y), std::max(from.X, to.X),
                 std::max(from.Y, to.Y)};
}

TPoint LineMidPoint(const TLine& line) {
    // The midpoint is that of the bounding rectangle, the same whichever end comes first.
    return RectMidPoint(DiagonalToRect(line));
}

void MoveLine(TLine& line, int32_t dX, int32_t dY) {
    MovePoint(line._Begin, dX, dY);
    MovePoint(line._End, dX, dY);
}

void MoveLineByMidPoint(TLine& line, int32_t x, int32_t y) {
    const TPoint mid = LineMidPoint(line);
    // Shifts by the gap between target and midpoint, wrapping like all coordinate arithmetic.
    MoveLine(line, WrapSub(x, mid.X), WrapSub(y, mid.Y));
}

void RotateLine(TLine& line, double angle, TPoint center) {
    if (angle == 0.0) return;
    RotatePoint(line._Begin, angle, center);
    RotatePoint(line._End, angle, center);
}

void RotateLineByMidPoint(TLine& line, double angle) {
    RotateLine(line, angle, LineMidPoint(line));
}

} // namespace geometry
