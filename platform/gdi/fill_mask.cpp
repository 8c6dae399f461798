#include "platform/gdi/fill_mask.h"

#include "platform/gdi/mask_cache.h"
#include "platform/gdi/paint_route.h"
#include "platform/gdi/painter.h"
#include "platform/gdi/raw_pixels.h"

#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace platform::gdi {

namespace {

// Coordinates stay below this on both routes, so the painter's fixed-point values (1/64 pixel,
// and 1/65536 pixel inside its scan converter) are far from overflowing.
constexpr double coordinateLimit = 16384;
// Figures whose scratch would be larger (a wide pen's frame round a whole page) keep painting on
// the bitmap.
constexpr int64_t scratchByteLimit = int64_t(1) << 24;
// Figures of more points (nothing a letter or mark comes near) keep painting on the bitmap, so
// that the points and key a thread keeps room for stay small.
constexpr int elementLimit = 1 << 16;
// The painter rounds a coordinate to 1/64 pixel before it scan converts in whole fixed-point
// steps, which a move by whole pixels carries along unchanged. Subtracting a whole number no
// larger than the coordinate is exact, and so is scaling by 64; only the rounding itself, which
// adds a half in floating point, can fall differently for the larger value. That is checked.
bool sameFixedPoint(double v, int origin) {
    return qRound(v * 64) == qRound((v - origin) * 64) + 64 * origin;
}

// What fills keep from call to call in each thread: the masks, and room for a figure's points
// and an outline's pixels.
struct ThreadState {
    std::vector<QPointF> points;
    // Pixels of an outline, each as its row above its column.
    std::vector<uint64_t> pixels;
    MaskCache cache;
};

// One look-up of the thread's own state a fill: every use of a thread-local in a shared library
// costs a call.
ThreadState& threadState() {
    thread_local ThreadState state;
    return state;
}

// Appends the runs of painted pixels (not 0) among pixels [from, to) of a row, counted from
// `from`, passing over four pixels at a time where it can.
void appendRuns(const uint32_t* row, int from, int to, std::vector<int32_t>& runs) {
    for (int x = from;;) {
        while (x + 4 <= to && (row[x] | row[x + 1] | row[x + 2] | row[x + 3]) == 0)
            x += 4;
        while (x < to && row[x] == 0)
            ++x;
        if (x == to) return;
        const int start = x;
        while (x + 4 <= to && row[x] != 0 && row[x + 1] != 0 && row[x + 2] != 0 && row[x + 3] != 0)
            x += 4;
        while (x < to && row[x] != 0)
            ++x;
        runs.push_back(start - from);
        runs.push_back(x - from);
    }
}

// A thread's scratch of at least `words` words. Grown only: a vector filled up again after
// shrinking would clear all of it every time.
std::vector<uint32_t>& scratchWords(size_t words) {
    thread_local std::vector<uint32_t> scratch;
    if (scratch.size() < words) scratch.resize(words);
    return scratch;
}

// rasterise on the thread's scratch.
Mask rasteriseOnScratch(const QPainterPath& shape, const QTransform& transform, const QRect& box,
                        int stride) {
    return rasterise(shape, transform, box, stride,
                     scratchWords(size_t(stride) / 4 * size_t(box.height())).data());
}

// stamp on 24-bit rows. A large bitmap's rows lie pages apart, so each row of a figure is, mostly,
// new cache lines: the lines where the runs of a row a few ahead begin and end are asked for
// while this one is written.
void stamp24(Surface& s, const MaskView& mask, int left, int top, uint32_t value,
             const QRect& clip) {
    const Pixels24 pixels(value);
    const int height = std::min(mask.rows, clip.bottom() + 1 - top);
    constexpr int ahead = 6;
    const uintptr_t corner = reinterpret_cast<uintptr_t>(s.bits) + 3 * uintptr_t(left);
    const int first = clip.left() - left, last = clip.right() + 1 - left;
    for (int y = std::max(0, clip.top() - top); y < height; ++y) {
        if (y + ahead < height) {
            const uintptr_t later = corner + uintptr_t(top + y + ahead) * uintptr_t(s.stride);
            for (int32_t i = mask.rowStart[y + ahead]; i < mask.rowStart[y + ahead + 1]; i += 2) {
                const auto at = [&](int32_t x) {
                    return reinterpret_cast<const void*>(later + 3 * uintptr_t(x));
                };
                __builtin_prefetch(at(mask.runs[i]), 1);
                __builtin_prefetch(at(mask.runs[i + 1] - 1), 1);
            }
        }
        const int32_t* run = mask.runs + mask.rowStart[y];
        const int32_t* end = mask.runs + mask.rowStart[y + 1];
        uint8_t* row = s.bits + size_t(top + y) * s.stride;
        for (; run != end; run += 2) {
            const int from = std::max(run[0], first), to = std::min(run[1], last);
            if (from < to) pixels.write(row + 3 * size_t(left + from), to - from);
        }
    }
}

// Writes the mask's pixels, whose top left lies at (left, top) in the painter's device pixels,
// as the painter's route stores them (see PaintRoute::Kind).
void stamp(Surface& s, const PaintRoute& p, const MaskView& mask, int left, int top,
           win::COLORREF color) {
    const int height = mask.rows;
    const uint32_t value = s.valueOf(color);
    if (p.kind == PaintRoute::Kind::InPlace24) {
        stamp24(s, mask, left, top, value, p.clip);
        return;
    }
    const win::COLORREF rgb = color & 0x00FFFFFFu;
    for (int y = 0; y < height; ++y) {
        const int32_t* run = mask.runs + mask.rowStart[y];
        const int32_t* end = mask.runs + mask.rowStart[y + 1];
        for (; run != end; run += 2) {
            const int from = left + run[0], to = left + run[1];
            if (p.kind == PaintRoute::Kind::InPlace32) {
                auto* out = reinterpret_cast<uint32_t*>(s.bits + size_t(top + y) * s.stride);
                // Written whole, so that the loop runs on vectors.
                for (int x = from; x < to; ++x)
                    out[x] = storedPixel32(out[x], value);
            } else {
                const int sy = p.corner.y() + top + y, sx = p.corner.x();
                for (int x = from; x < to; ++x)
                    if (s.get(sx + x, sy) != rgb) s.set(sx + x, sy, rgb);
            }
        }
    }
}

// Where a figure's mask goes: its corner (left, top) in the painter's device pixels, the box
// holding every pixel the figure can reach, and the scratch rows' stride.
struct Spot {
    int left = 0, top = 0;
    QRect box;
    // The pixels the figure can reach.
    QRect reach;
    int stride = 0;
};

// The smallest rectangle holding some points.
struct Bounds {
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;

    void add(const QPointF& p) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
};

// The spot of a figure whose points (as the painter maps them) lie within `bounds`, or false for
// a figure the masks cannot vouch for.
bool spotOf(const PaintRoute& route, const Bounds& bounds, bool curved, Spot& spot) {
    const auto [minX, minY, maxX, maxY] = bounds;
    // Negative coordinates would grow when moved to the mask's corner, which need not be exact.
    if (minX < 0 || minY < 0 || maxX >= coordinateLimit || maxY >= coordinateLimit) return false;
    // A pixel is filled when its centre lies inside. The painter scan converts each row from the
    // edges alone and only then limits rows and spans to its clip, so a clip holding every pixel
    // the figure can reach changes nothing (a figure may run up to the bitmap's edges). The mask
    // keeps a pixel's margin round the figure where the bitmap has room for one.
    const QRect reach(QPoint(int(std::floor(minX)), int(std::floor(minY))),
                      QPoint(int(std::ceil(maxX)) - 1, int(std::ceil(maxY)) - 1));
    if (!route.clip.contains(reach)) return false;
    spot.reach = reach;
    spot.left = std::max(reach.left() - 1, 0);
    spot.top = std::max(reach.top() - 1, 0);
    spot.box = QRect(QPoint(spot.left, spot.top), reach.bottomRight() + QPoint(1, 1));
    // A curved figure is drawn where it lies, in rows as wide as its right edge.
    spot.stride = (curved ? spot.box.right() + 1 : spot.box.width()) * 4;
    return int64_t(spot.stride) * spot.box.height() <= scratchByteLimit;
}

// The mask of a straight-edged `path` whose points, moved to the mask's corner, are `points`.
Mask straightMask(const QPainterPath& path, const std::vector<QPointF>& points, const Spot& spot) {
    QPainterPath shape = path;
    for (int i = 0; i < path.elementCount(); ++i)
        shape.setElementPositionAt(i, points[size_t(i)].x(), points[size_t(i)].y());
    return rasteriseOnScratch(shape, QTransform(), QRect(QPoint(0, 0), spot.box.size()),
                              spot.stride);
}

// The points of `path` as the painter maps them, whether any is a curve's, and their bounds; false
// for a figure of no points, too many, or one that is not finite.
bool mapPoints(const PaintRoute& route, const QPainterPath& path, std::vector<QPointF>& points,
               bool& curved, Bounds& bounds) {
    const int count = path.elementCount();
    if (count == 0 || count > elementLimit) return false;
    points.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        curved = curved ||
                 (e.type != QPainterPath::MoveToElement && e.type != QPainterPath::LineToElement);
        if (!std::isfinite(e.x) || !std::isfinite(e.y)) return false;
        // A curve lies within its control points.
        const QPointF p = route.map(e.x, e.y);
        points[size_t(i)] = p;
        bounds.add(p);
    }
    return true;
}

// Appends the painter's mapping to a key: whether it turns rows over, and its move.
void appendMapping(MaskKey& key, const PaintRoute& route) {
    const double mapping[] = {route.flip ? 1.0 : 0.0, route.dx, route.dy};
    key.append(mapping);
}

// The masks kept in the thread's cache under `key`, or else those `make` makes into the mask it
// is handed (false when it cannot), kept there where they are worth keeping. A mask not kept
// lives as long as this does.
class MasksOfKey {
public:
    template <class Make> MasksOfKey(const MaskKey& key, const Make& make) {
        MaskCache& cache = threadState().cache;
        views_ = cache.find(key.view());
        if (views_ != nullptr || !make(fresh_)) return;
        made_ = true;
        // Making the mask may have drawn, and so kept other masks, but not changed the key.
        views_ = &threadState().cache.keep(key.view(), fresh_, local_);
    }
    MasksOfKey(const MasksOfKey&) = delete;
    MasksOfKey& operator=(const MasksOfKey&) = delete;

    // Null when none was kept and `make` failed.
    const MaskViews* get() const { return views_; }
    // Whether they were made here rather than found kept.
    bool made() const { return made_; }

private:
    Mask fresh_;
    MaskViews local_;
    const MaskViews* views_ = nullptr;
    bool made_ = false;
};

// Stamps the mask kept under `key`, made by `make` when there is none yet.
template <class Make>
void stampCached(Surface& s, const PaintRoute& route, const Spot& spot, win::COLORREF color,
                 const MaskKey& key, const Make& make) {
    const MasksOfKey masks(key, [&](Mask& mask) {
        mask = make();
        return true;
    });
    stamp(s, route, masks.get()->fill, spot.left, spot.top, color);
}

// Appends polygons to a key: each figure's count and its points from their corner, each
// (x0 + x, y0 + y), or (x0 + x, y0 - y) where rows are turned over, below 65536. The sums are
// taken in 32 bits, whose low 16 are those of the exact sums, so that a figure's points are
// written as a plain loop the compiler runs on vectors.
void appendPolygons(MaskKey& key, const WholePolygons& polygons, int64_t x0, int64_t y0,
                    bool flip) {
    char* out = key.extend(sizeof(int32_t) * size_t(polygons.count) +
                           2 * sizeof(uint16_t) * size_t(polygons.total));
    const win::POINT* point = polygons.points;
    for (int k = 0; k < polygons.count; ++k) {
        const int32_t n = polygons.counts[k];
        std::memcpy(out, &n, sizeof n);
        out += sizeof n;
        const uint32_t x = uint32_t(x0), y = uint32_t(y0);
        const auto write = [&](auto row) {
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t xy =
                    ((x + uint32_t(point[i].x)) & 0xFFFFu) | (row(uint32_t(point[i].y)) << 16);
                std::memcpy(out + 4 * size_t(i), &xy, sizeof xy);
            }
        };
        if (flip)
            write([y](uint32_t py) { return y - py; });
        else
            write([y](uint32_t py) { return y + py; });
        point += n;
        out += 4 * size_t(n);
    }
}

// The route of polygons' fill within the one clip rectangle and the spot of their mask, their
// fill rule and points appended to `key`; false for polygons the masks cannot vouch for.
bool placePolygons(const Surface& s, const QRect& clip, const WholePolygons& polygons, MaskKey& key,
                   PaintRoute& route, Spot& spot) {
    // Every figure's path holds at most its points and one more to close it.
    if (polygons.count <= 0 || polygons.total + polygons.count > elementLimit) return false;
    route = paintRouteOf(s, clip);
    // Whole numbers moved by whole numbers: every value below is exact, as the painter's are.
    const auto mapped = [&](const win::POINT& p) {
        return route.map(p.x + polygons.dx, p.y + polygons.dy);
    };
    // Both moves keep each axis in or against its order, so the corners map to the bounds.
    Bounds bounds;
    bounds.add(mapped({polygons.bounds.left, polygons.bounds.top}));
    bounds.add(mapped({polygons.bounds.right, polygons.bounds.bottom}));
    if (!spotOf(route, bounds, false, spot)) return false;

    // The key: the fill rule, each figure's count and its points from the mask's corner, which
    // lie below the coordinate limit and so fit 16 bits. Its kind is its own: the path a figure
    // makes need not hold every point it was given.
    // Every point is the mapped origin moved by the point, its rows turned over where the
    // route turns them: whole numbers, the same as mapping each point.
    static_assert(coordinateLimit <= 65536);
    const QPointF origin = mapped({0, 0});
    const int64_t x0 = int64_t(origin.x()) - spot.left, y0 = int64_t(origin.y()) - spot.top;
    key.append(polygons.winding);
    appendPolygons(key, polygons, x0, y0, route.flip);
    return true;
}

// The fill mask of polygons placed at `spot`, from their path on the device.
Mask polygonsMask(const PaintRoute& route, const Spot& spot, const QPainterPath& path) {
    std::vector<QPointF>& points = threadState().points;
    points.resize(size_t(path.elementCount()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        points[size_t(i)] = route.map(e.x, e.y) - QPointF(spot.left, spot.top);
    }
    return straightMask(path, points, spot);
}

// The image pixels polygons' outline can reach, when their points from its corner fit 16 bits and
// the moved points are far from the ends of the int range.
bool outlineBox(const WholePolygons& polygons, QRect& box) {
    const win::RECT& b = polygons.bounds;
    const double left = b.left + polygons.dx, top = b.top + polygons.dy;
    const double right = b.right + polygons.dx, bottom = b.bottom + polygons.dy;
    // Far inside the range where device coordinates are taken as they are.
    constexpr double limit = 1 << 24;
    if (left < -limit || top < -limit || right > limit || bottom > limit) return false;
    box = QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                QPoint(static_cast<int>(right), static_cast<int>(bottom)));
    return box.width() <= 65536 && box.height() <= 65536;
}

// Takes the pixels `pixels` gives within `frame` into the thread's pixels, sorted, as their row
// above their column from the frame's corner (rows counted from the top, or turned over within
// `flipHeight` when that is not 0); false when one lies outside the frame.
bool framePixels(const PixelSet& pixels, const QRect& frame, int flipHeight) {
    std::vector<uint64_t>& out = threadState().pixels;
    out.clear();
    bool outside = false;
    pixels([&](int x, int y) {
        const QPoint at(x, flipHeight != 0 ? flipHeight - 1 - y : y);
        if (frame.contains(at))
            out.push_back(uint64_t(at.y() - frame.top()) << 32 | uint32_t(at.x() - frame.left()));
        else
            outside = true;
    });
    std::sort(out.begin(), out.end());
    return !outside;
}

// The runs of `height` rows holding the thread's pixels (see framePixels) and, where given, the
// runs of `fill` with its corner at (fillLeft, fillTop): pixels side by side make one run.
Mask mergedRuns(int height, const Mask* fill, int fillLeft, int fillTop) {
    const std::vector<uint64_t>& pixels = threadState().pixels;
    Mask mask;
    mask.rowStart.reserve(size_t(height) + 1);
    size_t next = 0;
    for (int y = 0; y < height; ++y) {
        mask.rowStart.push_back(int32_t(mask.runs.size()));
        const int32_t *fillRun = nullptr, *fillEnd = nullptr;
        const int fillRow = y - fillTop;
        if (fill != nullptr && fillRow >= 0 && size_t(fillRow) + 1 < fill->rowStart.size()) {
            fillRun = fill->runs.data() + fill->rowStart[size_t(fillRow)];
            fillEnd = fill->runs.data() + fill->rowStart[size_t(fillRow) + 1];
        }
        // Runs come in order of their start; one that touches the open run joins it.
        int32_t from = 0, to = -1;
        const auto add = [&](int32_t start, int32_t end) {
            if (start <= to) {
                to = std::max(to, end);
                return;
            }
            if (to >= 0) mask.runs.insert(mask.runs.end(), {from, to});
            from = start;
            to = end;
        };
        for (;;) {
            const bool pixel = next < pixels.size() && (pixels[next] >> 32) == uint64_t(y);
            if (!pixel && fillRun == fillEnd) break;
            const int32_t column = pixel ? int32_t(uint32_t(pixels[next])) : INT32_MAX;
            if (fillRun != fillEnd && fillRun[0] + fillLeft < column) {
                add(fillRun[0] + fillLeft, fillRun[1] + fillLeft);
                fillRun += 2;
            } else {
                add(column, column + 1);
                ++next;
            }
        }
        if (to >= 0) mask.runs.insert(mask.runs.end(), {from, to});
    }
    mask.rowStart.push_back(int32_t(mask.runs.size()));
    return mask;
}

// The runs of the pixels `pixels` gives within `box`, or false when one lies outside it.
bool collectRuns(const QRect& box, const PixelSet& pixels, Mask& mask) {
    if (!framePixels(pixels, box, 0)) return false;
    mask = mergedRuns(box.height(), nullptr, 0, 0);
    return true;
}

// Sets the mask's pixels, whose top left lies at (left, top) in image pixels, to the raw value
// within `clip`.
void setRuns(Surface& s, const MaskView& mask, int left, int top, uint32_t value,
             const QRect& clip) {
    const int height = mask.rows;
    const RunWriter write(s.bitsPerPixel, value);
    for (int y = std::max(0, clip.top() - top); y < std::min(height, clip.bottom() + 1 - top);
         ++y) {
        const int32_t* run = mask.runs + mask.rowStart[y];
        const int32_t* end = mask.runs + mask.rowStart[y + 1];
        uint8_t* row = s.row(top + y);
        for (; run != end; run += 2)
            write(row, std::max(left + run[0], clip.left()),
                  std::min(left + run[1], clip.right() + 1));
    }
}

// Stamps the runs kept under `key` at (left, top), made by `make` when there are none yet; false
// when `make` fails.
template <class Make>
bool setCached(Surface& s, int left, int top, uint32_t value, const QRect& clip, const MaskKey& key,
               const Make& make) {
    const MasksOfKey masks(key, make);
    if (masks.get() == nullptr) return false;
    setRuns(s, masks.get()->fill, left, top, value, clip);
    return true;
}

// Appends to a key of a figure kept by its name the painter's mapping (the figure is drawn where
// it lies), the name, which gives the path and so everything the mask depends on, and the name of
// an outline kept with it.
void appendNamed(MaskKey& key, const PaintRoute& route, const FigureName& name,
                 const FigureName* outlineName) {
    appendMapping(key, route);
    const std::string_view fill = name.view();
    key.append(uint32_t(fill.size()));
    key.append(fill.data(), fill.size());
    if (outlineName != nullptr) key.append(outlineName->view().data(), outlineName->view().size());
}

// The mask of a figure drawn where it lies, as the painter draws it, whether curved or not, with
// its corner and reach; false for a figure the masks cannot vouch for.
bool namedMask(const PaintRoute& route, const std::function<QPainterPath()>& devicePath,
               Mask& mask) {
    const QPainterPath path = devicePath();
    bool curved = false;
    Bounds bounds;
    Spot spot;
    if (!mapPoints(route, path, threadState().points, curved, bounds) ||
        !spotOf(route, bounds, true, spot))
        return false;
    std::unique_ptr<Mask> outline = std::move(mask.outline);
    mask = rasteriseOnScratch(path, route.transform(), spot.box, spot.stride);
    mask.outline = std::move(outline);
    mask.left = spot.left;
    mask.top = spot.top;
    mask.reach = spot.reach;
    return true;
}

} // namespace

bool fillByMask(Surface& s, const QRegion& region, const QPainterPath& path, win::COLORREF color) {
    if (region.rectCount() != 1 || s.bits == nullptr) return false;
    const PaintRoute route = paintRouteOf(s, region.boundingRect());
    const int count = path.elementCount();

    ThreadState& state = threadState();
    std::vector<QPointF>& points = state.points;
    bool curved = false;
    Bounds bounds;
    if (!mapPoints(route, path, points, curved, bounds)) return false;
    Spot spot;
    if (!spotOf(route, bounds, curved, spot)) return false;

    // The key: the fill rule and every point with its kind. Straight edges are taken relative to
    // the mask's corner, so that the shape is found wherever it lies; curves are flattened by the
    // painter in floating point where they lie, and a moved copy need not flatten alike, so a
    // curved figure is kept with its own points and the painter's mapping.
    MaskKey key(MaskKind::PathFill);
    key.append(uint8_t(path.fillRule()));
    if (curved) appendMapping(key, route);
    const size_t pointBytes = 1 + sizeof(QPointF);
    char* out = key.extend(pointBytes * size_t(count));
    const auto write = [&out](const void* data, size_t size) {
        std::memcpy(out, data, size);
        out += size;
    };
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        QPointF p(e.x, e.y);
        if (!curved) {
            p = points[size_t(i)];
            if (!sameFixedPoint(p.x(), spot.left) || !sameFixedPoint(p.y(), spot.top)) return false;
            p = QPointF(p.x() - spot.left, p.y() - spot.top);
            points[size_t(i)] = p;
        }
        const uint8_t kind = uint8_t(e.type);
        write(&kind, 1);
        write(&p, sizeof p);
    }

    stampCached(s, route, spot, color, key, [&] {
        return curved ? rasteriseOnScratch(path, route.transform(), spot.box, spot.stride)
                      : straightMask(path, points, spot);
    });
    return true;
}

bool fillPolygonsByMask(Surface& s, const QRect& clip, const WholePolygons& polygons,
                        win::COLORREF color, const std::function<QPainterPath()>& devicePath) {
    MaskKey key(MaskKind::PolygonsFill);
    PaintRoute route;
    Spot spot;
    if (s.bits == nullptr || !placePolygons(s, clip, polygons, key, route, spot)) return false;
    stampCached(s, route, spot, color, key,
                [&] { return polygonsMask(route, spot, devicePath()); });
    return true;
}

bool fillAndOutlineByMask(Surface& s, const QRect& clip, const WholePolygons& polygons,
                          win::COLORREF color, const std::function<QPainterPath()>& devicePath,
                          const PixelSet& outline) {
    QRect box;
    MaskKey key(MaskKind::PolygonsFillAndOutline);
    PaintRoute route;
    Spot spot;
    if (s.bits == nullptr || s.bitsPerPixel != 24 || !outlineBox(polygons, box) ||
        !placePolygons(s, clip, polygons, key, route, spot))
        return false;
    // Rows turned over mirror the fill's key but not the outline's steps.
    key.append(route.flip);
    // The outline in the rows of memory, which may reach a row or column past the fill's mask,
    // and past the bitmap, where only the clip's part of it is written.
    const int memoryTop = route.flip ? s.height - 1 - box.bottom() : box.top();
    const QRect frame = spot.box | QRect(box.left(), memoryTop, box.width(), box.height());
    const MasksOfKey masks(key, [&](Mask& mask) {
        // The fill's mask and the outline, both from the frame's corner; the mask keeps where
        // that lies from the fill's.
        const Mask fill = polygonsMask(route, spot, devicePath());
        if (!framePixels(outline, frame, route.flip ? s.height : 0)) return false;
        mask = mergedRuns(frame.height(), &fill, spot.left - frame.left(), spot.top - frame.top());
        mask.left = frame.left() - spot.left;
        mask.top = frame.top() - spot.top;
        return true;
    });
    const MaskViews* kept = masks.get();
    if (kept == nullptr) return false;
    stamp(s, route, kept->fill, spot.left + kept->fill.left, spot.top + kept->fill.top, color);
    return true;
}

bool fillNamedByMask(Surface& s, const QRect& clip, const FigureName& name, win::COLORREF color,
                     const std::function<QPainterPath()>& devicePath) {
    if (s.bits == nullptr) return false;
    const PaintRoute route = paintRouteOf(s, clip);
    MaskKey key(MaskKind::NamedFill);
    appendNamed(key, route, name, nullptr);
    const MasksOfKey masks(key, [&](Mask& mask) { return namedMask(route, devicePath, mask); });
    // The clip may have changed since a mask was kept; the figure's reach has not.
    const MaskViews* kept = masks.get();
    if (kept == nullptr || (!masks.made() && !route.clip.contains(kept->fill.reach))) return false;
    stamp(s, route, kept->fill, kept->fill.left, kept->fill.top, color);
    return true;
}

bool fillAndOutlineNamed(Surface& s, const QRect& fillClip, const FigureName& name,
                         win::COLORREF color, const std::function<QPainterPath()>& devicePath,
                         const QRect& clip, const FigureName& outlineName, const QRect& box,
                         uint32_t value, const PixelSet& pixels) {
    if (s.bits == nullptr || box.isEmpty() || !clip.contains(box)) return false;
    const PaintRoute route = paintRouteOf(s, fillClip);
    MaskKey key(MaskKind::NamedFillAndOutline);
    appendNamed(key, route, name, &outlineName);
    const MasksOfKey masks(key, [&](Mask& mask) {
        mask.outline = std::make_unique<Mask>();
        return namedMask(route, devicePath, mask) && collectRuns(box, pixels, *mask.outline);
    });
    // The clip may have changed since a mask was kept; the figure's reach has not.
    const MaskViews* kept = masks.get();
    if (kept == nullptr || (!masks.made() && !route.clip.contains(kept->fill.reach))) return false;
    stamp(s, route, kept->fill, kept->fill.left, kept->fill.top, color);
    setRuns(s, kept->outline, box.left(), box.top(), value, clip);
    return true;
}

bool setOutlineByRuns(Surface& s, const QRect& clip, const WholePolygons& polygons, uint32_t value,
                      const PixelSet& pixels) {
    QRect box;
    if (s.bits == nullptr || polygons.count <= 0 ||
        polygons.total + polygons.count > elementLimit || !outlineBox(polygons, box))
        return false;
    const win::RECT& b = polygons.bounds;
    MaskKey key(MaskKind::PolygonsOutline);
    appendPolygons(key, polygons, -int64_t(b.left), -int64_t(b.top), false);
    return setCached(s, box.left(), box.top(), value, clip, key,
                     [&](Mask& mask) { return collectRuns(box, pixels, mask); });
}

bool setNamedByRuns(Surface& s, const QRect& clip, const FigureName& name, const QRect& box,
                    uint32_t value, const PixelSet& pixels) {
    if (s.bits == nullptr || box.isEmpty() || !clip.contains(box)) return false;
    MaskKey key(MaskKind::NamedPixels);
    key.append(name.view().data(), name.view().size());
    return setCached(s, box.left(), box.top(), value, clip, key,
                     [&](Mask& mask) { return collectRuns(box, pixels, mask); });
}

Mask rasterise(const QPainterPath& shape, const QTransform& transform, const QRect& box, int stride,
               uint32_t* rows) {
    const size_t words = size_t(stride) / 4;
    for (int y = 0; y < box.height(); ++y)
        std::memset(rows + words * y + box.left(), 0, size_t(box.width()) * 4);
    {
        // The image the painter sees starts at device pixel (0, 0), so the figure is drawn where
        // it lies: the address of its first row, above `rows`, is only handed to the painter.
        const auto first = reinterpret_cast<uintptr_t>(rows) - uintptr_t(stride) * box.top();
        QImage image(reinterpret_cast<uchar*>(first), box.right() + 1, box.bottom() + 1, stride,
                     QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(box);
        painter.setTransform(transform);
        painter.fillPath(shape, QColor(255, 255, 255));
    }
    endPoolThreads();
    Mask mask;
    mask.rowStart.reserve(size_t(box.height()) + 1);
    for (int y = 0; y < box.height(); ++y) {
        mask.rowStart.push_back(int32_t(mask.runs.size()));
        appendRuns(rows + words * y, box.left(), box.right() + 1, mask.runs);
    }
    mask.rowStart.push_back(int32_t(mask.runs.size()));
    return mask;
}

} // namespace platform::gdi
