// Four-corner rectangles that can be rotated: conversion, moves, rotation, the point test and
// the fit into bounds.
#pragma once

#include "geometry/records.h"

namespace geometry {

TRotRect RectToRotable(TRect rect);
// The bounding rectangle of the four corners.
TRect RotableToRect(const TRotRect& rotRect);
TPoint RotRectMidPoint(const TRotRect& rotRect);
double RotRectArea(const TRotRect& rotRect);

void MoveRotRect(TRotRect& rotRect, int32_t dX, int32_t dY);
void MoveRotRectByMidPoint(TRotRect& rotRect, int32_t x, int32_t y);
// An angle of exactly 0.0 leaves the corners untouched.
void RotateRect(TRotRect& rotRect, double angle, TPoint center);
void RotateRectByMidPoint(TRotRect& rotRect, double angle);

// True when the point lies on the inner side of all four edges, taken clockwise from TopLeft.
bool PtInRotRect(const TRotRect& rotRect, TPoint point);
// Centres the rectangle on the bounds and applies half of the scaling that would make its
// bounding box fill them, so the result need not lie inside the bounds.
void FitRotRectIntoBounds(TRotRect& rotRect, TRect bounds);

} // namespace geometry
