// Lines from _Begin to _End: direction, length, pseudo-angle, moves and rotation.
#pragma once

#include "geometry/records.h"

#include <cstdint>

namespace geometry {

// Direction codes, with y growing downward.
constexpr uint8_t kDirectionNone = 0;
constexpr uint8_t kDirectionUp = 1;
constexpr uint8_t kDirectionUpRight = 2;
constexpr uint8_t kDirectionRight = 3;
constexpr uint8_t kDirectionDownRight = 4;
constexpr uint8_t kDirectionDown = 5;
constexpr uint8_t kDirectionDownLeft = 6;
constexpr uint8_t kDirectionLeft = 7;
constexpr uint8_t kDirectionUpLeft = 8;

uint8_t LineDirection(const TLine& line);
// Both sides count both end points, so a single point has length sqrt(2).
double LineLength(const TLine& line);
// A pseudo-angle in degrees, clockwise from up (0 up, 90 right, 180 down, 270 left), linear in
// the share of the two sides rather than trigonometric.
double LineAngle(const TLine& line);
TRect DiagonalToRect(const TLine& line);
TPoint LineMidPoint(const TLine& line);

void MoveLine(TLine& line, int32_t dX, int32_t dY);
void MoveLineByMidPoint(TLine& line, int32_t x, int32_t y);
// An angle of exactly 0.0 leaves the line untouched.
void RotateLine(TLine& line, double angle, TPoint center);
void RotateLineByMidPoint(TLine& line, double angle);

} // namespace geometry
