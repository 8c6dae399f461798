// Turning points about a centre, and the angle units.
#pragma once

#include "geometry/records.h"

namespace geometry {

// The angle is in radians; with y downward a positive angle turns clockwise on the screen. The
// new coordinates are truncated toward zero, not rounded.
void RotatePoint(TPoint& point, double angle, TPoint center);

double RadToDeg(double radians);
double DegToRad(double degrees);

} // namespace geometry
