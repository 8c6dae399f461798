// World transforms and map modes.
#include "platform/gdi.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/geometry.h"

#include <algorithm>
#include <cstdint>

using namespace platform::gdi;

namespace {

// Looks up the handle and runs f on its Dc; an unknown handle returns FALSE without calling f, so
// every lambda below can assume a live DC.
template <class F> win::BOOL withDc(win::HDC dc, F&& f) {
    auto d = findDc(dc);
    if (!d) return win::FALSE;
    return f(*d);
}

// Points through a DC's transform or back.
win::BOOL mapPoints(win::HDC dc, win::POINT* points, int count, bool toDevice) {
    auto d = findDc(dc);
    if (!d || points == nullptr || count < 0) return win::FALSE;
    // Device-to-logical mapping inverts the DC's full transform, and a singular one fails before
    // any point is changed. A count of zero succeeds and changes nothing; otherwise each point is
    // overwritten in place and rounded through roundCoordinate.
    QTransform t = d->toDevice();
    if (!toDevice) {
        bool invertible = false;
        t = t.inverted(&invertible);
        if (!invertible) return win::FALSE;
    }
    for (int i = 0; i < count; ++i) {
        const QPointF p = t.map(QPointF(points[i].x, points[i].y));
        points[i] = {roundCoordinate(p.x()), roundCoordinate(p.y())};
    }
    return win::TRUE;
}

// An origin moved by an offset stops at the ends of the int range instead of wrapping round.
win::POINT offsetPoint(win::POINT p, int dx, int dy) {
    const auto move = [](win::LONG v, int d) {
        // The sum is taken in 64 bits before clamping, e.g. x = INT32_MAX - 5 with d = 10 gives
        // INT32_MAX + 5, which is held at INT32_MAX.
        return static_cast<win::LONG>(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
    };
    return {move(p.x, dx), move(p.y, dy)};
}

// The extents of MM_ISOTROPIC keep one unit the same length on both axes.
void fitIsotropic(DcState& s) {
    if (s.mapMode != win::MM_ISOTROPIC) return;
    // sx and sy are device units per logical unit on each axis. The axis with the larger scale has
    // its viewport extent shrunk to the smaller scale, keeping its sign: window 100x100 with
    // viewport 200x50 gives sx = 2, sy = 0.5, so the viewport becomes 50x50.
    const double sx = std::fabs(double(s.viewportExt.cx) / s.windowExt.cx);
    const double sy = std::fabs(double(s.viewportExt.cy) / s.windowExt.cy);
    if (sx < sy) {
        const double cy = std::fabs(s.windowExt.cy) * sx;
        s.viewportExt.cy = (s.viewportExt.cy < 0 ? -1 : 1) * roundCoordinate(cy);
    } else if (sy < sx) {
        const double cx = std::fabs(s.windowExt.cx) * sy;
        s.viewportExt.cx = (s.viewportExt.cx < 0 ? -1 : 1) * roundCoordinate(cx);
    }
    // Rounding a very small scale can give 0; a zero extent is raised to 1, matching the rule that
    // the extent setters refuse zero.
    if (s.viewportExt.cx == 0) s.viewportExt.cx = 1;
    if (s.viewportExt.cy == 0) s.viewportExt.cy = 1;
}

} // namespace

namespace win {

int SetGraphicsMode(HDC dc, int mode) {
    auto d = findDc(dc);
    if (!d || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
    // Back to the compatible mode only once the world transform is the identity again.
    const XFORM& w = d->state.world;
    // Exact float comparison, so a transform that is only nearly the identity still blocks the
    // switch.
    const bool identity =
        w.eM11 == 1 && w.eM12 == 0 && w.eM21 == 0 && w.eM22 == 1 && w.eDx == 0 && w.eDy == 0;
    if (mode == GM_COMPATIBLE && !identity) return 0;
    // Returns the previous mode; 0 always means failure because both valid modes are nonzero.
    const int old = d->state.graphicsMode;
    d->state.graphicsMode = mode;
    return old;
}

int GetGraphicsMode(HDC dc) {
    auto d = findDc(dc);
    return d ? d->state.graphicsMode : 0;
}

BOOL SetWorldTransform(HDC dc, const XFORM* transform) {
    return withDc(dc, [transform](Dc& d) {
        QTransform t;
        // The world transform can only be set in GM_ADVANCED, and an XFORM that toQTransform
        // rejects leaves the stored one unchanged.
        if (transform == nullptr || d.state.graphicsMode != GM_ADVANCED ||
            !toQTransform(*transform, t))
            return FALSE;
        d.state.world = *transform;
        return TRUE;
    });
}

BOOL GetWorldTransform(HDC dc, XFORM* transform) {
    return withDc(dc, [transform](Dc& d) {
        if (transform == nullptr) return FALSE;
        *transform = d.state.world;
        return TRUE;
    });
}

BOOL ModifyWorldTransform(HDC dc, const XFORM* transform, DWORD mode) {
    return withDc(dc, [transform, mode](Dc& d) {
        if (d.state.graphicsMode != GM_ADVANCED) return FALSE;
        QTransform current;
        if (!toQTransform(d.state.world, current)) return FALSE;
        QTransform result;
        // MWT_IDENTITY ignores the transform argument, so a null pointer is accepted here.
        if (mode == MWT_IDENTITY) {
            result = QTransform();
        } else {
            QTransform given;
            if (transform == nullptr || !toQTransform(*transform, given)) return FALSE;
            // QTransform applies the left factor first, so MWT_LEFTMULTIPLY runs the given
            // transform before the current world and MWT_RIGHTMULTIPLY runs it after.
            if (mode == MWT_LEFTMULTIPLY)
                result = given * current;
            else if (mode == MWT_RIGHTMULTIPLY)
                result = current * given;
            else
                return FALSE;
        }
        // The product is narrowed to float XFORM fields and checked again, so the stored world is
        // exactly the float form and one that toQTransform rejects after narrowing is refused.
        const XFORM x = toXform(result);
        if (!toQTransform(x, result)) return FALSE;
        d.state.world = x;
        return TRUE;
    });
}

BOOL CombineTransform(XFORM* result, const XFORM* first, const XFORM* second) {
    QTransform a, b;
    // Both inputs are converted before *result is written, so result may point at first or second.
    // The combined transform applies first, then second.
    if (result == nullptr || first == nullptr || second == nullptr || !toQTransform(*first, a) ||
        !toQTransform(*second, b))
        return FALSE;
    *result = toXform(a * b);
    return TRUE;
}

int SetMapMode(HDC dc, int mode) {
    auto d = findDc(dc);
    // Only the modes whose scale the caller sets are kept; fixed metric modes are not offered.
    if (!d || (mode != MM_TEXT && mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC)) return 0;
    const int old = d->state.mapMode;
    d->state.mapMode = mode;
    // MM_TEXT resets both extents to 1:1; switching to a scaled mode keeps whatever extents are
    // stored.
    if (mode == MM_TEXT) {
        d->state.windowExt = {1, 1};
        d->state.viewportExt = {1, 1};
    }
    // Entering MM_ISOTROPIC can immediately shrink one viewport extent.
    fitIsotropic(d->state);
    return old;
}

int GetMapMode(HDC dc) {
    auto d = findDc(dc);
    return d ? d->state.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
    return withDc(dc, [=](Dc& d) {
        // The previous origin is optional, and setting an origin succeeds for any known DC.
        if (previous) *previous = d.state.windowOrg;
        d.state.windowOrg = {x, y};
        return TRUE;
    });
}

BOOL GetWindowOrgEx(HDC dc, POINT* origin) {
    return withDc(dc, [=](Dc& d) {
        if (origin == nullptr) return FALSE;
        *origin = d.state.windowOrg;
        return TRUE;
    });
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
    return withDc(dc, [=](Dc& d) {
        // The previous extent is reported even when the new one is then ignored.
        if (previous) *previous = d.state.windowExt;
        // Extents only mean something in the modes the caller scales.
        if (d.state.mapMode != MM_ANISOTROPIC && d.state.mapMode != MM_ISOTROPIC) return TRUE;
        if (x == 0 || y == 0) return FALSE;
        d.state.windowExt = {x, y};
        // Refitting may change the viewport extent, so a later GetViewportExtEx can differ from
        // what was last set.
        fitIsotropic(d.state);
        return TRUE;
    });
}

BOOL GetWindowExtEx(HDC dc, SIZE* extent) {
    return withDc(dc, [=](Dc& d) {
        if (extent == nullptr) return FALSE;
        *extent = d.state.windowExt;
        return TRUE;
    });
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    return withDc(dc, [=](Dc& d) {
        if (previous) *previous = d.state.viewportOrg;
        d.state.viewportOrg = {x, y};
        return TRUE;
    });
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
    return withDc(dc, [=](Dc& d) {
        if (origin == nullptr) return FALSE;
        *origin = d.state.viewportOrg;
        return TRUE;
    });
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
    return withDc(dc, [=](Dc& d) {
        if (previous) *previous = d.state.viewportExt;
        if (d.state.mapMode != MM_ANISOTROPIC && d.state.mapMode != MM_ISOTROPIC) return TRUE;
        if (x == 0 || y == 0) return FALSE;
        d.state.viewportExt = {x, y};
        // The viewport extent just stored may itself be shrunk here under MM_ISOTROPIC.
        fitIsotropic(d.state);
        return TRUE;
    });
}

BOOL GetViewportExtEx(HDC dc, SIZE* extent) {
    return withDc(dc, [=](Dc& d) {
        if (extent == nullptr) return FALSE;
        *extent = d.state.viewportExt;
        return TRUE;
    });
}

BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous) {
    return withDc(dc, [=](Dc& d) {
        if (previous) *previous = d.state.windowOrg;
        // Offsets saturate at the int range through offsetPoint instead of wrapping.
        d.state.windowOrg = offsetPoint(d.state.windowOrg, dx, dy);
        return TRUE;
    });
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
    return withDc(dc, [=](Dc& d) {
        if (previous) *previous = d.state.viewportOrg;
        d.state.viewportOrg = offsetPoint(d.state.viewportOrg, dx, dy);
        return TRUE;
    });
}

BOOL LPtoDP(HDC dc, POINT* points, int count) {
    return mapPoints(dc, points, count, true);
}
BOOL DPtoLP(HDC dc, POINT* points, int count) {
    return mapPoints(dc, points, count, false);
}

} // namespace win
