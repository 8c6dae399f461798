/*
 * Four-corner rectangles that can be turned: RectToRotable lays a normalised TRect out as TopLeft,
 * TopRight, BottomRight, BottomLeft, and moves and rotations then change each corner on its own
 * through MovePoint and RotatePoint. The midpoint of such a record is that of its corners'
 * bounding box, as RotableToRect builds it. PtInRotRect tests a point against the four edges in
 * that corner order, and FitRotRectIntoBounds centres on the bounds before scaling each corner's
 * offset.
 */
#include "geometry/rotrects.h"

#include "geometry/arithmetic.h"
#include "geometry/lines.h"
#include "geometry/rectangles.h"
#include "geometry/rotation.h"

#include <algorithm>
#include <array>

namespace geometry {

namespace {

// The corners in the order every corner-wise operation visits them.
std::array<TPoint*, 4> Corners(TRotRect& rotRect) {
    // Pointers into the caller's record, valid only while that record lives.
    return {&rotRect.TopLeft, &rotRect.TopRight, &rotRect.BottomRight, &rotRect.BottomLeft};
}

// Whether the point lies on the inner side of the edge from `from` to `to`, measured inside the
// edge's own bounding box.
bool OnInnerSide(TPoint from, TPoint to, TPoint point) {
    const TLine edge{from, to};
    const TRect box = DiagonalToRect(edge);
    const double width = RectWidth(box);
    const double height = RectHeight(box);
    // Both sizes are inclusive, so the slope is finite: the top edge of {0, 0, 10, 10} has an 11 x
    // 1 box and slope 1/11.
    const double slope = height / width;
    const double px = static_cast<double>(point.X) - box.Left;
    const double py = static_cast<double>(point.Y) - box.Top;

    switch (LineDirection(edge)) {
    case kDirectionNone:
        // A zero-length edge accepts only its own point.
        return point.X == from.X && point.Y == from.Y;
    case kDirectionUp:
    case kDirectionUpRight:
        return height - py <= px * slope;
    case kDirectionRight:
    case kDirectionDownRight:
        // For that top edge, (5, 5) gives 5/11 <= 5 and passes, while a point above has negative
        // py and fails.
        return px * slope <= py;
    case kDirectionDown:
    case kDirectionDownLeft:
        // The right edge of {0, 0, 10, 10} has a 1 x 11 box and slope 11: (10, 10) gives 11 >= 10
        // and passes, (15, 5) gives -44 and fails.
        return (width - px) * slope >= py;
    default: // left, up-left
        return height - py >= (width - px) * slope;
    }
}

} // namespace

TRotRect RectToRotable(TRect rect) {
    NormalizeRect(rect);
    return TRotRect{{rect.Left, rect.Top},
                    {rect.Right, rect.Top},
                    {rect.Right, rect.Bottom},
                    {rect.Left, rect.Bottom}};
}

TRect RotableToRect(const TRotRect& rotRect) {
    const TPoint corners[] = {rotRect.TopLeft, rotRect.TopRight, rotRect.BottomRight,
                              rotRect.BottomLeft};
    TRect box{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
    for (const TPoint& corner : corners) {
        box.Left = std::min(box.Left, corner.X);
        box.Top = std::min(box.Top, corner.Y);
        box.Right = std::max(box.Right, corner.X);
        box.Bottom = std::max(box.Bottom, corner.Y);
    }
    return box;
}

TPoint RotRectMidPoint(const TRotRect& rotRect) {
    // For a turned record this is the bounding box's centre, halved with truncation by
    // RectMidPoint.
    return RectMidPoint(RotableToRect(rotRect));
}

// The library has never measured rotated rectangles: callers have always received 0.0.
double RotRectArea(const TRotRect&) {
    return 0.0;
}

void MoveRotRect(TRotRect& rotRect, int32_t dX, int32_t dY) {
    for (TPoint* corner : Corners(rotRect))
        MovePoint(*corner, dX, dY);
}

void MoveRotRectByMidPoint(TRotRect& rotRect, int32_t x, int32_t y) {
    const TPoint mid = RotRectMidPoint(rotRect);
    MoveRotRect(rotRect, WrapSub(x, mid.X), WrapSub(y, mid.Y));
}

void RotateRect(TRotRect& rotRect, double angle, TPoint center) {
    if (angle == 0.0) return;
    for (TPoint* corner : Corners(rotRect))
        RotatePoint(*corner, angle, center);
}

void RotateRectByMidPoint(TRotRect& rotRect, double angle) {
    // The centre is computed once, before any corner moves, so all four turn about the same point.
    RotateRect(rotRect, angle, RotRectMidPoint(rotRect));
}

bool PtInRotRect(const TRotRect& rotRect, TPoint point) {
    return OnInnerSide(rotRect.TopLeft, rotRect.TopRight, point) &&
           OnInnerSide(rotRect.TopRight, rotRect.BottomRight, point) &&
           OnInnerSide(rotRect.BottomRight, rotRect.BottomLeft, point) &&
           OnInnerSide(rotRect.BottomLeft, rotRect.TopLeft, point);
}

void FitRotRectIntoBounds(TRotRect& rotRect, TRect bounds) {
    const TRect box = RotableToRect(rotRect);
    // Halfway from 1 to the full ratio: bounds 100 wide and a box 50 wide give (2 + 1) / 2 = 1.5.
    const double scaleX = (static_cast<double>(RectWidth(bounds)) / RectWidth(box) + 1) / 2;
    const double scaleY = (static_cast<double>(RectHeight(bounds)) / RectHeight(box) + 1) / 2;

    const TPoint mid = RectMidPoint(bounds);
    const TPoint ownMid = RotRectMidPoint(rotRect);
    MoveRotRect(rotRect, WrapSub(mid.X, ownMid.X), WrapSub(mid.Y, ownMid.Y));

    // Each corner's offset from the bounds' midpoint is scaled and truncated toward zero, so it
    // never lands beyond the exact scaled position.
    for (TPoint* corner : Corners(rotRect)) {
        corner->X = WrapSub(mid.X, Truncated((static_cast<double>(mid.X) - corner->X) * scaleX));
        corner->Y = WrapSub(mid.Y, Truncated((static_cast<double>(mid.Y) - corner->Y) * scaleY));
    }
}

} // namespace geometry
