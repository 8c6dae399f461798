// Rectangle-set regions and the clip of device contexts. Regions and clips are in device
// coordinates; calls that take a logical rectangle map it through the DC first.
#include "platform/gdi.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/geometry.h"

#include <QPainterPath>

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace platform::gdi;

namespace {

std::shared_ptr<Region> findRegion(win::HRGN region) {
    // Null when the handle is unknown or names an object of another kind.
    return find<Region>(idOf(region), Kind::Region);
}

win::RECT toRect(const QRect& r) {
    if (r.isEmpty()) return {0, 0, 0, 0};
    // QRect::right() is x + width - 1, so the exclusive edge is built from the width. For x 2 and
    // width 3 that gives right 5.
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// Combines two areas; answers false for an unknown mode.
bool combine(const QRegion& a, const QRegion& b, int mode, QRegion& out) {
    switch (mode) {
    case win::RGN_AND:
        out = a.intersected(b);
        return true;
    case win::RGN_OR:
        out = a.united(b);
        return true;
    case win::RGN_XOR:
        out = a.xored(b);
        return true;
    case win::RGN_DIFF:
        out = a.subtracted(b);
        return true;
    case win::RGN_COPY:
        // RGN_COPY ignores `b` entirely.
        out = a;
        return true;
    default:
        return false;
    }
}

// The device area of a logical rectangle of `dc`.
QRect deviceRect(const Dc& dc, int left, int top, int right, int bottom) {
    return mapRect(dc.toDevice(), left, top, right, bottom);
}

} // namespace

namespace win {

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_shared<Region>();
    r->area = QRegion(normalRect(left, top, right, bottom));
    return handleOf<HRGN>(addObject(Kind::Region, r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (rect == nullptr) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int mode) {
    // Fails on null arrays, a non-positive polygon count or a fill mode other than ALTERNATE or
    // WINDING, creating no region.
    if (points == nullptr || counts == nullptr || polygons <= 0 ||
        (mode != ALTERNATE && mode != WINDING))
        return nullptr;
    QPainterPath path;
    int64_t used = 0;
    for (int i = 0; i < polygons; ++i) {
        // Each polygon needs at least two points. The running total is kept in 64 bits and capped
        // at 1 << 24 points, so `counts` values cannot overflow the offset into `points`.
        if (counts[i] < 2 || used + counts[i] > (1 << 24)) return nullptr;
        // The polygons' points lie one after another in `points`, and `used` is the start of
        // polygon i.
        const POINT* p = points + used;
        path.moveTo(clampCoordinate(p[0].x), clampCoordinate(p[0].y));
        for (int k = 1; k < counts[i]; ++k)
            path.lineTo(clampCoordinate(p[k].x), clampCoordinate(p[k].y));
        // Every polygon is closed, whether or not its last point repeats its first.
        path.closeSubpath();
        used += counts[i];
    }
    const Qt::FillRule rule = mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    path.setFillRule(rule);
    auto r = std::make_shared<Region>();
    // QRegion's polygon fill takes the pixels whose centres are inside.
    for (const QPolygonF& polygon : path.toFillPolygons())
        r->area += QRegion(polygon.toPolygon(), rule);
    return handleOf<HRGN>(addObject(Kind::Region, r));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
    // One polygon is handed to CreatePolyPolygonRgn, which applies all of its checks.
    const INT counts[1] = {count};
    return CreatePolyPolygonRgn(points, counts, 1, mode);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    auto r = findRegion(region);
    if (!r) return FALSE;
    r->area = QRegion(normalRect(left, top, right, bottom));
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    auto d = findRegion(dest);
    auto a = findRegion(src1);
    // For RGN_COPY, src2 is not looked up at all, so it may be null or invalid.
    auto b = mode == RGN_COPY ? a : findRegion(src2);
    if (!d || !a || !b) return ERROR;
    QRegion result;
    // The result is built in a local first, so dest may be the same handle as either source.
    if (!combine(a->area, b->area, mode, result)) return ERROR;
    d->area = result;
    // The return value is the kind of the new area, as computed by regionKind.
    return regionKind(d->area);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    auto r = findRegion(region);
    if (!r) return ERROR;
    // A region moved beyond the coordinate limit would wrap round: refused, the region unchanged.
    const QRect box = r->area.boundingRect();
    if (!box.isEmpty()) {
        const int64_t limit = coordinateLimit;
        // right() and bottom() are inclusive, hence the + 1. A box from 0 to right() 99 moved by
        // dx 10 has exclusive right 110, and the 64-bit sums cannot overflow on the way.
        const int64_t left = int64_t(box.left()) + dx, right = int64_t(box.right()) + 1 + dx;
        const int64_t top = int64_t(box.top()) + dy, bottom = int64_t(box.bottom()) + 1 + dy;
        if (left < -limit || right > limit || top < -limit || bottom > limit) return ERROR;
        r->area.translate(dx, dy);
    }
    return regionKind(r->area);
}

int GetRgnBox(HRGN region, RECT* box) {
    auto r = findRegion(region);
    if (!r || box == nullptr) return ERROR;
    *box = toRect(r->area.boundingRect());
    return regionKind(r->area);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    auto r = findRegion(region);
    return r && r->area.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    auto r = findRegion(region);
    if (!r || rect == nullptr) return FALSE;
    return r->area.intersects(normalRect(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE
                                                                                            : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    auto ra = findRegion(a);
    auto rb = findRegion(b);
    if (!ra || !rb) return ERROR;
    return ra->area == rb->area ? TRUE : FALSE;
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data) {
    auto r = findRegion(region);
    if (!r) return 0;
    // The area is stored as rectCount() rectangles, so the rectangle list is written straight
    // after the header.
    const DWORD count = static_cast<DWORD>(r->area.rectCount());
    const DWORD needed = sizeof(RGNDATAHEADER) + count * sizeof(RECT);
    // A null buffer asks only for the size needed.
    if (data == nullptr) return needed;
    if (size < needed) return 0;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = count;
    data->rdh.nRgnSize = count * sizeof(RECT);
    data->rdh.rcBound = toRect(r->area.boundingRect());
    auto* out = reinterpret_cast<unsigned char*>(data) + sizeof(RGNDATAHEADER);
    for (const QRect& q : r->area) {
        const RECT rect = toRect(q);
        // Each RECT is copied in with memcpy because the buffer after the header is addressed as
        // bytes.
        std::memcpy(out, &rect, sizeof(rect));
        out += sizeof(rect);
    }
    return size;
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data) {
    if (data == nullptr || size < sizeof(RGNDATAHEADER)) return nullptr;
    const RGNDATAHEADER& h = data->rdh;
    if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES) return nullptr;
    // The product is computed in 64 bits so that a huge nCount cannot wrap and pass the check. The
    // rectangles must fit in the bytes after the header.
    if (static_cast<uint64_t>(h.nCount) * sizeof(RECT) > size - sizeof(RGNDATAHEADER))
        return nullptr;
    QTransform t;
    if (transform != nullptr) {
        // A transform that toQTransform rejects fails the whole call, and no region is created.
        if (!toQTransform(*transform, t)) return nullptr;
    }
    auto r = std::make_shared<Region>();
    const auto* in = reinterpret_cast<const unsigned char*>(data) + sizeof(RGNDATAHEADER);
    for (DWORD i = 0; i < h.nCount; ++i) {
        RECT rect;
        std::memcpy(&rect, in + i * sizeof(RECT), sizeof(rect));
        // Each rectangle is mapped through the transform, the identity when none is given, and
        // then united into the area.
        r->area += mapRect(t, rect.left, rect.top, rect.right, rect.bottom);
    }
    return handleOf<HRGN>(addObject(Kind::Region, r));
}

int SelectClipRgn(HDC dc, HRGN region) {
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    auto d = findDc(dc);
    if (!d) return ERROR;
    DcState& s = d->state;
    // A null region is accepted only with RGN_COPY, and it removes the clip.
    if (region == nullptr) {
        if (mode != RGN_COPY) return ERROR;
        s.clipped = false;
        s.clip = QRegion();
        return SIMPLEREGION;
    }
    auto r = findRegion(region);
    if (!r) return ERROR;
    // When the DC is unclipped, its bounds serve as the current clip. For example, RGN_AND on an
    // unclipped DC intersects the region with the device bounds.
    const QRegion current = s.clipped ? s.clip : QRegion(d->bounds());
    QRegion result;
    if (mode == RGN_COPY) {
        result = r->area;
    } else if (!combine(current, r->area, mode, result)) {
        return ERROR;
    }
    s.clipped = true;
    s.clip = result;
    // The kind reported is that of the drawable area from drawable(), not of the stored clip
    // alone.
    return regionKind(d->drawable());
}

int GetClipRgn(HDC dc, HRGN region) {
    auto d = findDc(dc);
    auto r = findRegion(region);
    if (!d || !r) return -1;
    // 0 means no clip, 1 means the clip was copied into the region, and -1 means a handle is
    // unknown.
    if (!d->state.clipped) return 0;
    r->area = d->state.clip;
    return 1;
}

int GetClipBox(HDC dc, RECT* box) {
    auto d = findDc(dc);
    if (!d || box == nullptr) return ERROR;
    const QRegion area = d->drawable();
    const QRect bounds = area.boundingRect();
    if (bounds.isEmpty()) {
        *box = {0, 0, 0, 0};
        return NULLREGION;
    }
    bool invertible = false;
    // The device bounding box is mapped back to logical units. A transform that cannot be inverted
    // gives ERROR.
    const QTransform back = d->toDevice().inverted(&invertible);
    if (!invertible) return ERROR;
    const QRectF logical =
        back.mapRect(QRectF(bounds.x(), bounds.y(), bounds.width(), bounds.height()));
    *box = {static_cast<LONG>(std::floor(logical.left() + 1e-9)),
            static_cast<LONG>(std::floor(logical.top() + 1e-9)),
            static_cast<LONG>(std::ceil(logical.right() - 1e-9)),
            static_cast<LONG>(std::ceil(logical.bottom() - 1e-9))};
    return regionKind(area);
}

BOOL RectVisible(HDC dc, const RECT* rect) {
    auto d = findDc(dc);
    if (!d || rect == nullptr) return FALSE;
    const QRect r = deviceRect(*d, rect->left, rect->top, rect->right, rect->bottom);
    // A rectangle that maps to an empty device rectangle is never visible.
    return !r.isEmpty() && d->drawable().intersects(r) ? TRUE : FALSE;
}

BOOL PtVisible(HDC dc, int x, int y) {
    auto d = findDc(dc);
    if (!d) return FALSE;
    const QPointF p = d->toDevice().map(QPointF(x, y));
    // The mapped point is rounded to the nearest pixel, with halves going up: 2.5 becomes
    // floor(3.0)=3 and 2.4 becomes 2.
    return d->drawable().contains(QPoint(static_cast<int>(std::floor(p.x() + 0.5)),
                                         static_cast<int>(std::floor(p.y() + 0.5))))
               ? TRUE
               : FALSE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    auto d = findDc(dc);
    if (!d) return ERROR;
    DcState& s = d->state;
    // Starting from the device bounds when unclipped means the first call clips to the rectangle
    // within the surface. Afterwards the DC counts as clipped.
    const QRegion current = s.clipped ? s.clip : QRegion(d->bounds());
    s.clip = current.intersected(deviceRect(*d, left, top, right, bottom));
    s.clipped = true;
    return regionKind(d->drawable());
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    auto d = findDc(dc);
    if (!d) return ERROR;
    DcState& s = d->state;
    const QRegion current = s.clipped ? s.clip : QRegion(d->bounds());
    // This is the same as IntersectClipRect but subtracts the rectangle, so on an unclipped DC the
    // clip becomes the bounds less that rectangle.
    s.clip = current.subtracted(deviceRect(*d, left, top, right, bottom));
    s.clipped = true;
    return regionKind(d->drawable());
}

} // namespace win
