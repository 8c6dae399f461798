// Rectangles and points: the routines behind the library's rectangle exports, also linked
// directly by the renderer. Widths and heights count both edges.
#pragma once

#include "geometry/records.h"

#include <cstdint>

namespace geometry {

// Alignment values, those of the platform's text-alignment flags.
constexpr uint32_t kAlignLeft = 0;
constexpr uint32_t kAlignCenter = 1;
constexpr uint32_t kAlignRight = 2;
constexpr uint32_t kAlignTop = 0;
// kAlignTop equals kAlignLeft; each axis is read from its own argument, and the vertical values
// are 4 and 8.
constexpr uint32_t kAlignVCenter = 4;
constexpr uint32_t kAlignBottom = 8;

// Results of IsOnRectBorder.
constexpr uint8_t kBorderNone = 0;
// Checked top, bottom, left, right, so a corner point reports top or bottom.
constexpr uint8_t kBorderTop = 1;
constexpr uint8_t kBorderRight = 2;
constexpr uint8_t kBorderBottom = 3;
constexpr uint8_t kBorderLeft = 4;

void NormalizeRect(TRect& rect);
// Inclusive, corner order ignored: |Right - Left| + 1.
int32_t RectWidth(const TRect& rect);
int32_t RectHeight(const TRect& rect);
// The plain distance |Right - Left|, one less than RectWidth.
int32_t DiffRectWidth(const TRect& rect);
int32_t DiffRectHeight(const TRect& rect);
// Product of the inclusive sizes, wrapping at 32 bits.
uint32_t RectArea(const TRect& rect);
TPoint RectMidPoint(const TRect& rect);

void MoveRect(TRect& rect, int32_t dX, int32_t dY);
void MovePoint(TPoint& point, int32_t dX, int32_t dY);
void MoveRectTo(TRect& rect, int32_t x, int32_t y);
void MoveRectByMidPoint(TRect& rect, int32_t x, int32_t y);
void InflateRect(TRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
void RectEnsureNoOutsides(TRect area, TRect& inside);

void CenterRectangle(uint32_t areaWidth, uint32_t areaHeight, TRect& rect);
void CenterRectangleIntoRectangle(TRect area, TRect& fit);
// The size is scaled either way; scaleCoordinates also scales Left and Top, and Right and Bottom
// follow from the new corner.
void ScaleRect(TRect& rect, double scale, bool scaleCoordinates);
void ScaleAreaByPerCent(double& x, double& y, double areaFactor);
void NormalizeDoublePrecisionSet(double* set, uint32_t count, double total);
void RotateRect2(TRect& rect);

// Moves rect to the origin and shrinks it to the area keeping its ratio, never enlarging past it
// except to a 2 x 2 minimum.
void FitRectangleIntoArea(uint32_t areaWidth, uint32_t areaHeight, TRect& rect, bool center);
void FitRectangleIntoRectangle(TRect area, TRect& fit, bool center);
void StretchRectangleIntoArea(uint32_t areaWidth, uint32_t areaHeight, TRect& rect, bool center);
void StretchRectangleIntoRectangle(TRect area, TRect& fit, bool center);
void AlignRectangleIntoRectangle(TRect area, TRect& fit, uint32_t horzAlignment,
                                 uint32_t vertAlignment);

uint8_t IsOnRectBorder(const TPoint& point, const TRect& rect, uint32_t margin);
// Fits trans into pattern's size at the origin, exchanging its sides when the orientations differ.
void FitIn(TRect pattern, TRect& trans);

} // namespace geometry
