// Rectangle and transform helpers shared by the drawing code.
#pragma once

#include "platform/gdi_types.h"

#include <QRect>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

// Coordinates beyond this are clamped so that widths never overflow.
constexpr int coordinateLimit = 1 << 26;

inline int clampCoordinate(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, double(-coordinateLimit), double(coordinateLimit)));
}

// GDI rounds device coordinates half up.
inline int roundCoordinate(double v) {
    const double w = v + 0.5;
    // Within the limit the floor is the truncation, one less where that went up: no call, and
    // nothing to clamp. Everything else (not a number, infinite, past the limit) is clamped.
    if (w > -coordinateLimit && w < coordinateLimit) {
        const int t = static_cast<int>(w);
        return t - (double(t) > w ? 1 : 0);
    }
    return clampCoordinate(std::floor(w));
}

// The rectangle between two corners in either order (right and bottom excluded).
inline QRect normalRect(long left, long top, long right, long bottom) {
    const int l = clampCoordinate(double(std::min(left, right)));
    const int r = clampCoordinate(double(std::max(left, right)));
    const int t = clampCoordinate(double(std::min(top, bottom)));
    const int b = clampCoordinate(double(std::max(top, bottom)));
    return QRect(l, t, r - l, b - t);
}

// The device rectangle covering a logical rectangle.
inline QRect mapRect(const QTransform& t, long left, long top, long right, long bottom) {
    const QRectF r = t.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    const int l = roundCoordinate(r.left());
    const int tp = roundCoordinate(r.top());
    const int rt = roundCoordinate(r.right());
    const int bt = roundCoordinate(r.bottom());
    return QRect(l, tp, rt - l, bt - tp);
}

// A finite transform that can be inverted; false otherwise.
inline bool toQTransform(const win::XFORM& x, QTransform& out) {
    const double values[] = {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    const double det = double(x.eM11) * x.eM22 - double(x.eM12) * x.eM21;
    if (std::fabs(det) < 1e-12) return false;
    out = QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
    return true;
}

inline win::XFORM toXform(const QTransform& t) {
    return {static_cast<win::FLOAT>(t.m11()), static_cast<win::FLOAT>(t.m12()),
            static_cast<win::FLOAT>(t.m21()), static_cast<win::FLOAT>(t.m22()),
            static_cast<win::FLOAT>(t.dx()),  static_cast<win::FLOAT>(t.dy())};
}

// True when the transform only scales and moves (no rotation or shear).
inline bool axisAligned(const QTransform& t) {
    return std::fabs(t.m12()) < 1e-12 && std::fabs(t.m21()) < 1e-12;
}

} // namespace platform::gdi
