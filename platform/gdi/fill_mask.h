// Solid fills on bitmaps through coverage masks: the painter rasterises a figure once into a small
// mask of its own, whose spans are then written into the bitmap's rows. A straight-edged shape
// drawn again at another whole-pixel position (the same letter on another line, the next
// keystroke, another printed tile), or a curved figure drawn again where it was, only writes the
// spans. One-pixel outlines are kept the same way, as the runs of the pixels their lines set.
#pragma once

#include "platform/gdi/mask_cache.h"
#include "platform/gdi/surface.h"
#include "platform/gdi_types.h"

#include <QPainterPath>
#include <QRegion>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <type_traits>

namespace platform::gdi {

// Fills `path` (device pixels) with `color` on the bitmap within `region` (device pixels, on
// the surface), with exactly the pixels and bytes that filling it through a painter on the
// bitmap gives. False, with nothing drawn, for a figure whose pixels it cannot vouch for: a clip
// that is not one rectangle holding every pixel the figure can reach, negative coordinates or
// ones past the range where the painter's fixed point is exact, or a figure too large (in pixels
// or points) for a mask.
bool fillByMask(Surface& s, const QRegion& region, const QPainterPath& path, win::COLORREF color);

// A figure's pixels: calls mark(x, y) for each, in the surface's image pixels (rows counted from
// the top), a pixel as often as it likes.
using PixelSet = std::function<void(const std::function<void(int x, int y)>& mark)>;

// Closed polygons of whole-number points, moved onto the device by whole numbers (dx, dy): `count`
// figures of counts[k] points each, `total` points in all, within `bounds` (the least and
// greatest coordinates, before the move).
struct WholePolygons {
    const win::POINT* points;
    const win::INT* counts;
    int count;
    int64_t total;
    win::RECT bounds;
    double dx, dy;
    bool winding;
};

// fillByMask for polygons as given, keyed by their points, so that a figure drawn again needs no
// path: `devicePath` (their path on the device) is only asked for to make a mask not yet kept.
// `clip` is the region as its one rectangle.
bool fillPolygonsByMask(Surface& s, const QRect& clip, const WholePolygons& polygons,
                        win::COLORREF color, const std::function<QPainterPath()>& devicePath);

// What a figure's name describes, as its first byte, so that names of different figures never
// meet whatever numbers follow.
enum class FigureKind : uint8_t {
    // An ellipse filled within its rectangle: left, top, width and height as doubles.
    Ellipse,
    // The one-pixel outline of an ellipse or rounded box: its box and corner sizes as ints.
    RoundOutline,
};

// The name a figure is kept by: its kind and the numbers that give its path or pixels exactly.
class FigureName {
public:
    template <class T, size_t N>
    FigureName(FigureKind kind, const T (&values)[N]) : size_(1 + sizeof values) {
        static_assert(std::is_trivially_copyable_v<T> && 1 + sizeof values <= sizeof bytes_);
        bytes_[0] = char(kind);
        std::memcpy(bytes_ + 1, values, sizeof values);
    }
    std::string_view view() const { return {bytes_, size_}; }

private:
    char bytes_[1 + 4 * sizeof(double)];
    size_t size_;
};

// fillByMask for a figure that `name` gives exactly: the same name always gives the same path
// from `devicePath`, which is only asked for to make a mask not yet kept. A figure drawn again
// where it was then needs no path. `clip` is the region as its one rectangle.
bool fillNamedByMask(Surface& s, const QRect& clip, const FigureName& name, win::COLORREF color,
                     const std::function<QPainterPath()>& devicePath);

// Sets the pixels of closed polygons' one-pixel outline within the one drawable rectangle `clip`
// (image pixels) to the raw `value`. `pixels` gives the whole outline where the polygons lie and
// is only asked for an outline not yet kept: every pixel it gives must lie within the polygons'
// bounds and must move with them by whole pixels, as the steps of lines between whole-number
// points do. False, with nothing drawn, for an outline it cannot vouch for.
bool setOutlineByRuns(Surface& s, const QRect& clip, const WholePolygons& polygons, uint32_t value,
                      const PixelSet& pixels);

// fillPolygonsByMask and then setOutlineByRuns (`outline` as `pixels` there) with the same colour
// on a 24-bit surface, whose fill writes the colour whatever a pixel held: both as one kept mask,
// so that the outline's pixels join the fill's runs. `clip` is the one drawable rectangle. False,
// with nothing drawn, where either route would refuse the polygons.
bool fillAndOutlineByMask(Surface& s, const QRect& clip, const WholePolygons& polygons,
                          win::COLORREF color, const std::function<QPainterPath()>& devicePath,
                          const PixelSet& outline);

// fillNamedByMask and then setNamedByRuns (`outlineName` as `name` there) from one kept entry:
// `fillClip` is the region the fill may touch as its one rectangle, `clip` the one drawable
// rectangle. False, with nothing drawn, where either would refuse the figure.
bool fillAndOutlineNamed(Surface& s, const QRect& fillClip, const FigureName& name,
                         win::COLORREF color, const std::function<QPainterPath()>& devicePath,
                         const QRect& clip, const FigureName& outlineName, const QRect& box,
                         uint32_t value, const PixelSet& pixels);

// Sets to the raw `value` the pixels within `box` (image pixels) that `name` gives exactly where
// they lie, when the one drawable rectangle `clip` holds `box`: `pixels` is only asked for a
// figure not yet kept, and must give only pixels within `box`. False, with nothing drawn,
// otherwise.
bool setNamedByRuns(Surface& s, const QRect& clip, const FigureName& name, const QRect& box,
                    uint32_t value, const PixelSet& pixels);

// The painter's pixels of `shape`, mapped by `transform`, within `box` (device pixels, holding
// every pixel the figure can reach) as a mask from the box's corner, drawn without antialiasing
// on `rows`: the box's rows of `stride` bytes (at least (box.right() + 1) * 4), 32 bits a pixel,
// from device pixel 0 of each (the painter hands an 8-bit or one-bit image's spans to its thread
// pool once a figure has many rows, which costs more than the fill). Only the box's columns of
// them are cleared and drawn on; rows above the box and columns left of it are never touched.
Mask rasterise(const QPainterPath& shape, const QTransform& transform, const QRect& box, int stride,
               uint32_t* rows);

} // namespace platform::gdi
