// Pens, brushes and the vector primitives with GDI's edge rules. One-pixel (cosmetic) lines on
// bitmaps are plotted here, so their pixels and left-out end points are exact; fills and wide
// lines go through QPainter on the device.
#include "platform/gdi.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/fill_mask.h"
#include "platform/gdi/geometry.h"
#include "platform/gdi/painter.h"
#include "platform/gdi/paths.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QVarLengthArray>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

namespace platform::gdi {

namespace {

// Pixel lengths of the styled cosmetic pens: on, off, on, off, ...
const std::vector<int>& dashes(int kind) {
    static const std::vector<int> none;
    static const std::vector<int> dash = {18, 6};
    static const std::vector<int> dot = {3, 3};
    static const std::vector<int> dashDot = {9, 6, 3, 6};
    static const std::vector<int> dashDotDot = {9, 3, 3, 3, 3, 3};
    switch (kind) {
    case win::PS_DASH:
        return dash;
    case win::PS_DOT:
        return dot;
    case win::PS_DASHDOT:
        return dashDot;
    case win::PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return none;
    }
}

// How the selected pen draws: not at all, one device pixel wide, or as a filled outline.
enum class PenKind { None, Cosmetic, Geometric };

PenKind penKind(const Dc& dc, double& deviceWidth) {
    const Pen* pen = dc.state.pen.object.get();
    deviceWidth = 0;
    if (pen == nullptr || pen->kind() == win::PS_NULL) return PenKind::None;
    if (pen->width <= 1) return PenKind::Cosmetic;
    const QTransform t = dc.toDevice();
    deviceWidth = pen->width * std::sqrt(std::fabs(t.determinant()));
    return deviceWidth < 1.5 ? PenKind::Cosmetic : PenKind::Geometric;
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// One coordinate of step i of n steps from `start` by d: start + floor((2 i d + n) / 2n),
// carried from step to step by its remainder instead of divided anew. As |2d| <= 2n, one
// carry at most brings the remainder back into [0, 2n). Line ends are clamped device
// coordinates, so |d| <= n <= 2 * coordinateLimit = 2^27, and every caller keeps i within
// [0, n]: 2 i d + n stays within 2^56.
class Steps {
public:
    static_assert(coordinateLimit <= (1 << 26));

    // From the first step, whose value is the start and whose remainder is n: no division.
    Steps(int64_t start, int64_t d, int64_t n)
        : step_(2 * d), span_(2 * n), value_(start), rest_(n) {}
    Steps(int64_t start, int64_t d, int64_t n, int64_t i) : step_(2 * d), span_(2 * n) {
        assert(i >= 0 && i <= n && n <= 2 * int64_t(coordinateLimit));
        const int64_t numerator = 2 * i * d + n;
        const int64_t whole = floorDiv(numerator, span_);
        value_ = start + whole;
        rest_ = numerator - whole * span_;
    }
    int64_t value() const { return value_; }
    void next() {
        rest_ += step_;
        if (rest_ >= span_) {
            rest_ -= span_;
            ++value_;
        } else if (rest_ < 0) {
            rest_ += span_;
            --value_;
        }
    }

private:
    int64_t step_, span_, value_ = 0, rest_ = 0;
};

// Calls f(x, y) for every step of a one-pixel line from a towards b, b left out. From the first
// step on there is no product: with ends anywhere in the int range (n < 2^33) the remainders
// stay within (-4n, 4n).
template <class F> void eachStep(QPoint a, QPoint b, const F& f) {
    const int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y();
    const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    Steps x(a.x(), dx, n), y(a.y(), dy, n);
    for (int64_t i = 0; i < n; ++i, x.next(), y.next())
        f(x.value(), y.value());
}

// Plots one-pixel lines in pixel-index coordinates, leaving out each segment's end point and
// keeping the dash pattern running from segment to segment.
class CosmeticLine {
public:
    explicit CosmeticLine(Dc& dc) : dc_(dc), pattern_(dashes(dc.state.pen.object->kind())) {
        const Pen& pen = *dc.state.pen.object;
        color_ = pen.color;
        for (int v : pattern_)
            patternLength_ += v;
        opaqueGaps_ = dc.state.bkMode == win::OPAQUE;
        bk_ = dc.state.bkColor;
        if (dc.device == Device::Memory) {
            surface_ = dc.surface();
            if (QRect whole; dc.drawableRect(whole)) {
                clip_.push_back(whole);
                box_ = whole;
            } else {
                const QRegion drawable = dc.drawable();
                for (const QRect& r : drawable)
                    clip_.push_back(r);
                box_ = drawable.boundingRect();
            }
            if (surface_ != nullptr) {
                // The raw values are looked up once, not for every pixel.
                value_ = surface_->valueOf(color_);
                if (!pattern_.empty() && opaqueGaps_) bkValue_ = surface_->valueOf(bk_);
                // Rows are found from the first one by a signed step, whichever way they run.
                rows_ = surface_->row(0);
                rowStep_ = surface_->topDown ? surface_->stride : -ptrdiff_t(surface_->stride);
                inOneRectangle_ = clip_.size() == 1 && solid();
            }
        }
    }

    void polyline(const QPolygonF& points) {
        if (dc_.device == Device::Page) {
            drawOnPage(pathThrough(std::initializer_list<QPolygonF>{points}));
            return;
        }
        if (points.size() < 2) return;
        QPoint a(roundCoordinate(points[0].x()), roundCoordinate(points[0].y()));
        for (int i = 1; i < points.size(); ++i) {
            const QPoint b(roundCoordinate(points[i].x()), roundCoordinate(points[i].y()));
            segment(a, b);
            a = b;
        }
    }

    // A solid pen on a page draws all the lines as one path: one stroke in the printed file
    // instead of one per outline. A styled pen starts its pattern afresh on every line, as
    // separate lines do.
    template <class Lines> void polylines(const Lines& lines) {
        if (dc_.device == Device::Page && solid()) {
            drawOnPage(pathThrough(lines));
            return;
        }
        for (const QPolygonF& line : lines)
            polyline(line);
    }

    // On a page: fills `pixelPath` with `fill` and outlines it, in one drawing of one path.
    void fillAndOutline(const QPainterPath& pixelPath, win::COLORREF fill) {
        drawOnPage(pixelPath, &fill);
    }

    bool solid() const { return pattern_.empty(); }
    bool onBitmap() const { return surface_ != nullptr; }
    QRect bounds() const { return box_; }
    void point(int64_t x, int64_t y) {
        if (box_.contains(QPoint(int(std::clamp<int64_t>(x, INT_MIN, INT_MAX)),
                                 int(std::clamp<int64_t>(y, INT_MIN, INT_MAX)))))
            plot(int(x), int(y), value_);
    }

private:
    void plot(int x, int y, uint32_t value) {
        // A drawable area of one rectangle is the box itself.
        if (clip_.size() == 1) {
            if (inside(box_, x, y)) surface_->setIndex(x, y, value);
            return;
        }
        for (const QRect& r : clip_)
            if (inside(r, x, y)) {
                surface_->setIndex(x, y, value);
                return;
            }
    }

    static bool inside(const QRect& r, int x, int y) {
        return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
    }

    void segment(QPoint a, QPoint b) {
        if (surface_ == nullptr || box_.isEmpty()) return;
        const int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y();
        const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
        if (n == 0) return;
        // Only the steps that can land inside the drawable box are visited: all of them when
        // both ends lie inside (as the short edges of an outline mostly do).
        if (inside(box_, a.x(), a.y()) && inside(box_, b.x(), b.y())) {
            // Every step lies between the ends, so inside a drawable area of one rectangle.
            if (inOneRectangle_)
                plotInside(a, dx, dy, n);
            else
                plotSteps(a, dx, dy, n, 0, n - 1);
            return;
        }
        double lo = 0, hi = double(n - 1);
        auto limit = [&](double start, double delta, double min, double max) {
            if (delta == 0) {
                if (start < min || start > max) hi = -1;
                return;
            }
            double t0 = (min - 1 - start) * n / delta, t1 = (max + 1 - start) * n / delta;
            if (t0 > t1) std::swap(t0, t1);
            lo = std::max(lo, std::floor(t0));
            hi = std::min(hi, std::ceil(t1));
        };
        limit(a.x(), double(dx), box_.left(), box_.right());
        limit(a.y(), double(dy), box_.top(), box_.bottom());
        // A line passing far beside the box, nearly parallel to it, reaches it only millions of
        // lengths past its end: the first step is bounded by the line's own steps before it is
        // taken (Steps holds for steps 0 to n alone).
        plotSteps(a, dx, dy, n, static_cast<int64_t>(std::clamp(lo, 0.0, double(n))),
                  static_cast<int64_t>(std::min(double(n - 1), hi)));
    }

    // Plots steps first..last of the n steps from a by (dx, dy), and moves the pattern on by n.
    void plotSteps(QPoint a, int64_t dx, int64_t dy, int64_t n, int64_t first, int64_t last) {
        const int64_t length = patternLength_;
        Steps x(a.x(), dx, n, first), y(a.y(), dy, n, first);
        for (int64_t i = first; i <= last; ++i, x.next(), y.next()) {
            bool on = true;
            if (length > 0) on = dashOn((position_ + i) % length);
            if (on)
                plot(int(x.value()), int(y.value()), value_);
            else if (opaqueGaps_)
                plot(int(x.value()), int(y.value()), bkValue_);
        }
        position_ += n;
    }

    // plotSteps for a solid pen whose steps all lie inside the drawable area: the pixels are
    // written straight into their rows.
    void plotInside(QPoint a, int64_t dx, int64_t dy, int64_t n) {
        Steps x(a.x(), dx, n), y(a.y(), dy, n);
        withPixelWriter(surface_->bitsPerPixel, value_,
                        [&, top = rows_, rowStep = rowStep_](auto put) {
                            for (int64_t i = 0; i < n; ++i, x.next(), y.next())
                                put(top + y.value() * rowStep, x.value());
                        });
        position_ += n;
    }

    bool dashOn(int64_t at) const {
        for (size_t k = 0; k < pattern_.size(); ++k) {
            if (at < pattern_[k]) return k % 2 == 0;
            at -= pattern_[k];
        }
        return true;
    }

    template <class Lines> static QPainterPath pathThrough(const Lines& lines) {
        QPainterPath path;
        for (const QPolygonF& points : lines) {
            if (points.isEmpty()) continue;
            path.moveTo(points[0]);
            for (int i = 1; i < points.size(); ++i)
                path.lineTo(points[i]);
        }
        return path;
    }

    // The lines run through pixel centres. The half-pixel shift goes to the painter, not into
    // the points: a printed file then holds the points as the whole numbers they are. A `fill`
    // colour fills the path under its outline, shifted with it.
    void drawOnPage(const QPainterPath& path, const win::COLORREF* fill = nullptr) {
        if (path.isEmpty()) return;
        paintDevice(dc_, path.controlPointRect().translated(0.5, 0.5), [&](QPainter& p) {
            p.setTransform(QTransform::fromTranslate(0.5, 0.5));
            QPen pen(toQColor(color_), 1);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            const Qt::BGMode mode =
                !pattern_.empty() && opaqueGaps_ ? Qt::OpaqueMode : Qt::TransparentMode;
            if (!pattern_.empty()) {
                QList<qreal> d;
                for (int v : pattern_)
                    d.append(v);
                pen.setDashPattern(d);
                if (opaqueGaps_) p.setBackground(toQColor(bk_));
            }
            if (p.backgroundMode() != mode) p.setBackgroundMode(mode);
            p.setPen(pen);
            if (fill != nullptr)
                p.setBrush(toQColor(*fill));
            else
                p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        });
    }

    Dc& dc_;
    Surface* surface_ = nullptr;
    // Mostly one rectangle: kept without a heap block.
    QVarLengthArray<QRect, 4> clip_;
    QRect box_;
    win::COLORREF color_ = 0;
    // The pen's pattern (a table of its style's).
    const std::vector<int>& pattern_;
    // The pattern's whole length in pixels (0 for a solid pen).
    int64_t patternLength_ = 0;
    bool opaqueGaps_ = false;
    win::COLORREF bk_ = 0;
    // The surface's raw values of the pen and background colours.
    uint32_t value_ = 0;
    uint32_t bkValue_ = 0;
    // The surface's first row and the step from row to row.
    uint8_t* rows_ = nullptr;
    ptrdiff_t rowStep_ = 0;
    // A solid pen within a drawable area of one rectangle: steps between two inside ends need
    // no checks.
    bool inOneRectangle_ = false;
    // Where the dash pattern stands: each segment moves it by its n <= 2^27 steps, and a drawing
    // of at most maxPoints points by less than 2^52.
    int64_t position_ = 0;
};

void fillBrush(Dc& dc, const QPainterPath& devicePath) {
    const Brush* brush = dc.state.brush.object.get();
    if (brush == nullptr || brush->style != win::BS_SOLID) return;
    fillDevice(dc, devicePath, brush->color);
}

// Where a solid brush and a solid one-pixel pen draw a figure on a page, the printed file gets it
// as one path filled and stroked instead of the same points twice. `pixelPath` is the outline in
// pixel-index coordinates, and the fill takes it at the pixel centres too: a box, ellipse, chord or
// pie is filled there anyway; a polygon's or a path's fill moves half a pixel onto its outline,
// so that on slanted edges it no longer reaches past the outline, or stops short of it, by up to a
// fifth of a pixel (on a bitmap that fill may show a pixel past the outline). False, with nothing
// drawn, for any other figure or device.
bool fillAndOutlineOnPage(Dc& dc, const QPainterPath& pixelPath) {
    const Brush* brush = dc.state.brush.object.get();
    double width = 0;
    if (dc.device != Device::Page || brush == nullptr || brush->style != win::BS_SOLID ||
        penKind(dc, width) != PenKind::Cosmetic)
        return false;
    CosmeticLine line(dc);
    if (!line.solid()) return false;
    line.fillAndOutline(pixelPath, brush->color);
    return true;
}

// Strokes a logical path with a wide pen: its outline in logical units, filled on the device.
void strokeGeometric(Dc& dc, const QPainterPath& logical) {
    const Pen& pen = *dc.state.pen.object;
    QPainterPathStroker stroker;
    stroker.setWidth(pen.width);
    const win::DWORD cap = pen.style & win::PS_ENDCAP_MASK;
    stroker.setCapStyle(cap == win::PS_ENDCAP_FLAT     ? Qt::FlatCap
                        : cap == win::PS_ENDCAP_SQUARE ? Qt::SquareCap
                                                       : Qt::RoundCap);
    const win::DWORD join = pen.style & win::PS_JOIN_MASK;
    stroker.setJoinStyle(join == win::PS_JOIN_BEVEL   ? Qt::BevelJoin
                         : join == win::PS_JOIN_MITER ? Qt::MiterJoin
                                                      : Qt::RoundJoin);
    QPainterPath outline = stroker.createStroke(logical);
    outline.setFillRule(Qt::WindingFill);
    // The line runs through pixel centres, as one-pixel lines do.
    fillDevice(dc, dc.toDevice().map(outline).translated(0.5, 0.5), pen.color);
}

// Strokes an outline given both ways: as a logical path (wide pens) and as pixel-index
// polylines on the device (one-pixel pens).
void stroke(Dc& dc, const QPainterPath& logical, const std::vector<QPolygonF>& pixelLines) {
    double width = 0;
    switch (penKind(dc, width)) {
    case PenKind::None:
        return;
    case PenKind::Cosmetic: {
        CosmeticLine line(dc);
        line.polylines(pixelLines);
        return;
    }
    case PenKind::Geometric:
        strokeGeometric(dc, logical);
        return;
    }
}

// The polylines of a logical path on the device, in pixel-index coordinates.
std::vector<QPolygonF> devicePolylines(const Dc& dc, const QPainterPath& logical) {
    const QList<QPolygonF> polys = logical.toSubpathPolygons(dc.toDevice());
    return {polys.begin(), polys.end()};
}

// Fills a figure with the brush and strokes it with the pen, given as a logical path and as that
// path on the device.
void fillAndStroke(Dc& dc, const QPainterPath& logical, const QPainterPath& device) {
    if (fillAndOutlineOnPage(dc, device)) return;
    fillBrush(dc, device);
    stroke(dc, logical, devicePolylines(dc, logical));
}

bool drawable(const std::shared_ptr<Dc>& d) {
    return d && (d->device == Device::Memory ||
                 (d->device == Device::Page && d->page && d->page->painter != nullptr));
}

// Whether a figure whose logical points lie in `logical` can show anything on the DC. A wide
// pen reaches past the points by its width (miters included) however the transform stretches
// it. Figures wholly outside the bitmap, paper or clip (as most letters and marks of a tiled
// sheet are) are left before their paths are made.
bool figureShows(const Dc& dc, const QRectF& logical) {
    const QTransform t = dc.toDevice();
    double width = 0, reach = 0;
    if (penKind(dc, width) == PenKind::Geometric) {
        const double stretch =
            std::fabs(t.m11()) + std::fabs(t.m12()) + std::fabs(t.m21()) + std::fabs(t.m22());
        reach = 2 * dc.state.pen.object->width * stretch + 2;
    }
    return deviceShows(dc, t.mapRect(logical).adjusted(-reach, -reach, reach, reach));
}

// The least and greatest coordinates of `count` (at least one) points.
win::RECT pointBounds(const win::POINT* points, int64_t count) {
    win::RECT bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int64_t i = 1; i < count; ++i) {
        bounds.left = std::min(bounds.left, points[i].x);
        bounds.top = std::min(bounds.top, points[i].y);
        bounds.right = std::max(bounds.right, points[i].x);
        bounds.bottom = std::max(bounds.bottom, points[i].y);
    }
    return bounds;
}

// figureShows for logical points within `bounds`.
bool figureShows(const Dc& dc, const win::RECT& bounds) {
    return figureShows(
        dc, QRectF(QPointF(bounds.left, bounds.top), QPointF(bounds.right, bounds.bottom)));
}

// Exact fill of a device rectangle on a bitmap; a polygon fill elsewhere.
void fillDeviceRect(Dc& dc, const QRect& r, win::COLORREF color) {
    if (r.isEmpty()) return;
    if (dc.device == Device::Memory) {
        Surface* s = dc.surface();
        for (const QRect& part : dc.drawable().intersected(r))
            s->fill(part.x(), part.y(), part.width(), part.height(), color);
        return;
    }
    paintDevice(dc, r, [&](QPainter& p) { p.fillRect(r, toQColor(color)); });
}

// The device rectangle [left, right) x [top, bottom) of a box shape, or false when the
// transform turns it (the caller then draws a polygon).
bool boxOnDevice(const Dc& dc, int left, int top, int right, int bottom, QRect& out) {
    const QTransform t = dc.toDevice();
    if (!axisAligned(t)) return false;
    out = mapRect(t, left, top, right, bottom);
    if (dc.state.graphicsMode == win::GM_ADVANCED) out.adjust(0, 0, 1, 1);
    return true;
}

// A one-pixel outline of a rounded box through its outermost pixels, mirror-symmetric on both
// axes: the corners are quarters of a cornerW x cornerH ellipse (the whole box for Ellipse),
// each column and row of the upper left quarter gets its edge pixel, mirrored into the others,
// and straight runs join the corners.
template <class Line> void roundOutline(Line& line, const QRect& box, int cornerW, int cornerH) {
    const int left = box.left(), right = box.right(), top = box.top(), bottom = box.bottom();
    cornerW = std::clamp(cornerW, 1, box.width());
    cornerH = std::clamp(cornerH, 1, box.height());
    const double cx = left + (cornerW - 1) / 2.0, cy = top + (cornerH - 1) / 2.0;
    const double a = std::max((cornerW - 1) / 2.0, 0.5), b = std::max((cornerH - 1) / 2.0, 0.5);
    auto plot4 = [&](int64_t x, int64_t y) {
        line.point(x, y);
        line.point(left + right - x, y);
        line.point(x, top + bottom - y);
        line.point(left + right - x, top + bottom - y);
    };
    const int64_t lastColumn = static_cast<int64_t>(std::floor(cx));
    const int64_t lastRow = static_cast<int64_t>(std::floor(cy));
    const QRect visible = line.bounds();
    // Only the columns and rows whose pixels (or mirrored pixels) can be visible are visited.
    auto visit = [](int64_t first, int64_t last, int64_t lo, int64_t hi, int64_t mirror,
                    const auto& f) {
        const int64_t a1 = std::max(first, lo), b1 = std::min(last, hi);
        for (int64_t v = a1; v <= b1; ++v)
            f(v);
        const int64_t a2 = std::max(first, mirror - hi), b2 = std::min(last, mirror - lo);
        for (int64_t v = std::max(a2, b1 + 1); v <= b2; ++v)
            f(v);
        for (int64_t v = a2; v <= std::min(b2, a1 - 1); ++v)
            f(v);
    };
    visit(left, lastColumn, visible.left() - 1, visible.right() + 1, int64_t(left) + right,
          [&](int64_t x) {
              const double dx = (x - cx) / a;
              const double y = cy - b * std::sqrt(std::max(0.0, 1 - dx * dx));
              plot4(x, static_cast<int64_t>(std::floor(y + 0.5)));
          });
    visit(top, lastRow, visible.top() - 1, visible.bottom() + 1, int64_t(top) + bottom,
          [&](int64_t y) {
              const double dy = (y - cy) / b;
              const double x = cx - a * std::sqrt(std::max(0.0, 1 - dy * dy));
              plot4(static_cast<int64_t>(std::floor(x + 0.5)), y);
          });
    for (int64_t x = std::max<int64_t>(lastColumn + 1, visible.left());
         x <= std::min<int64_t>(left + right - lastColumn - 1, visible.right()); ++x) {
        line.point(x, top);
        line.point(x, bottom);
    }
    for (int64_t y = std::max<int64_t>(lastRow + 1, visible.top());
         y <= std::min<int64_t>(top + bottom - lastRow - 1, visible.bottom()); ++y) {
        line.point(left, y);
        line.point(right, y);
    }
}

// Takes the points roundOutline plots as CosmeticLine plots them within one drawable rectangle.
struct PointRecorder {
    QRect clip;
    const std::function<void(int, int)>& mark;

    QRect bounds() const { return clip; }
    void point(int64_t x, int64_t y) const {
        if (x >= clip.left() && x <= clip.right() && y >= clip.top() && y <= clip.bottom())
            mark(int(x), int(y));
    }
};

// The surface and the raw value of a solid one-pixel pen on a bitmap whose drawable area is one
// rectangle, `clip`; null elsewhere.
Surface* solidPenTarget(const Dc& dc, QRect& clip, uint32_t& value) {
    Surface* s = dc.surface();
    const Pen& pen = *dc.state.pen.object;
    if (s == nullptr || !dashes(pen.kind()).empty() || !dc.drawableRect(clip)) return nullptr;
    value = s->valueOf(pen.color);
    return s;
}

// The name roundOutline's pixels are kept by: the box where they lie and its corners.
FigureName roundOutlineName(const QRect& box, int cornerW, int cornerH) {
    const int values[] = {box.x(), box.y(), box.width(), box.height(), cornerW, cornerH};
    return FigureName(FigureKind::RoundOutline, values);
}

// roundOutline's pixels within the one drawable rectangle `clip`.
PixelSet roundOutlinePixels(const QRect& clip, const QRect& box, int cornerW, int cornerH) {
    return [=](const std::function<void(int, int)>& mark) {
        PointRecorder recorder{clip, mark};
        roundOutline(recorder, box, cornerW, cornerH);
    };
}

// roundOutline for a solid pen from kept runs, keyed by the box where it lies and its corners;
// false, with nothing drawn, where they cannot serve.
bool roundOutlineByRuns(const Dc& dc, const QRect& box, int cornerW, int cornerH) {
    QRect clip;
    uint32_t value = 0;
    Surface* s = solidPenTarget(dc, clip, value);
    return s != nullptr && setNamedByRuns(*s, clip, roundOutlineName(box, cornerW, cornerH), box,
                                          value, roundOutlinePixels(clip, box, cornerW, cornerH));
}

enum class BoxShape { Rectangle, Ellipse, RoundRect };

// The path of a box shape; (rx, ry) are the rounded corners' radii.
QPainterPath boxPath(BoxShape shape, const QRectF& rect, double rx, double ry) {
    QPainterPath path;
    if (shape == BoxShape::Rectangle)
        path.addRect(rect);
    else if (shape == BoxShape::Ellipse)
        path.addEllipse(rect);
    else
        path.addRoundedRect(rect, rx, ry);
    return path;
}

win::BOOL drawBox(win::HDC handle, int left, int top, int right, int bottom, BoxShape shape,
                  double cornerW = 0, double cornerH = 0) {
    auto d = findDc(handle);
    if (!d) return win::FALSE;
    Dc& dc = *d;
    double width = 0;
    const PenKind pen = penKind(dc, width);
    const QRectF logical = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    // Made only where it is drawn: a box on the device route mostly needs none.
    const auto logicalPath = [&] { return boxPath(shape, logical, cornerW / 2, cornerH / 2); };
    if (recordingPath(dc)) {
        pathAdd(dc, logicalPath());
        return win::TRUE;
    }
    if (!drawable(d)) return win::FALSE;
    if (!figureShows(dc, logical)) return win::TRUE;

    QRect box;
    if (!boxOnDevice(dc, left, top, right, bottom, box)) {
        const QPainterPath path = logicalPath();
        fillAndStroke(dc, path, dc.toDevice().map(path));
        return win::TRUE;
    }
    if (box.width() < 1 || box.height() < 1) return win::TRUE;
    // A rounded box's corner sizes on the device.
    const double deviceCornerW = cornerW * box.width() / std::max(1.0, logical.width());
    const double deviceCornerH = cornerH * box.height() / std::max(1.0, logical.height());
    // One-pixel outlines run through the outermost pixels of the box. A box one pixel across has
    // no inside between them: its fill (a whole pixel wide) is not the outline's.
    const QRectF pixels(box.left(), box.top(), box.width() - 1, box.height() - 1);
    if (pen == PenKind::Cosmetic && box.width() > 1 && box.height() > 1 &&
        fillAndOutlineOnPage(dc, boxPath(shape, pixels, deviceCornerW / 2, deviceCornerH / 2)))
        return win::TRUE;
    // Without a pen the shape loses its last column and row as well.
    const QRect inner = pen == PenKind::None ? box.adjusted(0, 0, -1, -1) : box;
    if (shape == BoxShape::Rectangle) {
        const Brush* brush = dc.state.brush.object.get();
        if (brush && brush->style == win::BS_SOLID) fillDeviceRect(dc, inner, brush->color);
    } else {
        // Under a one-pixel outline the fill stays inside the outline's pixel centres.
        const QRectF area =
            pen == PenKind::Cosmetic ? QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(inner);
        const Brush* brush = dc.state.brush.object.get();
        if (shape == BoxShape::Ellipse && brush && brush->style == win::BS_SOLID) {
            // An ellipse's rectangle gives its path exactly. Its sides lie on whole or half
            // pixels, so the path's control points span exactly that rectangle.
            const double values[] = {area.x(), area.y(), area.width(), area.height()};
            const FigureName fillName(FigureKind::Ellipse, values);
            const auto fillPath = [&] {
                QPainterPath fill;
                fill.addEllipse(area);
                return fill;
            };
            // With a solid one-pixel outline, both come from one kept entry where they can.
            QRect clip;
            uint32_t value = 0;
            if (pen == PenKind::Cosmetic && solidPenTarget(dc, clip, value) != nullptr &&
                fillAndOutlineDeviceNamed(dc, area, fillName, brush->color, fillPath,
                                          roundOutlineName(box, box.width(), box.height()), box,
                                          value,
                                          roundOutlinePixels(clip, box, box.width(), box.height())))
                return win::TRUE;
            fillDeviceNamed(dc, area, fillName, brush->color, fillPath);
        } else {
            fillBrush(dc, boxPath(shape, area, deviceCornerW / 2, deviceCornerH / 2));
        }
    }
    if (pen == PenKind::None) return win::TRUE;
    if (pen == PenKind::Geometric) {
        // An inside-frame pen keeps its whole width inside the bounding box.
        const Pen& p = *dc.state.pen.object;
        if (p.kind() == win::PS_INSIDEFRAME) {
            // Lines run through pixel centres: the outermost pixels are left and right - 1.
            const double inset = (p.width - 1) / 2.0;
            const QRectF frame = logical.adjusted(inset, inset, -1 - inset, -1 - inset);
            stroke(dc, boxPath(shape, frame, cornerW / 2, cornerH / 2), {});
            return win::TRUE;
        }
        stroke(dc, logicalPath(), {});
        return win::TRUE;
    }
    const int outlineW =
        shape == BoxShape::Ellipse ? box.width() : static_cast<int>(std::lround(deviceCornerW));
    const int outlineH =
        shape == BoxShape::Ellipse ? box.height() : static_cast<int>(std::lround(deviceCornerH));
    if (shape != BoxShape::Rectangle && roundOutlineByRuns(dc, box, outlineW, outlineH))
        return win::TRUE;
    CosmeticLine line(dc);
    if (shape != BoxShape::Rectangle && line.solid() && line.onBitmap()) {
        roundOutline(line, box, outlineW, outlineH);
        return win::TRUE;
    }
    const QPainterPath outline = boxPath(shape, pixels, deviceCornerW / 2, deviceCornerH / 2);
    line.polylines(outline.toSubpathPolygons());
    return win::TRUE;
}

// Angle in degrees, counter-clockwise as seen on the device, of a point about a centre.
double angleOf(const QPointF& centre, double x, double y) {
    return std::atan2(-(y - centre.y()), x - centre.x()) * 180 / std::numbers::pi;
}

enum class ArcShape { Arc, Chord, Pie };

// The arc, chord or pie of `rect` from the start radial counter-clockwise to the end radial.
QPainterPath arcPath(const QRectF& rect, const QPointF& start, const QPointF& end, ArcShape shape) {
    const QPointF centre = rect.center();
    const double from = angleOf(centre, start.x(), start.y());
    double sweep = angleOf(centre, end.x(), end.y()) - from;
    while (sweep <= 0)
        sweep += 360;
    if (sweep > 360) sweep = 360;
    QPainterPath path;
    if (shape == ArcShape::Pie) {
        path.moveTo(centre);
        path.arcTo(rect, from, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(rect, from);
        path.arcTo(rect, from, sweep);
        if (shape == ArcShape::Chord) path.closeSubpath();
    }
    return path;
}

win::BOOL drawArc(win::HDC handle, int left, int top, int right, int bottom, int xs, int ys, int xe,
                  int ye, ArcShape shape) {
    auto d = findDc(handle);
    if (!d) return win::FALSE;
    Dc& dc = *d;
    const QRectF rect = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    if (rect.width() <= 0 || rect.height() <= 0) return recordingPath(dc) || drawable(d);
    const QPainterPath logical = arcPath(rect, QPointF(xs, ys), QPointF(xe, ye), shape);
    if (recordingPath(dc)) {
        pathAdd(dc, logical);
        return win::TRUE;
    }
    if (!drawable(d)) return win::FALSE;
    double width = 0;
    QRect box;
    if (penKind(dc, width) != PenKind::Cosmetic ||
        !boxOnDevice(dc, left, top, right, bottom, box)) {
        if (shape == ArcShape::Arc)
            stroke(dc, logical, devicePolylines(dc, logical));
        else
            fillAndStroke(dc, logical, dc.toDevice().map(logical));
        return win::TRUE;
    }
    // One-pixel outlines run through the outermost pixels of the box, like Ellipse's.
    const QTransform t = dc.toDevice();
    const QPointF start = t.map(QPointF(xs, ys)), end = t.map(QPointF(xe, ye));
    const QPainterPath outline = arcPath(
        QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1), start, end, shape);
    if (shape != ArcShape::Arc) {
        if (fillAndOutlineOnPage(dc, outline)) return win::TRUE;
        fillBrush(dc, arcPath(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), start + QPointF(0.5, 0.5),
                              end + QPointF(0.5, 0.5), shape));
    }
    CosmeticLine line(dc);
    line.polylines(outline.toSubpathPolygons());
    return win::TRUE;
}

// A polyline (open) from logical points.
QPainterPath openPath(const win::POINT* points, int count) {
    QPainterPath path;
    path.moveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        path.lineTo(points[i].x, points[i].y);
    return path;
}

// Draws an open logical path; every segment leaves out its end point.
void drawOpen(Dc& dc, const QPainterPath& path) {
    if (!figureShows(dc, path.controlPointRect())) return;
    stroke(dc, path, devicePolylines(dc, path));
}

// drawOpen for the path through `count` (at least two) logical points, made only for a wide pen.
// A one-pixel pen takes the points mapped as the path's polygon maps them; the repeated points
// the path leaves out are steps of no length, which draw nothing.
void drawOpen(Dc& dc, const win::POINT* points, int count) {
    if (!figureShows(dc, pointBounds(points, count))) return;
    double width = 0;
    switch (penKind(dc, width)) {
    case PenKind::None:
        return;
    case PenKind::Cosmetic: {
        const QTransform t = dc.toDevice();
        QPolygonF line(count);
        for (int i = 0; i < count; ++i)
            line[i] = t.map(QPointF(points[i].x, points[i].y));
        CosmeticLine(dc).polyline(line);
        return;
    }
    case PenKind::Geometric:
        stroke(dc, openPath(points, count), {});
        return;
    }
}

// Whether `t` only moves by whole numbers (dx, dy), so that it takes whole-number points to
// whole numbers, exactly.
bool wholeTranslation(const QTransform& t, double& dx, double& dy) {
    if (t.type() > QTransform::TxTranslate || t.m11() != 1 || t.m12() != 0 || t.m21() != 0 ||
        t.m22() != 1 || t.m13() != 0 || t.m23() != 0 || t.m33() != 1)
        return false;
    dx = t.dx();
    dy = t.dy();
    // Far below where a double holds every whole number.
    constexpr double limit = 1LL << 40;
    return std::floor(dx) == dx && std::floor(dy) == dy && std::fabs(dx) < limit &&
           std::fabs(dy) < limit;
}

// The device polylines of closed polygons under a whole-number move: each figure's points and its
// first again, as their path's polygons hold them but for repeated points (which draw nothing).
std::vector<QPolygonF> closedPolylines(const WholePolygons& polygons) {
    std::vector<QPolygonF> lines(size_t(polygons.count));
    const win::POINT* p = polygons.points;
    for (int k = 0; k < polygons.count; ++k) {
        const int n = polygons.counts[k];
        QPolygonF& line = lines[size_t(k)];
        line.resize(n + 1);
        for (int i = 0; i < n; ++i)
            line[i] = QPointF(p[i].x + polygons.dx, p[i].y + polygons.dy);
        line[n] = line[0];
        p += n;
    }
    return lines;
}

// The one-pixel outline of closed polygons as CosmeticLine plots it along closedPolylines, for a
// solid pen inside one drawable rectangle: the steps between the moved points, which are the
// same pixels wherever the polygons lie; clipped to one rectangle, they are the pixels inside
// it, as CosmeticLine tests each step against it. Only asked for once the polygons' bounds are
// known to be far from the ends of the int range, so the moved points are ints.
PixelSet outlinePixels(const WholePolygons& polygons) {
    return [&polygons](const std::function<void(int, int)>& mark) {
        const auto moved = [&](const win::POINT& p) {
            return QPoint(int(p.x + int64_t(polygons.dx)), int(p.y + int64_t(polygons.dy)));
        };
        const auto plot = [&](int64_t x, int64_t y) { mark(int(x), int(y)); };
        const win::POINT* p = polygons.points;
        for (int k = 0; k < polygons.count; ++k) {
            const int n = polygons.counts[k];
            for (int i = 0; i < n; ++i)
                eachStep(moved(p[i]), moved(p[i + 1 < n ? i + 1 : 0]), plot);
            p += n;
        }
    };
}

// The solid one-pixel outline of closed polygons on a bitmap from kept runs; false, with nothing
// drawn, where the runs cannot serve.
bool polygonOutlineByRuns(const Dc& dc, const WholePolygons& polygons) {
    QRect clip;
    uint32_t value = 0;
    Surface* s = solidPenTarget(dc, clip, value);
    return s != nullptr && setOutlineByRuns(*s, clip, polygons, value, outlinePixels(polygons));
}

// A solid fill and a solid one-pixel outline of one colour from one kept mask; false, with
// nothing drawn, where it cannot serve.
bool fillAndOutlineInOneColour(const Dc& dc, const WholePolygons& polygons, win::COLORREF color,
                               const std::function<QPainterPath()>& devicePath) {
    QRect clip;
    uint32_t value = 0;
    Surface* s = solidPenTarget(dc, clip, value);
    return s != nullptr && s->valueOf(color) == value &&
           fillAndOutlineByMask(*s, clip, polygons, color, devicePath, outlinePixels(polygons));
}

// Points of a Bézier chain (1 + 3n points) appended to a path.
void addBeziers(QPainterPath& path, const win::POINT* points, win::DWORD count) {
    for (win::DWORD i = 0; i + 2 < count; i += 3)
        path.cubicTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                     points[i + 2].y);
}

constexpr int maxPoints = 1 << 24;

} // namespace

void fillWithBrush(Dc& dc, const QPainterPath& devicePath) {
    fillBrush(dc, devicePath);
}

void strokeDevicePath(Dc& dc, const QPainterPath& devicePath) {
    double width = 0;
    switch (penKind(dc, width)) {
    case PenKind::None:
        return;
    case PenKind::Cosmetic: {
        CosmeticLine line(dc);
        line.polylines(devicePath.toSubpathPolygons());
        return;
    }
    case PenKind::Geometric: {
        const Pen& pen = *dc.state.pen.object;
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainterPath outline = stroker.createStroke(devicePath);
        outline.setFillRule(Qt::WindingFill);
        fillDevice(dc, outline.translated(0.5, 0.5), pen.color);
        return;
    }
    }
}

void fillAndStrokeDevicePath(Dc& dc, const QPainterPath& devicePath) {
    if (fillAndOutlineOnPage(dc, devicePath)) return;
    fillBrush(dc, devicePath);
    strokeDevicePath(dc, devicePath);
}

} // namespace platform::gdi

using namespace platform::gdi;

namespace win {

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    auto d = findDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->state.position;
    d->state.position = {x, y};
    if (recordingPath(*d)) pathMoveTo(*d, {x, y});
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
    auto d = findDc(dc);
    if (!d || position == nullptr) return FALSE;
    *position = d->state.position;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    auto d = findDc(dc);
    if (d && recordingPath(*d)) {
        const POINT points[2] = {d->state.position, {x, y}};
        pathContinue(*d, openPath(points, 2));
        d->state.position = {x, y};
        return TRUE;
    }
    if (!drawable(d)) return FALSE;
    const POINT points[2] = {d->state.position, {x, y}};
    drawOpen(*d, points, 2);
    d->state.position = {x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    auto d = findDc(dc);
    if (!d || points == nullptr || count < 2 || count > maxPoints) return FALSE;
    if (recordingPath(*d)) {
        pathAdd(*d, openPath(points, count));
        return TRUE;
    }
    if (!drawable(d)) return FALSE;
    drawOpen(*d, points, count);
    return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
    auto d = findDc(dc);
    if (!d || points == nullptr || count > maxPoints) return FALSE;
    if (count == 0) return TRUE;
    std::vector<POINT> all(count + 1);
    all[0] = d->state.position;
    std::copy(points, points + count, all.begin() + 1);
    if (recordingPath(*d))
        pathContinue(*d, openPath(all.data(), static_cast<int>(all.size())));
    else if (drawable(d))
        drawOpen(*d, all.data(), static_cast<int>(all.size()));
    else
        return FALSE;
    d->state.position = points[count - 1];
    return TRUE;
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count) {
    auto d = findDc(dc);
    if (!d || (!recordingPath(*d) && !drawable(d)) || points == nullptr || count < 4 ||
        count % 3 != 1 || count > maxPoints)
        return FALSE;
    QPainterPath path;
    path.moveTo(points[0].x, points[0].y);
    addBeziers(path, points + 1, count - 1);
    if (recordingPath(*d))
        pathAdd(*d, path);
    else
        drawOpen(*d, path);
    return TRUE;
}

BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count) {
    auto d = findDc(dc);
    if (!d || (!recordingPath(*d) && !drawable(d)) || points == nullptr || count % 3 != 0 ||
        count > maxPoints)
        return FALSE;
    if (count == 0) return TRUE;
    QPainterPath path;
    path.moveTo(d->state.position.x, d->state.position.y);
    addBeziers(path, points, count);
    if (recordingPath(*d))
        pathContinue(*d, path);
    else
        drawOpen(*d, path);
    d->state.position = points[count - 1];
    return TRUE;
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
    auto d = findDc(dc);
    if (!d || (!recordingPath(*d) && !drawable(d)) || points == nullptr || counts == nullptr ||
        polygons <= 0)
        return FALSE;
    int64_t total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2 || total + counts[i] > maxPoints) return FALSE;
        total += counts[i];
    }
    RECT bounds{};
    if (!recordingPath(*d)) {
        bounds = pointBounds(points, total);
        if (!figureShows(*d, bounds)) return TRUE;
    }
    const auto logicalPath = [&] {
        QPainterPath path;
        int64_t used = 0;
        for (int i = 0; i < polygons; ++i) {
            const POINT* p = points + used;
            path.moveTo(p[0].x, p[0].y);
            for (int k = 1; k < counts[i]; ++k)
                path.lineTo(p[k].x, p[k].y);
            path.closeSubpath();
            used += counts[i];
        }
        path.setFillRule(d->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        return path;
    };
    if (recordingPath(*d)) {
        pathAdd(*d, logicalPath());
        return TRUE;
    }
    const QTransform t = d->toDevice();
    double dx = 0, dy = 0;
    if (d->device == platform::gdi::Device::Memory && wholeTranslation(t, dx, dy)) {
        // A letter drawn on a bitmap again: its fill comes from a kept mask and its outline from
        // its points, with no path made for either.
        const WholePolygons whole{points, counts, polygons, total,
                                  bounds, dx,     dy,       d->state.polyFillMode == WINDING};
        const Brush* brush = d->state.brush.object.get();
        const auto devicePath = [&] {
            const QPainterPath path = logicalPath();
            QPainterPath device = t.map(path);
            device.setFillRule(path.fillRule());
            return device;
        };
        double width = 0;
        const PenKind pen = penKind(*d, width);
        const bool solidBrush = brush != nullptr && brush->style == BS_SOLID;
        if (solidBrush && pen == PenKind::Cosmetic &&
            fillAndOutlineInOneColour(*d, whole, brush->color, devicePath))
            return TRUE;
        if (solidBrush) fillDevicePolygons(*d, whole, brush->color, devicePath);
        switch (pen) {
        case PenKind::None:
            break;
        case PenKind::Cosmetic:
            if (!polygonOutlineByRuns(*d, whole))
                CosmeticLine(*d).polylines(closedPolylines(whole));
            break;
        case PenKind::Geometric:
            stroke(*d, logicalPath(), {});
            break;
        }
        return TRUE;
    }
    const QPainterPath path = logicalPath();
    QPainterPath device = t.map(path);
    device.setFillRule(path.fillRule());
    fillAndStroke(*d, path, device);
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    const INT counts[1] = {count};
    return PolyPolygon(dc, points, counts, 1);
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    return drawBox(dc, left, top, right, bottom, BoxShape::Rectangle);
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    return drawBox(dc, left, top, right, bottom, BoxShape::Ellipse);
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    // The corner sizes count without their sign; INT_MIN has no positive int of its own.
    const auto size = [](int v) {
        return static_cast<int>(std::min<int64_t>(std::abs(int64_t(v)), INT_MAX));
    };
    return drawBox(dc, left, top, right, bottom, BoxShape::RoundRect, size(width), size(height));
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
    return drawArc(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ArcShape::Arc);
}

BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
           int yEnd) {
    return drawArc(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ArcShape::Chord);
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
    return drawArc(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ArcShape::Pie);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto d = findDc(dc);
    auto b = find<Brush>(idOf(brush), Kind::Brush);
    if (!drawable(d) || !b || rect == nullptr) return 0;
    if (b->style != BS_SOLID) return 1;
    const QTransform t = d->toDevice();
    if (axisAligned(t)) {
        fillDeviceRect(*d, mapRect(t, rect->left, rect->top, rect->right, rect->bottom), b->color);
    } else {
        QPainterPath path;
        path.addRect(QRectF(QPointF(rect->left, rect->top), QPointF(rect->right, rect->bottom)));
        fillDevice(*d, t.map(path), b->color);
    }
    return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    auto d = findDc(dc);
    if (!drawable(d)) return CLR_INVALID;
    const QPointF p = d->toDevice().map(QPointF(x, y));
    const QRect pixel(roundCoordinate(p.x()), roundCoordinate(p.y()), 1, 1);
    if (!d->drawable().intersects(pixel)) return CLR_INVALID;
    fillDeviceRect(*d, pixel, color & 0x00FFFFFF);
    Surface* s = d->surface();
    return s ? s->get(pixel.x(), pixel.y()) : (color & 0x00FFFFFF);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    auto d = findDc(dc);
    if (!d || d->surface() == nullptr) return CLR_INVALID;
    const QPointF p = d->toDevice().map(QPointF(x, y));
    const QPoint pixel(roundCoordinate(p.x()), roundCoordinate(p.y()));
    if (!d->drawable().contains(pixel)) return CLR_INVALID;
    return d->surface()->get(pixel.x(), pixel.y());
}

} // namespace win
