#include "platform/gdi/fill_mask.h"

#include "platform/gdi/painter.h"

#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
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
// What one thread's masks and their keys may take; the oldest go first.
constexpr size_t cacheByteLimit = size_t(8) << 20;

// The rows of a mask as spans of covered columns: runs[rowStart[y]] .. runs[rowStart[y + 1]]
// holds [from, to) pairs.
struct Mask {
    std::vector<int32_t> rowStart;
    std::vector<int32_t> runs;
    // Where a mask kept by its figure's name goes (for a fill kept with its outline, where its
    // corner lies from the fill's), and the pixels that figure can reach.
    int left = 0, top = 0;
    QRect reach;
    // The runs of an outline kept with the fill, set after it.
    std::unique_ptr<Mask> outline;

    size_t words() const {
        return rowStart.size() + runs.size() + (outline ? outline->words() : 0);
    }
};

// A mask as it is stamped, wherever its rows and runs are kept.
struct MaskView {
    const int32_t* rowStart = nullptr;
    const int32_t* runs = nullptr;
    int rows = 0;
    int left = 0, top = 0;
    QRect reach;

    MaskView() = default;
    // The view of `mask` with its rows and runs at `rowStart` and `runs`.
    MaskView(const Mask& mask, const int32_t* rowStart, const int32_t* runs)
        : rowStart(rowStart), runs(runs), rows(int(mask.rowStart.size()) - 1), left(mask.left),
          top(mask.top), reach(mask.reach) {}
    explicit MaskView(const Mask& mask) : MaskView(mask, mask.rowStart.data(), mask.runs.data()) {}
};

// A fill's mask and the outline kept with it, if any.
struct MaskViews {
    MaskView fill;
    MaskView outline;

    MaskViews() = default;
    explicit MaskViews(const Mask& mask) : fill(mask) {
        if (mask.outline) outline = MaskView(*mask.outline);
    }
};

// A hash of a key's bytes, eight at a time: the table compares the whole key on every hit, so it
// need only spread keys, not resist chosen ones.
struct KeyHash {
    size_t operator()(std::string_view key) const {
        uint64_t h = 0x9E3779B97F4A7C15u ^ key.size();
        const char* p = key.data();
        size_t left = key.size();
        const auto mix = [&h](uint64_t word) {
            h = (h ^ word) * 0xFF51AFD7ED558CCDu;
            h ^= h >> 32;
        };
        for (; left >= 8; left -= 8, p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            mix(word);
        }
        if (left > 0) {
            uint64_t word = 0;
            std::memcpy(&word, p, left);
            mix(word);
        }
        return size_t(h ^ (h >> 29));
    }
};

class MaskCache {
public:
    MaskCache() = default;
    MaskCache(const MaskCache&) = delete;
    MaskCache& operator=(const MaskCache&) = delete;
    ~MaskCache() {
        for (Entry* entry : order_)
            Entry::free(entry);
    }

    const MaskViews* find(std::string_view key) const {
        if (slots_.empty()) return nullptr;
        const uint64_t hash = KeyHash()(key);
        for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.entry == nullptr) return nullptr;
            if (slot.hash == hash && slot.entry->key() == key) return &slot.entry->views;
        }
    }

    // The views of `fresh`, kept under `key` where it is worth keeping; otherwise `local` is set
    // to views of `fresh` itself, which must then outlive their use. `key` must not be kept yet.
    const MaskViews& keep(std::string_view key, const Mask& fresh, MaskViews& local) {
        // A key and its entry cost about this much besides their contents.
        const size_t cost = key.size() + fresh.words() * sizeof(int32_t) + 128;
        if (cost - 128 > cacheByteLimit / 16) {
            local = MaskViews(fresh);
            return local;
        }
        while (bytes_ + cost > cacheByteLimit && !order_.empty()) {
            Entry* oldest = order_.front();
            order_.pop_front();
            bytes_ -= oldest->bytes;
            erase(oldest);
            Entry::free(oldest);
        }
        if (2 * (order_.size() + 1) > slots_.size()) grow();
        Entry* entry = Entry::make(key, fresh, cost);
        const uint64_t hash = KeyHash()(key);
        size_t i = hash & (slots_.size() - 1);
        while (slots_[i].entry != nullptr)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = {hash, entry};
        order_.push_back(entry);
        bytes_ += cost;
        return entry->views;
    }

private:
    // A key and its masks' rows and runs in one block with the views of them, so that a hit reads
    // one stretch of memory after the table's slot.
    struct Entry {
        size_t keySize;
        size_t bytes;
        MaskViews views;

        static Entry* make(std::string_view key, const Mask& mask, size_t cost) {
            const size_t keyWords = (key.size() + 3) / 4;
            void* block = ::operator new(sizeof(Entry) + (keyWords + mask.words()) * 4);
            Entry* entry = new (block) Entry{key.size(), cost, {}};
            int32_t* out = entry->words();
            std::memcpy(out, key.data(), key.size());
            out += keyWords;
            const auto copy = [&out](const Mask& m) {
                const int32_t* rowStart = out;
                out = std::copy(m.rowStart.begin(), m.rowStart.end(), out);
                const int32_t* runs = out;
                out = std::copy(m.runs.begin(), m.runs.end(), out);
                return MaskView(m, rowStart, runs);
            };
            entry->views.fill = copy(mask);
            if (mask.outline) entry->views.outline = copy(*mask.outline);
            return entry;
        }
        static void free(Entry* entry) {
            entry->~Entry();
            ::operator delete(entry);
        }
        int32_t* words() { return reinterpret_cast<int32_t*>(this + 1); }
        std::string_view key() const { return {reinterpret_cast<const char*>(this + 1), keySize}; }
    };
    static_assert(std::is_trivially_destructible_v<Entry> && alignof(Entry) >= alignof(int32_t));

    // An open-addressed table: a slot holds its entry's hash, so that a probe past another key
    // mostly reads no entry.
    struct Slot {
        uint64_t hash = 0;
        Entry* entry = nullptr;
    };

    void grow() {
        std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.entry == nullptr) continue;
            size_t i = slot.hash & (slots_.size() - 1);
            while (slots_[i].entry != nullptr)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = slot;
        }
    }

    // Takes `entry` out of the table, moving back the slots after it that would otherwise be
    // cut off from where their probes start.
    void erase(const Entry* entry) {
        const size_t mask = slots_.size() - 1;
        size_t hole = KeyHash()(entry->key()) & mask;
        while (slots_[hole].entry != entry)
            hole = (hole + 1) & mask;
        for (size_t next = (hole + 1) & mask; slots_[next].entry != nullptr;
             next = (next + 1) & mask) {
            const size_t home = slots_[next].hash & mask;
            // A slot stays where it is when its probe starts after the hole, up to itself.
            const bool stays =
                hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (stays) continue;
            slots_[hole] = slots_[next];
            hole = next;
        }
        slots_[hole] = {};
    }

    std::vector<Slot> slots_;
    // The entries, oldest first, which go first when the cache is full.
    std::deque<Entry*> order_;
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
    // The painter's own mapping, made as the bitmap's route makes it.
    QTransform transform() const {
        if (flip) return QTransform(1, 0, 0, -1, 0, dy);
        return QTransform::fromTranslate(dx, dy);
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

// What fills keep from call to call in each thread: the masks, and room for a figure's points
// and key.
struct ThreadState {
    std::vector<QPointF> points;
    // Pixels of an outline, each as its row above its column.
    std::vector<uint64_t> pixels;
    std::string key;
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

// The painter's pixels of `shape`, mapped by `transform`, within `box` (device pixels, holding
// every pixel the figure can reach) as spans, drawn without antialiasing on a reused 32-bit
// scratch that holds only the box's rows (the painter hands an 8-bit or one-bit image's spans
// to its thread pool once a figure has many rows, which costs more than the fill). The image the
// painter sees starts at device pixel (0, 0), so the figure is drawn where it lies; rows above the
// box and columns left of it are never touched, and the address of the image's first row is only
// handed to the painter.
Mask rasterise(const QPainterPath& shape, const QTransform& transform, const QRect& box,
               int stride) {
    const size_t words = size_t(stride) / 4;
    std::vector<uint32_t>& scratch = scratchWords(words * box.height());
    for (int y = 0; y < box.height(); ++y)
        std::memset(scratch.data() + words * y + box.left(), 0, size_t(box.width()) * 4);
    {
        const auto first =
            reinterpret_cast<uintptr_t>(scratch.data()) - uintptr_t(stride) * box.top();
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
        appendRuns(scratch.data() + words * y, box.left(), box.right() + 1, mask.runs);
    }
    mask.rowStart.push_back(int32_t(mask.runs.size()));
    return mask;
}

// Sixteen 24-bit pixels of one raw value: three 16-byte words, so that a run is written in
// whole words, its last word overlapping the one before where the run ends between them.
struct Pixels24 {
    uint8_t bytes[48];

    explicit Pixels24(uint32_t value) {
        for (int i = 0; i < 16; ++i) {
            bytes[3 * i] = uint8_t(value);
            bytes[3 * i + 1] = uint8_t(value >> 8);
            bytes[3 * i + 2] = uint8_t(value >> 16);
        }
    }

    // Writes `count` pixels from `out` on. Every block starts on a pixel, so blocks that
    // overlap write the same bytes twice.
    void write(uint8_t* out, int count) const {
        uint8_t* const end = out + 3 * size_t(count);
        if (count >= 16) {
            for (; end - out > 48; out += 48)
                std::memcpy(out, bytes, 48);
            std::memcpy(end - 48, bytes, 48);
        } else if (count >= 4) {
            for (; end - out > 12; out += 12)
                std::memcpy(out, bytes, 12);
            std::memcpy(end - 12, bytes, 12);
        } else {
            // Fixed sizes, so that the tail is a few stores rather than a call.
            switch (count) {
            case 3:
                std::memcpy(out + 6, bytes, 3);
                [[fallthrough]];
            case 2:
                std::memcpy(out + 3, bytes, 3);
                [[fallthrough]];
            case 1:
                std::memcpy(out, bytes, 3);
                break;
            default:
                break;
            }
        }
    }
};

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
// as the painter's route leaves them: 24-bit pixels take the colour; a top-down 32-bit pixel
// whose colour changes takes it with a fourth byte of 0, one that keeps its colour keeps all four
// bytes; other formats set, through the surface, only the pixels whose colour changes.
void stamp(Surface& s, const Placement& p, const MaskView& mask, int left, int top,
           win::COLORREF color) {
    const int height = mask.rows;
    const uint32_t value = s.valueOf(color);
    if (p.kind == Placement::Rows24) {
        stamp24(s, mask, left, top, value, p.clip);
        return;
    }
    const win::COLORREF rgb = color & 0x00FFFFFFu;
    for (int y = 0; y < height; ++y) {
        const int32_t* run = mask.runs + mask.rowStart[y];
        const int32_t* end = mask.runs + mask.rowStart[y + 1];
        for (; run != end; run += 2) {
            const int from = left + run[0], to = left + run[1];
            if (p.kind == Placement::Rows32) {
                auto* out = reinterpret_cast<uint32_t*>(s.bits + size_t(top + y) * s.stride);
                // Written whole, so that the loop runs on vectors.
                for (int x = from; x < to; ++x)
                    out[x] = (out[x] & 0x00FFFFFFu) != value ? value : out[x];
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
bool spotOf(const Placement& placement, const Bounds& bounds, bool curved, Spot& spot) {
    const auto [minX, minY, maxX, maxY] = bounds;
    // Negative coordinates would grow when moved to the mask's corner, which need not be exact.
    if (minX < 0 || minY < 0 || maxX >= coordinateLimit || maxY >= coordinateLimit) return false;
    // A pixel is filled when its centre lies inside. The painter scan converts each row from the
    // edges alone and only then limits rows and spans to its clip, so a clip holding every pixel
    // the figure can reach changes nothing (a figure may run up to the bitmap's edges). The mask
    // keeps a pixel's margin round the figure where the bitmap has room for one.
    const QRect reach(QPoint(int(std::floor(minX)), int(std::floor(minY))),
                      QPoint(int(std::ceil(maxX)) - 1, int(std::ceil(maxY)) - 1));
    if (!placement.clip.contains(reach)) return false;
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
    return rasterise(shape, QTransform(), QRect(QPoint(0, 0), spot.box.size()), spot.stride);
}

// The points of `path` as the painter maps them, whether any is a curve's, and their bounds; false
// for a figure of no points, too many, or one that is not finite.
bool mapPoints(const Placement& placement, const QPainterPath& path, std::vector<QPointF>& points,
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
        const QPointF p = placement.map(e.x, e.y);
        points[size_t(i)] = p;
        bounds.add(p);
    }
    return true;
}

// The painter's mapping as key bytes: whether it turns rows over, and its move.
void writeMapping(const Placement& placement, char* out) {
    const double mapping[] = {placement.flip ? 1.0 : 0.0, placement.dx, placement.dy};
    std::memcpy(out, mapping, sizeof mapping);
}
constexpr size_t mappingBytes = 3 * sizeof(double);

// The masks kept under the thread's key, or else those `make` makes into the mask it is handed
// (false when it cannot), kept there where they are worth keeping. A mask not kept lives as long
// as this does.
class MasksOfKey {
public:
    template <class Make> explicit MasksOfKey(const Make& make) {
        ThreadState& state = threadState();
        views_ = state.cache.find(state.key);
        if (views_ != nullptr || !make(fresh_)) return;
        made_ = true;
        views_ = &state.cache.keep(state.key, fresh_, local_);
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

// Stamps the mask kept under the thread's key, made by `make` when there is none yet.
template <class Make>
void stampCached(Surface& s, const Placement& placement, const Spot& spot, win::COLORREF color,
                 const Make& make) {
    const MasksOfKey masks([&](Mask& mask) {
        mask = make();
        return true;
    });
    stamp(s, placement, masks.get()->fill, spot.left, spot.top, color);
}

// Writes a key of polygons: two letters of its own, then each figure's count and its points from
// their corner, each (x0 + x, y0 + y), or (x0 + x, y0 - y) where rows are turned over, below
// 65536. The sums are taken in 32 bits, whose low 16 are those of the exact sums, so that a
// figure's points are written as a plain loop the compiler runs on vectors.
void writePolygonsKey(std::string& key, char kind, char rule, const WholePolygons& polygons,
                      int64_t x0, int64_t y0, bool flip) {
    key.resize(2 + sizeof(int32_t) * size_t(polygons.count) +
               2 * sizeof(uint16_t) * size_t(polygons.total));
    char* out = key.data();
    *out++ = kind;
    *out++ = rule;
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

// The placement of polygons' fill within the one clip rectangle, the spot of their mask, and
// their key (beginning with `kind`) in the thread's key; false for polygons the masks cannot
// vouch for.
bool placePolygons(const Surface& s, const QRect& clip, const WholePolygons& polygons, char kind,
                   Placement& placement, Spot& spot) {
    // Every figure's path holds at most its points and one more to close it.
    if (polygons.count <= 0 || polygons.total + polygons.count > elementLimit) return false;
    placement = placementOf(s, clip);
    // Whole numbers moved by whole numbers: every value below is exact, as the painter's are.
    const auto mapped = [&](const win::POINT& p) {
        return placement.map(p.x + polygons.dx, p.y + polygons.dy);
    };
    // Both moves keep each axis in or against its order, so the corners map to the bounds.
    Bounds bounds;
    bounds.add(mapped({polygons.bounds.left, polygons.bounds.top}));
    bounds.add(mapped({polygons.bounds.right, polygons.bounds.bottom}));
    if (!spotOf(placement, bounds, false, spot)) return false;

    // The key: the fill rule, each figure's count and its points from the mask's corner, which
    // lie below the coordinate limit and so fit 16 bits. It begins with its own letter: the
    // path a figure makes need not hold every point it was given.
    // Every point is the mapped origin moved by the point, its rows turned over where the
    // placement turns them: whole numbers, the same as mapping each point.
    static_assert(coordinateLimit <= 65536);
    const QPointF origin = mapped({0, 0});
    const int64_t x0 = int64_t(origin.x()) - spot.left, y0 = int64_t(origin.y()) - spot.top;
    writePolygonsKey(threadState().key, kind, polygons.winding ? 'w' : 'o', polygons, x0, y0,
                     placement.flip);
    return true;
}

// The fill mask of polygons placed at `spot`, from their path on the device.
Mask polygonsMask(const Placement& placement, const Spot& spot, const QPainterPath& path) {
    std::vector<QPointF>& points = threadState().points;
    points.resize(size_t(path.elementCount()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        points[size_t(i)] = placement.map(e.x, e.y) - QPointF(spot.left, spot.top);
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
    const Pixels24 pixels(value);
    for (int y = std::max(0, clip.top() - top); y < std::min(height, clip.bottom() + 1 - top);
         ++y) {
        const int32_t* run = mask.runs + mask.rowStart[y];
        const int32_t* end = mask.runs + mask.rowStart[y + 1];
        uint8_t* row = s.row(top + y);
        for (; run != end; run += 2) {
            const int from = std::max(left + run[0], clip.left());
            const int to = std::min(left + run[1], clip.right() + 1);
            if (from >= to) continue;
            switch (s.bitsPerPixel) {
            case 24:
                pixels.write(row + 3 * size_t(from), to - from);
                break;
            case 32:
                for (int x = from; x < to; ++x)
                    std::memcpy(row + 4 * size_t(x), &value, 4);
                break;
            default:
                for (int x = from; x < to; ++x)
                    s.setIndex(x, top + y, value);
                break;
            }
        }
    }
}

// Stamps the runs kept under the thread's key at (left, top), made by `make` when there are none
// yet; false when `make` fails.
template <class Make>
bool setCached(Surface& s, int left, int top, uint32_t value, const QRect& clip, const Make& make) {
    const MasksOfKey masks(make);
    if (masks.get() == nullptr) return false;
    setRuns(s, masks.get()->fill, left, top, value, clip);
    return true;
}

// Writes the thread's key of a figure kept by its name: its own letter, the painter's mapping
// (the figure is drawn where it lies), the name, which gives the path and so everything the mask
// depends on, and the name of an outline kept with it.
void writeNamedKey(const Placement& placement, char kind, std::string_view name,
                   std::string_view outlineName) {
    std::string& key = threadState().key;
    const uint32_t nameSize = uint32_t(name.size());
    key.resize(1 + mappingBytes + sizeof nameSize + name.size() + outlineName.size());
    char* out = key.data();
    *out++ = kind;
    writeMapping(placement, out);
    out += mappingBytes;
    std::memcpy(out, &nameSize, sizeof nameSize);
    out += sizeof nameSize;
    std::memcpy(out, name.data(), name.size());
    if (!outlineName.empty())
        std::memcpy(out + name.size(), outlineName.data(), outlineName.size());
}

// The mask of a figure drawn where it lies, as the painter draws it, whether curved or not, with
// its corner and reach; false for a figure the masks cannot vouch for.
bool namedMask(const Placement& placement, const std::function<QPainterPath()>& devicePath,
               Mask& mask) {
    const QPainterPath path = devicePath();
    bool curved = false;
    Bounds bounds;
    Spot spot;
    if (!mapPoints(placement, path, threadState().points, curved, bounds) ||
        !spotOf(placement, bounds, true, spot))
        return false;
    std::unique_ptr<Mask> outline = std::move(mask.outline);
    mask = rasterise(path, placement.transform(), spot.box, spot.stride);
    mask.outline = std::move(outline);
    mask.left = spot.left;
    mask.top = spot.top;
    mask.reach = spot.reach;
    return true;
}

} // namespace

bool fillByMask(Surface& s, const QRegion& region, const QPainterPath& path, win::COLORREF color) {
    if (region.rectCount() != 1 || s.bits == nullptr) return false;
    const Placement placement = placementOf(s, region.boundingRect());
    const int count = path.elementCount();

    ThreadState& state = threadState();
    std::vector<QPointF>& points = state.points;
    bool curved = false;
    Bounds bounds;
    if (!mapPoints(placement, path, points, curved, bounds)) return false;
    Spot spot;
    if (!spotOf(placement, bounds, curved, spot)) return false;

    // The key: the fill rule and every point with its kind. Straight edges are taken relative to
    // the mask's corner, so that the shape is found wherever it lies; curves are flattened by the
    // painter in floating point where they lie, and a moved copy need not flatten alike, so a
    // curved figure is kept with its own points and the painter's mapping.
    std::string& key = state.key;
    const size_t pointBytes = 1 + sizeof(QPointF);
    key.resize(1 + (curved ? mappingBytes : 0) + pointBytes * size_t(count));
    char* out = key.data();
    const auto write = [&out](const void* data, size_t size) {
        std::memcpy(out, data, size);
        out += size;
    };
    write(path.fillRule() == Qt::WindingFill ? "w" : "o", 1);
    if (curved) {
        writeMapping(placement, out);
        out += mappingBytes;
    }
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        QPointF p(e.x, e.y);
        if (!curved) {
            p = points[size_t(i)];
            if (!sameFixedPoint(p.x(), spot.left) || !sameFixedPoint(p.y(), spot.top)) return false;
            p = QPointF(p.x() - spot.left, p.y() - spot.top);
            points[size_t(i)] = p;
        }
        const char kind = char('0' + e.type);
        write(&kind, 1);
        write(&p, sizeof p);
    }

    stampCached(s, placement, spot, color, [&] {
        return curved ? rasterise(path, placement.transform(), spot.box, spot.stride)
                      : straightMask(path, points, spot);
    });
    return true;
}

bool fillPolygonsByMask(Surface& s, const QRect& clip, const WholePolygons& polygons,
                        win::COLORREF color, const std::function<QPainterPath()>& devicePath) {
    Placement placement;
    Spot spot;
    if (s.bits == nullptr || !placePolygons(s, clip, polygons, 'p', placement, spot)) return false;
    stampCached(s, placement, spot, color,
                [&] { return polygonsMask(placement, spot, devicePath()); });
    return true;
}

bool fillAndOutlineByMask(Surface& s, const QRect& clip, const WholePolygons& polygons,
                          win::COLORREF color, const std::function<QPainterPath()>& devicePath,
                          const PixelSet& outline) {
    QRect box;
    Placement placement;
    Spot spot;
    if (s.bits == nullptr || s.bitsPerPixel != 24 || !outlineBox(polygons, box) ||
        !placePolygons(s, clip, polygons, 'u', placement, spot))
        return false;
    // Rows turned over mirror the fill's key but not the outline's steps.
    threadState().key.push_back(placement.flip ? 'f' : 's');
    // The outline in the rows of memory, which may reach a row or column past the fill's mask,
    // and past the bitmap, where only the clip's part of it is written.
    const int memoryTop = placement.flip ? s.height - 1 - box.bottom() : box.top();
    const QRect frame = spot.box | QRect(box.left(), memoryTop, box.width(), box.height());
    const MasksOfKey masks([&](Mask& mask) {
        // The fill's mask and the outline, both from the frame's corner; the mask keeps where
        // that lies from the fill's.
        const Mask fill = polygonsMask(placement, spot, devicePath());
        if (!framePixels(outline, frame, placement.flip ? s.height : 0)) return false;
        mask = mergedRuns(frame.height(), &fill, spot.left - frame.left(), spot.top - frame.top());
        mask.left = frame.left() - spot.left;
        mask.top = frame.top() - spot.top;
        return true;
    });
    const MaskViews* kept = masks.get();
    if (kept == nullptr) return false;
    stamp(s, placement, kept->fill, spot.left + kept->fill.left, spot.top + kept->fill.top, color);
    return true;
}

bool fillNamedByMask(Surface& s, const QRect& clip, std::string_view name, win::COLORREF color,
                     const std::function<QPainterPath()>& devicePath) {
    if (s.bits == nullptr) return false;
    const Placement placement = placementOf(s, clip);
    writeNamedKey(placement, 'n', name, {});
    const MasksOfKey masks([&](Mask& mask) { return namedMask(placement, devicePath, mask); });
    // The clip may have changed since a mask was kept; the figure's reach has not.
    const MaskViews* kept = masks.get();
    if (kept == nullptr || (!masks.made() && !placement.clip.contains(kept->fill.reach)))
        return false;
    stamp(s, placement, kept->fill, kept->fill.left, kept->fill.top, color);
    return true;
}

bool fillAndOutlineNamed(Surface& s, const QRect& fillClip, std::string_view name,
                         win::COLORREF color, const std::function<QPainterPath()>& devicePath,
                         const QRect& clip, std::string_view outlineName, const QRect& box,
                         uint32_t value, const PixelSet& pixels) {
    if (s.bits == nullptr || box.isEmpty() || !clip.contains(box)) return false;
    const Placement placement = placementOf(s, fillClip);
    writeNamedKey(placement, 'c', name, outlineName);
    const MasksOfKey masks([&](Mask& mask) {
        mask.outline = std::make_unique<Mask>();
        return namedMask(placement, devicePath, mask) && collectRuns(box, pixels, *mask.outline);
    });
    // The clip may have changed since a mask was kept; the figure's reach has not.
    const MaskViews* kept = masks.get();
    if (kept == nullptr || (!masks.made() && !placement.clip.contains(kept->fill.reach)))
        return false;
    stamp(s, placement, kept->fill, kept->fill.left, kept->fill.top, color);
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
    ThreadState& state = threadState();
    writePolygonsKey(state.key, 'l', '-', polygons, -int64_t(b.left), -int64_t(b.top), false);
    return setCached(s, box.left(), box.top(), value, clip,
                     [&](Mask& mask) { return collectRuns(box, pixels, mask); });
}

bool setNamedByRuns(Surface& s, const QRect& clip, std::string_view name, const QRect& box,
                    uint32_t value, const PixelSet& pixels) {
    if (s.bits == nullptr || box.isEmpty() || !clip.contains(box)) return false;
    ThreadState& state = threadState();
    std::string& key = state.key;
    key.resize(1 + name.size());
    key[0] = 's';
    std::memcpy(key.data() + 1, name.data(), name.size());
    return setCached(s, box.left(), box.top(), value, clip,
                     [&](Mask& mask) { return collectRuns(box, pixels, mask); });
}

} // namespace platform::gdi
