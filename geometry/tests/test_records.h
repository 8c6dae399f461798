// Comparison and printing of the geometry records for the tests' expectations.
#pragma once

#include "geometry/records.h"

#include <ostream>

namespace geometry {

// Equality is exact, coordinate by coordinate, which lets EXPECT_EQ compare these records
// directly.
inline bool operator==(const TPoint& a, const TPoint& b) {
    return a.X == b.X && a.Y == b.Y;
}

inline bool operator==(const TRect& a, const TRect& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

inline bool operator==(const TLine& a, const TLine& b) {
    return a._Begin == b._Begin && a._End == b._End;
}

// Corners are matched by position, so the same four points listed in a rotated order are unequal.
// The quarter turn about the midpoint in the tests depends on this.
inline bool operator==(const TRotRect& a, const TRotRect& b) {
    return a.TopLeft == b.TopLeft && a.TopRight == b.TopRight && a.BottomRight == b.BottomRight &&
           a.BottomLeft == b.BottomLeft;
}

inline std::ostream& operator<<(std::ostream& out, const TPoint& p) {
    return out << "(" << p.X << ", " << p.Y << ")";
}

inline std::ostream& operator<<(std::ostream& out, const TRect& r) {
    return out << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

inline std::ostream& operator<<(std::ostream& out, const TLine& l) {
    return out << l._Begin << "-" << l._End;
}

// Prints corners in the order equality checks them, e.g. {(0, 0) (10, 0) (10, 10) (0, 10)},
// matching the tests' expected literals.
inline std::ostream& operator<<(std::ostream& out, const TRotRect& r) {
    return out << "{" << r.TopLeft << " " << r.TopRight << " " << r.BottomRight << " "
               << r.BottomLeft << "}";
}

} // namespace geometry
