/*
 * Records figures into a device context's path and later consumes that path. BeginPath empties the
 * path and opens recording. Drawing calls then go through pathMoveTo, pathContinue and pathAdd,
 * which map logical geometry to device coordinates and append it. EndPath marks the path finished.
 * FillPath, StrokePath, StrokeAndFillPath and SelectClipPath each take the finished path once
 * through takePath. They all share dc.state's path, pathOpen, pathReady and figureOpen flags, so
 * the order must be BeginPath, the drawing calls, EndPath, then one consumer.
 */
#include "platform/gdi/paths.h"

#include "platform/gdi.h"

using namespace platform::gdi;

namespace platform::gdi {

void pathMoveTo(Dc& dc, win::POINT point) {
    // Setting figureOpen makes the next pathContinue join this point instead of starting a figure
    // of its own.
    dc.state.path.moveTo(dc.toDevice().map(QPointF(point.x, point.y)));
    dc.state.figureOpen = true;
}

void pathContinue(Dc& dc, const QPainterPath& logical) {
    const QPainterPath device = dc.toDevice().map(logical);
    QPainterPath& path = dc.state.path;
    // With no open figure, or nothing recorded yet, the piece starts a new subpath. Otherwise
    // connectPath links it with a line from the current end to its first point, so the figure
    // stays one subpath.
    if (!dc.state.figureOpen || path.isEmpty())
        path.addPath(device);
    else
        path.connectPath(device);
    dc.state.figureOpen = true;
}

void pathAdd(Dc& dc, const QPainterPath& logical) {
    dc.state.path.addPath(dc.toDevice().map(logical));
    // figureOpen is cleared so that a following pathContinue starts a new figure rather than
    // joining this shape, and CloseFigure then fails.
    dc.state.figureOpen = false;
}

} // namespace platform::gdi

namespace {

// The finished path, or null when there is none (never begun, still open, or used up).
std::shared_ptr<Dc> finishedPath(win::HDC dc) {
    auto d = findDc(dc);
    if (!d || d->state.pathOpen || !d->state.pathReady) return nullptr;
    return d;
}

QPainterPath takePath(Dc& dc) {
    // The path is copied out and then reset, so a finished path serves one consumer only: a second
    // FillPath finds pathReady false and returns FALSE.
    QPainterPath path = dc.state.path;
    dc.state.path = QPainterPath();
    dc.state.pathReady = false;
    dc.state.figureOpen = false;
    // The fill rule is read at take time, so a fill mode set between EndPath and FillPath is the
    // one used.
    path.setFillRule(dc.state.polyFillMode == win::WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return path;
}

bool canDraw(const Dc& dc) {
    // Memory DCs can always be drawn on; a page only while its painter exists; any other device
    // never.
    return dc.device == Device::Memory ||
           (dc.device == Device::Page && dc.page && dc.page->painter != nullptr);
}

} // namespace

namespace win {

BOOL BeginPath(HDC dc) {
    auto d = findDc(dc);
    if (!d) return FALSE;
    // Any earlier path, finished or not, is discarded.
    d->state.path = QPainterPath();
    d->state.pathOpen = true;
    d->state.pathReady = false;
    d->state.figureOpen = false;
    return TRUE;
}

BOOL EndPath(HDC dc) {
    auto d = findDc(dc);
    if (!d || !d->state.pathOpen) return FALSE;
    d->state.pathOpen = false;
    d->state.pathReady = true;
    return TRUE;
}

BOOL AbortPath(HDC dc) {
    auto d = findDc(dc);
    if (!d) return FALSE;
    d->state.path = QPainterPath();
    d->state.pathOpen = false;
    d->state.pathReady = false;
    d->state.figureOpen = false;
    return TRUE;
}

BOOL CloseFigure(HDC dc) {
    auto d = findDc(dc);
    // Fails after pathAdd or CloseFigure, since neither leaves a figure open.
    if (!d || !d->state.pathOpen || !d->state.figureOpen) return FALSE;
    d->state.path.closeSubpath();
    d->state.figureOpen = false;
    return TRUE;
}

BOOL FillPath(HDC dc) {
    auto d = finishedPath(dc);
    // When the DC cannot draw, FALSE is returned before takePath, so the finished path stays
    // available for another consumer.
    if (!d || !canDraw(*d)) return FALSE;
    QPainterPath path = takePath(*d);
    // Filling closes every open figure.
    fillWithBrush(*d, path);
    return TRUE;
}

BOOL StrokePath(HDC dc) {
    auto d = finishedPath(dc);
    if (!d || !canDraw(*d)) return FALSE;
    strokeDevicePath(*d, takePath(*d));
    return TRUE;
}

BOOL StrokeAndFillPath(HDC dc) {
    auto d = finishedPath(dc);
    if (!d || !canDraw(*d)) return FALSE;
    fillAndStrokeDevicePath(*d, takePath(*d));
    return TRUE;
}

BOOL SelectClipPath(HDC dc, int mode) {
    // There is no canDraw check here. The path is consumed even when selecting the clip later
    // fails.
    auto d = finishedPath(dc);
    if (!d) return FALSE;
    const QPainterPath path = takePath(*d);
    QRegion area;
    for (const QPolygonF& polygon : path.toFillPolygons())
        area += QRegion(polygon.toPolygon(), path.fillRule());
    auto r = std::make_shared<Region>();
    r->area = area;
    // The region is a temporary handle. ExtSelectClipRgn copies its area into the clip, so the
    // handle is deleted right after.
    HRGN region = handleOf<HRGN>(addObject(Kind::Region, r));
    const int kind = ExtSelectClipRgn(dc, region, mode);
    DeleteObject(region);
    return kind == ERROR ? FALSE : TRUE;
}

} // namespace win
