#include "platform/gdi/fill_mask.h"

#include "platform/gdi/painter.h"

#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

namespace {

// Coordinates stay below this on both routes, so the painter's fixed-point values (1/64 pixel,
// and 1/65536 pixel inside its scan converter) are far from overflowing.
constexpr double coordinateLimit = 16384;
// Larger figures (a wide pen's frame round a whole page) keep painting on the bitmap.
constexpr int64_t maskPixelLimit = int64_t(1) << 22;
// What one thread's masks and their keys may take; the oldest go first.
constexpr size_t cacheByteLimit = size_t(8) << 20;

// The rows of a mask as spans of covered columns: runs[rowStart[y]] .. runs[rowStart[y + 1]]
// holds [from, to) pairs.
struct Mask {
    std::vector<int32_t> rowStart;
    std::vector<int32_t> runs;

    size_t bytes() const { return (rowStart.size() + runs.size()) * sizeof(int32_t); }
};

class MaskCache {
public:
    const Mask* find(const std::string& key) const {
        const auto it = masks_.find(key);
        return it == masks_.end() ? nullptr : &it->second;
    }

    const Mask& add(const std::string& key, Mask mask) {
        // A key and its entry cost about this much besides their contents.
        const size_t cost = key.size() + mask.bytes() + 128;
        while (bytes_ + cost > cacheByteLimit && !order_.empty()) {
            const auto oldest = masks_.find(*order_.front());
            bytes_ -= oldest->first.size() + oldest->second.bytes() + 128;
            masks_.erase(oldest);
            order_.pop_front();
        }
        const auto [it, added] = masks_.emplace(key, std::move(mask));
        if (added) {
            order_.push_back(&it->first);
            bytes_ += cost;
        }
        return it->second;
    }

    static bool worthKeeping(const std::string& key, const Mask& mask) {
        return key.size() + mask.bytes() <= cacheByteLimit / 16;
    }

private:
    // Keys and values stay where they are while the map grows: the order holds their keys.
    std::unordered_map<std::string, Mask> masks_;
    std::deque<const std::string*> order_;
    size_t bytes_ = 0;
};

// Where the bitmap's own painting route puts things. 24-bit rows and top-down 32-bit BI_RGB rows
// are drawn on in place (the painter turns bottom-up rows over by y' = height - y), so its
// device pixels are the memory's rows and columns. Every other format is drawn on a scratch
// image of the clip's bounding rectangle, whose painter is moved by the rectangle's corner.
struct Placement {
    enum Kind { Rows24, Rows32, Scratch } kind;
    bool flip = false;
    double dx = 0, dy = 0;
    // The scratch image's corner on the surface.
    QPoint corner;
    // The clip in the painter's device pixels.
    QRect clip;

    // A point as the painter maps it: the same operations in the same order, so the same doubles.
    QPointF map(double x, double y) const {
        if (flip) return {x, dy - y};
        return {x + dx, y + dy};
    }
};

Placement placementOf(const Surface& s, const QRect& clip) {
    Placement p{Placement::Scratch, false, 0, 0, QPoint(), QRect()};
    if (s.bitsPerPixel == 24 ||
        (s.bitsPerPixel == 32 && s.compression == win::BI_RGB && s.topDown)) {
        p.kind = s.bitsPerPixel == 24 ? Placement::Rows24 : Placement::Rows32;
        p.clip = clip;
        if (!s.topDown) {
            p.flip = true;
            p.dy = s.height;
            p.clip = QRect(clip.x(), s.height - 1 - clip.bottom(), clip.width(), clip.height());
        }
        return p;
    }
    p.corner = clip.topLeft();
    p.dx = -double(clip.x());
    p.dy = -double(clip.y());
    p.clip = QRect(QPoint(0, 0), clip.size());
    return p;
}

// The painter rounds a coordinate to 1/64 pixel before it scan converts in whole fixed-point
// steps, which a move by whole pixels carries along unchanged. Subtracting a whole number no
// larger than the coordinate is exact, and so is scaling by 64; only the rounding itself, which
// adds a half in floating point, can fall differently for the larger value. That is checked.
bool sameFixedPoint(double v, int origin) {
    return qRound(v * 64) == qRound((v - origin) * 64) + 64 * origin;
}

void appendBytes(std::string& key, const void* data, size_t size) {
    key.append(static_cast<const char*>(data), size);
}

// The painter's pixels of `shape` (whose points lie inside the mask with a pixel to spare) as
// spans, drawn on a reused 8-bit scratch without antialiasing.
Mask rasterise(const QPainterPath& shape, int width, int height) {
    thread_local std::vector<uchar> scratch;
    const int stride = (width + 3) & ~3;
    scratch.assign(size_t(stride) * height, 0);
    {
        QImage image(scratch.data(), width, height, stride, QImage::Format_Grayscale8);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(shape, QColor(255, 255, 255));
    }
    endPoolThreads();
    Mask mask;
    mask.rowStart.reserve(size_t(height) + 1);
    for (int y = 0; y < height; ++y) {
        mask.rowStart.push_back(int32_t(mask.runs.size()));
        const uchar* row = scratch.data() + size_t(stride) * y;
        for (int x = 0; x < width;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < width && row[x] != 0)
                ++x;
            mask.runs.push_back(from);
            mask.runs.push_back(x);
        }
    }
    mask.rowStart.push_back(int32_t(mask.runs.size()));
    return mask;
}

// Writes the mask's pixels, whose top left lies at (left, top) in the painter's device pixels,
// as the painter's route leaves them: 24-bit pixels take the colour; a top-down 32-bit pixel
// whose colour changes takes it with a fourth byte of 0, one that keeps its colour keeps all four
// bytes; other formats set, through the surface, only the pixels whose colour changes.
void stamp(Surface& s, const Placement& p, const Mask& mask, int left, int top,
           win::COLORREF color) {
    const int height = int(mask.rowStart.size()) - 1;
    const uint32_t value = s.valueOf(color);
    const win::COLORREF rgb = color & 0x00FFFFFFu;
    for (int y = 0; y < height; ++y) {
        const int32_t* run = mask.runs.data() + mask.rowStart[y];
        const int32_t* end = mask.runs.data() + mask.rowStart[y + 1];
        for (; run != end; run += 2) {
            const int from = left + run[0], to = left + run[1];
            switch (p.kind) {
            case Placement::Rows24: {
                uint8_t* out = s.bits + size_t(top + y) * s.stride + 3 * size_t(from);
                for (int x = from; x < to; ++x, out += 3) {
                    out[0] = uint8_t(value);
                    out[1] = uint8_t(value >> 8);
                    out[2] = uint8_t(value >> 16);
                }
                break;
            }
            case Placement::Rows32: {
                auto* out = reinterpret_cast<uint32_t*>(s.bits + size_t(top + y) * s.stride);
                for (int x = from; x < to; ++x)
                    if ((out[x] & 0x00FFFFFFu) != value) out[x] = value;
                break;
            }
            case Placement::Scratch: {
                const int sy = p.corner.y() + top + y, sx = p.corner.x();
                for (int x = from; x < to; ++x)
                    if (s.get(sx + x, sy) != rgb) s.set(sx + x, sy, rgb);
                break;
            }
            }
        }
    }
}

} // namespace

bool fillByMask(Surface& s, const QRegion& region, const QPainterPath& path, win::COLORREF color) {
    if (region.rectCount() != 1 || s.bits == nullptr) return false;
    const Placement placement = placementOf(s, region.boundingRect());
    const int count = path.elementCount();
    if (count == 0) return false;

    thread_local std::vector<QPointF> points;
    points.resize(size_t(count));
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        // Curves are flattened by the painter in floating point where they lie: a moved copy
        // need not flatten alike.
        if (e.type != QPainterPath::MoveToElement && e.type != QPainterPath::LineToElement)
            return false;
        if (!std::isfinite(e.x) || !std::isfinite(e.y)) return false;
        const QPointF p = placement.map(e.x, e.y);
        points[size_t(i)] = p;
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    if (minX < 1 || minY < 1 || maxX >= coordinateLimit || maxY >= coordinateLimit) return false;
    // A pixel is filled when its centre lies inside: a pixel's margin on every side holds them
    // all, and keeps the figure off the mask's edges as the clip keeps it off the bitmap's.
    const int left = int(std::floor(minX)) - 1, top = int(std::floor(minY)) - 1;
    const QRect box(QPoint(left, top), QPoint(int(std::ceil(maxX)), int(std::ceil(maxY))));
    if (!placement.clip.contains(box) || int64_t(box.width()) * box.height() > maskPixelLimit)
        return false;

    // The shape relative to the mask's corner; its bytes (with the fill rule and the kind of
    // every point) are the key.
    thread_local std::string key;
    key.clear();
    const char rule = path.fillRule() == Qt::WindingFill ? 'w' : 'o';
    appendBytes(key, &rule, 1);
    for (int i = 0; i < count; ++i) {
        QPointF& p = points[size_t(i)];
        if (!sameFixedPoint(p.x(), left) || !sameFixedPoint(p.y(), top)) return false;
        p = QPointF(p.x() - left, p.y() - top);
        const char kind = path.elementAt(i).type == QPainterPath::MoveToElement ? 'm' : 'l';
        appendBytes(key, &kind, 1);
        appendBytes(key, &p, sizeof p);
    }

    thread_local MaskCache cache;
    const Mask* mask = cache.find(key);
    Mask fresh;
    if (mask == nullptr) {
        QPainterPath shape = path;
        for (int i = 0; i < count; ++i)
            shape.setElementPositionAt(i, points[size_t(i)].x(), points[size_t(i)].y());
        fresh = rasterise(shape, box.width(), box.height());
        mask = MaskCache::worthKeeping(key, fresh) ? &cache.add(key, std::move(fresh)) : &fresh;
    }
    stamp(s, placement, *mask, left, top, color);
    return true;
}

} // namespace platform::gdi
