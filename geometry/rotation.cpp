#include "geometry/rotation.h"

#include "geometry/arithmetic.h"

#include <cmath>

namespace geometry {

void RotatePoint(TPoint& point, double angle, TPoint center) {
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    const double dx = static_cast<double>(point.X) - center.X;
    const double dy = static_cast<double>(point.Y) - center.Y;
    point.X = Truncated(cosine * dx - sine * dy + center.X);
    point.Y = Truncated(sine * dx + cosine * dy + center.Y);
}

// The factors are the library's published constants (1/pi and pi/180), kept as written so that
// results match to the last bit.
double RadToDeg(double radians) {
    return radians * 180 * 0.3183098861837907;
}

double DegToRad(double degrees) {
    return degrees * 0.017453292519943295;
}

} // namespace geometry
