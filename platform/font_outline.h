// Glyph outlines as TrueType sees them, whatever the font's own curve kind: closed contours
// of on-curve points and quadratic control points, with the midpoint between two control
// points implied. Both the drawing paths and the native outline records are made from them.
#pragma once

#include "platform/font_types.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace platform::fonts {

struct OutlinePoint {
    double x; // pixels, y up
    double y;
    bool onCurve;
};

// Starts at an on-curve point; the contour closes back to it implicitly.
using OutlineContour = std::vector<OutlinePoint>;

// The contours of an outline loaded in font units, scaled to pixels. Cubic segments are
// approximated by quadratic ones; contours of fewer than two points draw nothing and are left
// out.
std::vector<OutlineContour> outlineContours(const FT_Outline& outline, double scaleX,
                                            double scaleY);

// The matrix a native outline is transformed by: x' = m11 x + m21 y, y' = m12 x + m22 y.
struct OutlineMatrix {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
};

// The contours as GGO_NATIVE records (TTPOLYGONHEADER, then TT_PRIM_LINE and TT_PRIM_QSPLINE
// curves), in 16.16 fixed point after the matrix.
std::vector<uint8_t> nativeRecords(const std::vector<OutlineContour>& contours,
                                   const OutlineMatrix& matrix);

// 16.16 fixed point of a value, saturated to the range a FIXED holds.
win::FIXED toFixed(double value);
double fromFixed(win::FIXED value);

} // namespace platform::fonts
