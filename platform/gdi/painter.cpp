#include "platform/gdi/painter.h"

#include "platform/gdi/fill_mask.h"
#include "platform/gdi/paint_route.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainterPath>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace platform::gdi {

void endPoolThreads() {
    if (QCoreApplication::instance() == nullptr) QThreadPool::globalInstance()->waitForDone();
}

namespace {

void loadScratch(const Surface& s, const QRect& r, QImage& img) {
    for (int y = 0; y < r.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        const int sy = r.y() + y;
        if (s.bitsPerPixel == 24) {
            const uint8_t* in = s.readRow(sy) + 3 * r.x();
            for (int x = 0; x < r.width(); ++x, in += 3)
                out[x] = qRgb(in[2], in[1], in[0]);
        } else if (s.bitsPerPixel == 32 && s.compression == win::BI_RGB) {
            const uint8_t* in = s.readRow(sy) + 4 * r.x();
            for (int x = 0; x < r.width(); ++x, in += 4)
                out[x] = qRgb(in[2], in[1], in[0]);
        } else {
            for (int x = 0; x < r.width(); ++x) {
                const win::COLORREF c = s.get(r.x() + x, sy);
                out[x] = qRgb(win::GetRValue(c), win::GetGValue(c), win::GetBValue(c));
            }
        }
    }
}

// Writes back the pixels the painter changed; the others keep every bit they had.
void storeScratch(Surface& s, const QRect& r, const QImage& img, const QImage& before) {
    for (int y = 0; y < r.height(); ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const int sy = r.y() + y;
        for (int x = 0; x < r.width(); ++x) {
            if (now[x] == was[x]) continue;
            s.set(r.x() + x, sy, win::RGB(qRed(now[x]), qGreen(now[x]), qBlue(now[x])));
        }
    }
}

// The columns a fill of `path` can touch in each row of `r`: [first, last] per row, first > last
// where none. A pixel is filled when its centre lies inside, and so between two edges crossing
// its row: every such pixel lies within one pixel of the x extent of the edges that reach its
// row. Empty when the path has curves (whose flattening is the painter's) or a point that is not
// finite, or when its edges would take longer to follow than the rectangle to scan.
std::vector<std::pair<int, int>> fillColumns(const QPainterPath& path, const QRect& r) {
    std::vector<std::pair<int, int>> columns;
    const int count = path.elementCount();
    double rows = 0;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if ((e.type != QPainterPath::MoveToElement && e.type != QPainterPath::LineToElement) ||
            !std::isfinite(e.x) || !std::isfinite(e.y))
            return columns;
        if (i > 0) rows += std::fabs(e.y - path.elementAt(i - 1).y) + 3;
    }
    if (rows > double(r.width()) * r.height()) return columns;
    columns.assign(static_cast<size_t>(r.height()), {r.right() + 1, r.left() - 1});
    const auto bound = [](double v, int low, int high) {
        return static_cast<int>(std::clamp(v, double(low), double(high)));
    };
    const auto edge = [&](const QPointF& a, const QPointF& b) {
        const int top = bound(std::floor(std::min(a.y(), b.y())) - 1, r.top(), r.bottom() + 1);
        const int bottom = bound(std::ceil(std::max(a.y(), b.y())) + 1, r.top() - 1, r.bottom());
        const int left = bound(std::floor(std::min(a.x(), b.x())) - 1, r.left(), r.right());
        const int right = bound(std::ceil(std::max(a.x(), b.x())) + 1, r.left(), r.right());
        for (int y = top; y <= bottom; ++y) {
            auto& c = columns[static_cast<size_t>(y - r.top())];
            c.first = std::min(c.first, left);
            c.second = std::max(c.second, right);
        }
    };
    // Every figure is filled closed, written so or not.
    QPointF start, last;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        const QPointF point(e.x, e.y);
        if (e.type == QPainterPath::MoveToElement) {
            if (i > 0) edge(last, start);
            start = point;
        } else {
            edge(last, point);
        }
        last = point;
    }
    if (count > 0) edge(last, start);
    return columns;
}

// A painter on a bitmap's route, without antialiasing, mapping the surface's image pixels onto its
// own and clipped to `region` (image pixels).
void prepareBitmapPainter(QPainter& p, const PaintRoute& route, const QRegion& region) {
    p.setRenderHint(QPainter::Antialiasing, false);
    const QTransform transform = route.transform();
    if (!transform.isIdentity()) p.setTransform(transform);
    p.setClipRegion(region);
}

// The in-place route on top-down 32-bit rows: the painter draws straight into the memory, and
// afterwards every pixel it drew is stored by storedPixel32. `columns` (one pair a row of the
// region's bounding rectangle, or none) holds where the drawing can change anything.
bool paintTopDown32(Surface& s, const PaintRoute& route, const QRegion& region,
                    const std::function<void(QPainter&)>& draw,
                    const std::vector<std::pair<int, int>>& columns) {
    const QRect r = region.boundingRect();
    const size_t width = static_cast<size_t>(r.width());
    const auto row = [&](int y) { return reinterpret_cast<uint32_t*>(s.row(r.y() + y)) + r.x(); };
    // The part of row y (from the region's left) that can change.
    const auto span = [&](int y) -> std::pair<size_t, size_t> {
        if (columns.empty()) return {0, width};
        const auto [first, last] = columns[static_cast<size_t>(y)];
        if (first > last) return {0, 0};
        return {static_cast<size_t>(first - r.x()), static_cast<size_t>(last - r.x() + 1)};
    };
    const auto paint = [&] {
        QImage img(s.bits, s.width, s.height, s.stride, PaintRoute::inPlaceFormat(route.kind));
        QPainter p(&img);
        prepareBitmapPainter(p, route, region);
        draw(p);
    };
    // Where every fourth byte is 0 (what drawing and filling leave), a fourth byte the painter
    // set marks a pixel it wrote: clearing them all gives what storedPixel32 gives, without a
    // copy of what the pixels held.
    uint32_t fourthBytes = 0;
    for (int y = 0; y < r.height(); ++y) {
        const uint32_t* line = row(y);
        const auto [from, to] = span(y);
        for (size_t x = from; x < to; ++x)
            fourthBytes |= line[x];
    }
    if ((fourthBytes & 0xFF000000u) == 0) {
        paint();
        endPoolThreads();
        for (int y = 0; y < r.height(); ++y) {
            uint32_t* line = row(y);
            const auto [from, to] = span(y);
            for (size_t x = from; x < to; ++x)
                line[x] &= 0x00FFFFFFu;
        }
        return true;
    }
    std::vector<uint32_t> before;
    try {
        before.resize(width * static_cast<size_t>(r.height()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < r.height(); ++y) {
        uint32_t* line = row(y);
        std::memcpy(&before[y * width], line, width * 4);
        for (size_t x = 0; x < width; ++x)
            line[x] |= 0xFF000000u;
    }
    paint();
    endPoolThreads();
    for (int y = 0; y < r.height(); ++y) {
        uint32_t* line = row(y);
        const uint32_t* was = &before[y * width];
        for (size_t x = 0; x < width; ++x)
            line[x] = storedPixel32(was[x], line[x] & 0x00FFFFFFu);
    }
    return true;
}

bool finite(const QRectF& area) {
    return std::isfinite(area.left()) && std::isfinite(area.top()) && std::isfinite(area.width()) &&
           std::isfinite(area.height());
}

// The whole pixels an area may touch on a surface. The area may lie anywhere in the plane (a
// reference point near the end of the int range): it is bounded by the surface first.
QRect surfaceLimit(const Surface& s, const QRectF& area) {
    const auto bound = [](double v, int size) { return std::clamp(v, -2.0, size + 2.0); };
    const QRectF onSurface(QPointF(bound(area.left(), s.width), bound(area.top(), s.height)),
                           QPointF(bound(area.right(), s.width), bound(area.bottom(), s.height)));
    return onSurface.toAlignedRect().adjusted(-1, -1, 1, 1);
}

// Whether a page can show anything of `area`: not when the area lies wholly off the paper or
// outside the clip. An area that is not finite is drawn as before, for the painter to judge.
bool pageShows(const Dc& dc, const QRectF& area) {
    if (!finite(area)) return true;
    const PageDevice& page = *dc.page;
    // The paper in device pixels: the origin is the printable area's corner.
    const QRect paper(-page.offsetX, -page.offsetY, page.physicalWidth, page.physicalHeight);
    const auto bound = [](double v, int low, int high) {
        return std::clamp(v, low - 2.0, high + 2.0);
    };
    const QRect limit = paper.isEmpty()
                            ? QRect()
                            : QRectF(QPointF(bound(area.left(), paper.left(), paper.right()),
                                             bound(area.top(), paper.top(), paper.bottom())),
                                     QPointF(bound(area.right(), paper.left(), paper.right()),
                                             bound(area.bottom(), paper.top(), paper.bottom())))
                                  .toAlignedRect()
                                  .adjusted(-1, -1, 1, 1);
    if (!paper.isEmpty() && !paper.intersects(limit)) return false;
    return !dc.state.clipped || paper.isEmpty() || dc.state.clip.intersects(limit);
}

// Brings the page painter to device pixels without antialiasing and the DC's clip, touching
// only what differs from what the last primitive left.
void preparePagePainter(Dc& dc, QPainter& p) {
    PageDevice& page = *dc.page;
    if (!p.transform().isIdentity()) p.resetTransform();
    if (p.testRenderHint(QPainter::Antialiasing)) p.setRenderHint(QPainter::Antialiasing, false);
    if (!dc.state.clipped) {
        if (p.hasClipping()) p.setClipping(false);
        return;
    }
    if (p.hasClipping() && page.clipPainter == &p && page.clip == dc.state.clip) return;
    p.setClipRegion(dc.state.clip);
    page.clipPainter = &p;
    page.clip = dc.state.clip;
}

// The drawable part of a bitmap that `area` may touch, when it is one rectangle (false when not);
// `none` tells whether there is no such part. A drawable area of one rectangle needs no region.
bool drawableNear(const Dc& dc, const Surface& s, const QRectF& area, QRect& clip, bool& none) {
    const QRect limit = surfaceLimit(s, area);
    QRect whole;
    if (dc.drawableRect(whole)) {
        clip = whole & limit;
        none = clip.isEmpty();
        return !none;
    }
    const QRegion region = dc.drawable().intersected(limit);
    none = region.isEmpty();
    clip = region.boundingRect();
    return region.rectCount() == 1;
}

} // namespace

bool deviceShows(const Dc& dc, const QRectF& area) {
    if (dc.device == Device::Page) return !dc.page || pageShows(dc, area);
    const Surface* s = dc.surface();
    if (s == nullptr || !finite(area)) return true;
    QRect whole;
    if (dc.drawableRect(whole)) return whole.intersects(surfaceLimit(*s, area));
    return dc.drawable().intersects(surfaceLimit(*s, area));
}

namespace {

// A path filled with one colour.
struct SolidFill {
    const QPainterPath& path;
    win::COLORREF color;
};

// paintDevice, with the fill when `draw` fills one path with one colour.
bool paintOnDevice(Dc& dc, const QRectF& area, const std::function<void(QPainter&)>& draw,
                   const SolidFill* fill) {
    if (dc.device == Device::Page) {
        if (!dc.page || dc.page->painter == nullptr) return false;
        // What the paper or the clip hides is left out of the printed file altogether.
        if (!pageShows(dc, area)) return true;
        QPainter& p = *dc.page->painter;
        preparePagePainter(dc, p);
        draw(p);
        return true;
    }
    Surface* s = dc.surface();
    if (s == nullptr) return false;
    if (!finite(area)) return true;
    const QRegion region = dc.drawable().intersected(surfaceLimit(*s, area));
    if (region.isEmpty()) return true;
    if (fill != nullptr && fillByMask(*s, region, fill->path, fill->color)) return true;
    const PaintRoute route = paintRouteOf(*s, region.boundingRect());
    if (route.kind == PaintRoute::Kind::InPlace24) {
        QImage img(s->bits, s->width, s->height, s->stride, PaintRoute::inPlaceFormat(route.kind));
        QPainter p(&img);
        prepareBitmapPainter(p, route, region);
        draw(p);
        p.end();
        endPoolThreads();
        return true;
    }
    if (route.kind == PaintRoute::Kind::InPlace32)
        return paintTopDown32(*s, route, region, draw,
                              fill ? fillColumns(fill->path, region.boundingRect())
                                   : std::vector<std::pair<int, int>>());
    const QRect r(route.corner, region.boundingRect().size());
    QImage img(r.size(), QImage::Format_RGB32);
    if (img.isNull()) return false;
    loadScratch(*s, r, img);
    const QImage before = img.copy();
    {
        QPainter p(&img);
        prepareBitmapPainter(p, route, region);
        draw(p);
    }
    endPoolThreads();
    storeScratch(*s, r, img, before);
    return true;
}

} // namespace

bool paintDevice(Dc& dc, const QRectF& area, const std::function<void(QPainter&)>& draw) {
    return paintOnDevice(dc, area, draw, nullptr);
}

bool fillDevice(Dc& dc, const QPainterPath& path, win::COLORREF color) {
    const SolidFill fill{path, color};
    return paintOnDevice(
        dc, path.controlPointRect(), [&](QPainter& p) { p.fillPath(path, toQColor(color)); },
        &fill);
}

namespace {

// Fills `area` (device pixels) on a bitmap through `byMask`, handed the surface and the one
// drawable rectangle near the area, where it can serve; through the painter otherwise.
template <class ByMask>
bool fillByMaskOrPainter(Dc& dc, const QRectF& area, win::COLORREF color,
                         const std::function<QPainterPath()>& devicePath, const ByMask& byMask) {
    Surface* s = dc.device == Device::Memory ? dc.surface() : nullptr;
    if (s != nullptr && finite(area)) {
        QRect clip;
        bool none = false;
        const bool one = drawableNear(dc, *s, area, clip, none);
        if (none) return true;
        if (one && byMask(*s, clip)) return true;
    }
    return fillDevice(dc, devicePath(), color);
}

} // namespace

bool fillDevicePolygons(Dc& dc, const WholePolygons& polygons, win::COLORREF color,
                        const std::function<QPainterPath()>& devicePath) {
    if (polygons.total <= 0) return fillDevice(dc, devicePath(), color);
    // The area paintOnDevice takes from the path: its points' bounds, the same doubles.
    const win::RECT& b = polygons.bounds;
    const QRectF area(QPointF(b.left + polygons.dx, b.top + polygons.dy),
                      QPointF(b.right + polygons.dx, b.bottom + polygons.dy));
    return fillByMaskOrPainter(dc, area, color, devicePath, [&](Surface& s, const QRect& clip) {
        return fillPolygonsByMask(s, clip, polygons, color, devicePath);
    });
}

bool fillAndOutlineDeviceNamed(Dc& dc, const QRectF& area, const FigureName& name,
                               win::COLORREF color, const std::function<QPainterPath()>& devicePath,
                               const FigureName& outlineName, const QRect& box, uint32_t value,
                               const PixelSet& pixels) {
    Surface* s = dc.device == Device::Memory ? dc.surface() : nullptr;
    QRect clip, fillClip;
    bool none = false;
    return s != nullptr && finite(area) && dc.drawableRect(clip) &&
           drawableNear(dc, *s, area, fillClip, none) &&
           fillAndOutlineNamed(*s, fillClip, name, color, devicePath, clip, outlineName, box, value,
                               pixels);
}

bool fillDeviceNamed(Dc& dc, const QRectF& area, const FigureName& name, win::COLORREF color,
                     const std::function<QPainterPath()>& devicePath) {
    return fillByMaskOrPainter(dc, area, color, devicePath, [&](Surface& s, const QRect& clip) {
        return fillNamedByMask(s, clip, name, color, devicePath);
    });
}

} // namespace platform::gdi
