/*
 * Rectangle and point arithmetic on TRect and TPoint, with sizes that count both edges: RectWidth
 * is |Right - Left| + 1, and the midpoint, centring, fitting and alignment steps are built on it.
 * Most integer steps go through WrapAdd, WrapSub and WrapAbs, so they wrap at 32 bits, and values
 * worked out in doubles come back through Rounded or Truncated. The routines share no state and
 * change only the records they are given. The larger ones are chains: stretching doubles with
 * ScaleRect and hands over to FitRectangleIntoArea, which moves the rectangle to the origin,
 * shrinks it and may finish with CenterRectangle, and the Rectangle variants then add the area's
 * corner.
 */
#include "geometry/rectangles.h"

#include "geometry/arithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace geometry {

namespace {

// Whether ScaleRect by 2.0 keeps every coordinate and both sizes within 32 bits. Each such
// doubling makes the width 2w + 1, so a stretch loop that also asks this always ends; without
// it a huge area width (a negative one passed as unsigned) would double into overflow forever.
bool CanDouble(const TRect& rect) {
    const int64_t width = RectWidth(rect);
    const int64_t height = RectHeight(rect);
    // A width below 1 comes only from wrapping (WrapAbs of the minimum stays negative, or the
    // maximum plus 1 wraps), and such a rectangle is never doubled.
    if (width < 1 || height < 1) return false;
    // ScaleRect by 2.0 makes Left 2L and Right 2L + 2w, so {0, 0, 9, 9} (w = 10) becomes {0, 0,
    // 20, 20}, 21 wide; these are the values checked below.
    const int64_t left = 2 * static_cast<int64_t>(rect.Left);
    const int64_t top = 2 * static_cast<int64_t>(rect.Top);
    const auto fits = [](int64_t value) {
        return value >= std::numeric_limits<int32_t>::min() &&
               value <= std::numeric_limits<int32_t>::max();
    };
    return fits(2 * width + 1) && fits(2 * height + 1) && fits(left) && fits(top) &&
           fits(left + 2 * width) && fits(top + 2 * height);
}

// The platform's empty-rectangle rule: a rectangle one pixel wide (R = L) counts as empty.
bool IsRectEmpty(const TRect& rect) {
    return rect.Right <= rect.Left || rect.Bottom <= rect.Top;
}

// Inclusive at both ends; when wrapping leaves low above high, no value matches.
bool Within(uint32_t value, uint32_t low, uint32_t high) {
    return low <= value && value <= high;
}

} // namespace

// Each axis is swapped on its own; afterwards Left <= Right and Top <= Bottom, and an ordered
// rectangle is unchanged.
void NormalizeRect(TRect& rect) {
    if (rect.Left > rect.Right) std::swap(rect.Left, rect.Right);
    if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
}

// Corner order does not matter: {5, 0, 2, 0} gives |2 - 5| + 1 = 4.
int32_t RectWidth(const TRect& rect) {
    return WrapAdd(DiffRectWidth(rect), 1);
}

int32_t RectHeight(const TRect& rect) {
    return WrapAdd(DiffRectHeight(rect), 1);
}

// The plain distance, one less than RectWidth: 3 for {5, 0, 2, 0}.
int32_t DiffRectWidth(const TRect& rect) {
    return WrapAbs(WrapSub(rect.Right, rect.Left));
}

int32_t DiffRectHeight(const TRect& rect) {
    return WrapAbs(WrapSub(rect.Bottom, rect.Top));
}

// The sizes multiply as unsigned 32-bit values and wrap: 65536 x 65537 gives 65536.
uint32_t RectArea(const TRect& rect) {
    return WrapMul(static_cast<uint32_t>(RectWidth(rect)), static_cast<uint32_t>(RectHeight(rect)));
}

// Works on a normalised copy, so the caller's rectangle is untouched and a reversed one gives the
// same point; Half truncates, so {0, 0, 9, 9} (10 wide) gives 0 + 5 = 5 and {-10, -10, -1, -1}
// gives -5.
TPoint RectMidPoint(const TRect& rect) {
    TRect normal = rect;
    NormalizeRect(normal);
    return TPoint{WrapAdd(normal.Left, Half(RectWidth(normal))),
                  WrapAdd(normal.Top, Half(RectHeight(normal)))};
}

// Each edge moves on its own with no normalisation, so a reversed rectangle stays reversed.
void MoveRect(TRect& rect, int32_t dX, int32_t dY) {
    rect.Left = WrapAdd(rect.Left, dX);
    rect.Right = WrapAdd(rect.Right, dX);
    rect.Top = WrapAdd(rect.Top, dY);
    rect.Bottom = WrapAdd(rect.Bottom, dY);
}

void MovePoint(TPoint& point, int32_t dX, int32_t dY) {
    point.X = WrapAdd(point.X, dX);
    point.Y = WrapAdd(point.Y, dY);
}

// Left and Top land on x and y and the other edges keep their offsets: {5, 27, 25, 47} moved to
// (100, 200) is {100, 200, 120, 220}.
void MoveRectTo(TRect& rect, int32_t x, int32_t y) {
    MoveRect(rect, WrapSub(x, rect.Left), WrapSub(y, rect.Top));
}

// The shift is the target minus RectMidPoint: {100, 200, 120, 220} has midpoint (110, 210), so
// moving it to (0, 0) gives {-10, -10, 10, 10}.
void MoveRectByMidPoint(TRect& rect, int32_t x, int32_t y) {
    const TPoint mid = RectMidPoint(rect);
    MoveRect(rect, WrapSub(x, mid.X), WrapSub(y, mid.Y));
}

// Each amount is added to its own edge, so a negative left or top grows the rectangle outward
// while a negative right or bottom shrinks it.
void InflateRect(TRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    rect.Left = WrapAdd(rect.Left, left);
    rect.Top = WrapAdd(rect.Top, top);
    rect.Right = WrapAdd(rect.Right, right);
    rect.Bottom = WrapAdd(rect.Bottom, bottom);
}

// Only the area is normalised; inside is clamped edge by edge as it stands, so area {100, 100, 0,
// 0} clamps {-5, 10, 120, 50} to {0, 10, 100, 50}.
void RectEnsureNoOutsides(TRect area, TRect& inside) {
    NormalizeRect(area);
    inside.Left = std::max(inside.Left, area.Left);
    inside.Top = std::max(inside.Top, area.Top);
    inside.Right = std::min(inside.Right, area.Right);
    inside.Bottom = std::min(inside.Bottom, area.Bottom);
}

void CenterRectangle(uint32_t areaWidth, uint32_t areaHeight, TRect& rect) {
    // The area sizes count as signed; the halving is done in doubles, so 25 / 2 rounds to 13.
    const double spareX = static_cast<double>(static_cast<int32_t>(areaWidth)) - RectWidth(rect);
    const double spareY = static_cast<double>(static_cast<int32_t>(areaHeight)) - RectHeight(rect);
    // The shift is relative to where the rectangle stands, so it ends centred only when it starts
    // at the area's top-left corner, as FitRectangleIntoArea arranges: a 50 x 25 rectangle in 50 x
    // 50 moves down by 13.
    MoveRect(rect, Rounded(spareX / 2), Rounded(spareY / 2));
}

void CenterRectangleIntoRectangle(TRect area, TRect& fit) {
    // {0, 0, 9, 9} (midpoint 5) centred in {100, 100, 199, 199} (midpoint 150) moves by 145 to
    // {145, 145, 154, 154}.
    const TPoint mid = RectMidPoint(area);
    MoveRectByMidPoint(fit, mid.X, mid.Y);
}

void ScaleRect(TRect& rect, double scale, bool scaleCoordinates) {
    // Both sizes are read before Left and Top change, and Right and Bottom are rebuilt from the
    // new corner, so {1, 1, 10, 10} doubled with coordinates gives {2, 2, 22, 22}, 21 wide.
    const int32_t width = RectWidth(rect);
    const int32_t height = RectHeight(rect);
    if (scaleCoordinates) {
        rect.Top = Rounded(rect.Top * scale);
        rect.Left = Rounded(rect.Left * scale);
    }
    // For a positive scale Right ends at or beyond Left, so a reversed rectangle comes out
    // ordered.
    rect.Right = WrapAdd(rect.Left, Rounded(width * scale));
    rect.Bottom = WrapAdd(rect.Top, Rounded(height * scale));
}

void ScaleAreaByPerCent(double& x, double& y, double areaFactor) {
    // Both x and y divide below (y through the ratio); with either at zero nothing changes.
    if (x == 0.0 || y == 0.0) return;
    // Keeping y / x while multiplying x·y makes x = x·sqrt(factor): 4 and 2 with factor 2 give
    // sqrt(32) and sqrt(8), area 16; a negative factor sends std::sqrt a negative value and gives
    // NaN.
    const double area = x * y * areaFactor;
    const double ratio = y / x;
    x = std::sqrt(area / ratio);
    y = ratio * x;
}

void NormalizeDoublePrecisionSet(double* set, uint32_t count, double total) {
    // The negated test also turns away a NaN total; only the first count values are read and
    // scaled.
    if (count == 0 || !(total > 0.0)) return;
    double sum = 0.0;
    for (uint32_t i = 0; i < count; ++i)
        sum += set[i];
    // A zero sum, as from {-1, 1}, leaves the values as they were instead of dividing by zero.
    if (sum == 0.0) return;
    const double factor = total / sum;
    for (uint32_t i = 0; i < count; ++i)
        set[i] = factor * set[i];
}

void RotateRect2(TRect& rect) {
    // The midpoint is taken after normalising and kept while the sizes exchange: {0, 0, 19, 9} (20
    // x 10, midpoint (10, 5)) becomes {5, -5, 14, 14}.
    NormalizeRect(rect);
    const int32_t width = RectWidth(rect);
    const int32_t height = RectHeight(rect);
    const TPoint mid = RectMidPoint(rect);
    rect.Left = WrapSub(mid.X, Half(height));
    rect.Right = WrapSub(WrapAdd(rect.Left, height), 1);
    rect.Top = WrapSub(mid.Y, Half(width));
    rect.Bottom = WrapSub(WrapAdd(rect.Top, width), 1);
}

void FitRectangleIntoArea(uint32_t areaWidth, uint32_t areaHeight, TRect& rect, bool center) {
    // A zero size counts as 1, so {0, 0, 9, 9} in 0 x 0 shrinks to 1 x 1 and the 2 x 2 minimum
    // then makes it {0, 0, 1, 1}.
    if (areaWidth == 0) areaWidth = 1;
    if (areaHeight == 0) areaHeight = 1;

    NormalizeRect(rect);
    // Moves the rectangle to the origin: Right and Bottom become the distances, width and height
    // the inclusive sizes.
    rect.Right = WrapSub(rect.Right, rect.Left);
    rect.Bottom = WrapSub(rect.Bottom, rect.Top);
    rect.Left = 0;
    rect.Top = 0;
    const int32_t width = WrapAdd(rect.Right, 1);
    const int32_t height = WrapAdd(rect.Bottom, 1);

    // Shrink only: a rectangle that fits keeps its size.
    if (static_cast<uint32_t>(height) > areaHeight || static_cast<uint32_t>(width) > areaWidth) {
        const double areaRatio = static_cast<double>(areaWidth) / areaHeight;
        const double rectRatio = static_cast<double>(width) / height;
        // A relatively wider area lets the height fill it, otherwise the width does: {0, 0, 99,
        // 49} (ratio 2) in 50 x 50 gets Right 49 and Bottom Rounded(50 / 2) - 1 = 24.
        if (areaRatio >= rectRatio) {
            rect.Right = WrapSub(Rounded(areaHeight * rectRatio), 1);
            rect.Bottom = WrapSub(static_cast<int32_t>(areaHeight), 1);
        } else {
            rect.Right = WrapSub(static_cast<int32_t>(areaWidth), 1);
            rect.Bottom = WrapSub(Rounded(areaWidth / rectRatio), 1);
        }
    }

    // Never smaller than 2 x 2, even when that enlarges a 1 x 1 rectangle.
    if (WrapSub(rect.Right, rect.Left) < 1) rect.Right = WrapAdd(rect.Left, 1);
    if (WrapSub(rect.Bottom, rect.Top) < 1) rect.Bottom = WrapAdd(rect.Top, 1);

    // Uses the sizes after the zero-to-1 replacement; the rectangle already stands at the origin,
    // which CenterRectangle's relative shift needs.
    if (center) CenterRectangle(areaWidth, areaHeight, rect);
}

void FitRectangleIntoRectangle(TRect area, TRect& fit, bool center) {
    // The area is a copy, so its sizes are read before fit changes, even for one record passed
    // twice; {0, 0, 9, 9} centred in {100, 200, 199, 299} becomes {45, 45, 54, 54} and then {145,
    // 245, 154, 254}.
    FitRectangleIntoArea(static_cast<uint32_t>(RectWidth(area)),
                         static_cast<uint32_t>(RectHeight(area)), fit, center);
    MoveRect(fit, area.Left, area.Top);
}

void StretchRectangleIntoArea(uint32_t areaWidth, uint32_t areaHeight, TRect& rect, bool center) {
    // Only the width decides the doubling; the fit afterwards takes care of the height.
    while (areaWidth > static_cast<uint32_t>(RectWidth(rect)) && CanDouble(rect))
        ScaleRect(rect, 2.0, true);
    // Left and Top were doubled too, but the fit first moves to the origin: {0, 0, 9, 9} in 100 x
    // 100 doubles through widths 21, 43 and 87 to 175 and fits to {0, 0, 99, 99}.
    FitRectangleIntoArea(areaWidth, areaHeight, rect, center);
}

void StretchRectangleIntoRectangle(TRect area, TRect& fit, bool center) {
    // Here both widths are signed RectWidth values, and the fit afterwards also moves fit onto the
    // area's corner.
    while (RectWidth(fit) < RectWidth(area) && CanDouble(fit))
        ScaleRect(fit, 2.0, true);
    FitRectangleIntoRectangle(area, fit, center);
}

void AlignRectangleIntoRectangle(TRect area, TRect& fit, uint32_t horzAlignment,
                                 uint32_t vertAlignment) {
    // Reversed rectangles and those one pixel wide or tall leave fit unchanged.
    if (IsRectEmpty(area) || IsRectEmpty(fit)) return;

    // Each axis matches exact values only, so a combined value such as 3 leaves that axis alone.
    switch (horzAlignment) {
    case kAlignLeft:
        MoveRect(fit, WrapSub(area.Left, fit.Left), 0);
        break;
    case kAlignRight:
        MoveRect(fit, WrapSub(area.Right, fit.Right), 0);
        break;
    case kAlignCenter: {
        const int32_t width = RectWidth(fit);
        // Half truncates the spare width: a 10-wide fit in {0, 0, 99, 49} gets Left 45 and Right
        // 54.
        fit.Left = WrapAdd(area.Left, Half(WrapSub(RectWidth(area), width)));
        fit.Right = WrapSub(WrapAdd(fit.Left, width), 1);
        break;
    }
    default:
        break;
    }

    switch (vertAlignment) {
    case kAlignTop:
        MoveRect(fit, 0, WrapSub(area.Top, fit.Top));
        break;
    case kAlignBottom:
        MoveRect(fit, 0, WrapSub(area.Bottom, fit.Bottom));
        break;
    case kAlignVCenter: {
        const int32_t height = RectHeight(fit);
        // A 10-tall fit in a 50-tall area from 0 gets Top Half(40) = 20 and Bottom 29.
        fit.Top = WrapAdd(area.Top, Half(WrapSub(RectHeight(area), height)));
        fit.Bottom = WrapSub(WrapAdd(fit.Top, height), 1);
        break;
    }
    default:
        break;
    }
}

uint8_t IsOnRectBorder(const TPoint& point, const TRect& rect, uint32_t margin) {
    // Everything is compared as unsigned 32-bit numbers, so a band that reaches below zero
    // wraps to the top of the range and matches nothing.
    const uint32_t x = static_cast<uint32_t>(point.X);
    const uint32_t y = static_cast<uint32_t>(point.Y);
    const uint32_t left = static_cast<uint32_t>(rect.Left);
    const uint32_t top = static_cast<uint32_t>(rect.Top);
    const uint32_t right = static_cast<uint32_t>(rect.Right);
    const uint32_t bottom = static_cast<uint32_t>(rect.Bottom);

    // Each band reaches margin past the edges; the checks run top, bottom, left, right, so (10,
    // 10) on {10, 10, 50, 50} reports top and (50, 50) bottom.
    const bool acrossX = Within(x, left - margin, right + margin);
    const bool acrossY = Within(y, top - margin, bottom + margin);
    if (Within(y, top - margin, top + margin) && acrossX) return kBorderTop;
    if (Within(y, bottom - margin, bottom + margin) && acrossX) return kBorderBottom;
    if (Within(x, left - margin, left + margin) && acrossY) return kBorderLeft;
    if (Within(x, right - margin, right + margin) && acrossY) return kBorderRight;
    return kBorderNone;
}

void FitIn(TRect pattern, TRect& trans) {
    // Sizes here are plain differences, not inclusive ones, and the pattern's position is ignored:
    // the result is built at the origin.
    const int32_t patternWidth = WrapSub(pattern.Right, pattern.Left);
    const int32_t patternHeight = WrapSub(pattern.Bottom, pattern.Top);
    const int32_t transWidth = WrapSub(trans.Right, trans.Left);
    const int32_t transHeight = WrapSub(trans.Bottom, trans.Top);
    // The ratios divide by the heights; a flat rectangle leaves trans as it was.
    if (patternHeight == 0 || transHeight == 0) return;
    const double patternRatio = static_cast<double>(patternWidth) / patternHeight;
    // Taken before a possible exchange of trans's sides and not updated after it.
    const double transRatio = static_cast<double>(transWidth) / transHeight;

    TRect result{0, 0, transWidth, transHeight};
    int32_t span = patternWidth;
    // A landscape pattern with a portrait trans, or the reverse, exchanges trans's sides, and the
    // span becomes trans's old width.
    if ((patternWidth > patternHeight && transWidth < transHeight) ||
        (patternWidth < patternHeight && transWidth > transHeight)) {
        result.Right = transHeight;
        result.Bottom = transWidth;
        span = transWidth;
    }

    // Only a span beyond the pattern's height is scaled; otherwise trans just moves to the origin,
    // so pattern 100 x 200 with trans 50 x 20 gives {0, 0, 20, 50}.
    if (span > patternHeight) {
        // Full height, centred across: 300 x 200 (ratio 1.5) in 200 x 100 gets width
        // Truncated(150) and Left Rounded(25), so {25, 0, 175, 100}.
        if (patternRatio >= transRatio) {
            const int32_t width = Truncated(patternHeight * transRatio);
            result.Bottom = patternHeight;
            result.Left = Rounded((static_cast<double>(span) - width) * 0.5);
            result.Right = WrapAdd(result.Left, width);
        } else {
            if (transRatio == 0.0) return;
            // Full span, centred down: 400 x 100 (ratio 4) in 200 x 100 gets height 50 and Top 25.
            const int32_t height = Truncated(span / transRatio);
            result.Right = span;
            result.Top = Rounded((static_cast<double>(patternHeight) - height) * 0.5);
            result.Bottom = WrapAdd(result.Top, height);
        }
    }
    trans = result;
}

} // namespace geometry
