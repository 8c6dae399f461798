// QPainter access to a device context's device, in device pixels and clipped to the DC.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/fill_mask.h"

#include <QPainter>
#include <QRectF>

#include <functional>
#include <string_view>

namespace platform::gdi {

// Runs `draw` with a painter in device pixels, without antialiasing, clipped to the DC's clip
// and surface, limited to `area` (device pixels). On a bitmap the painter works on a scratch
// copy of that area whose changed pixels are written back into the bitmap's own memory, so
// every format (1 to 32 bits, either row order) is drawn alike. False when the DC has nothing
// to draw on (the screen, or a printer without an open page).
bool paintDevice(Dc& dc, const QRectF& area, const std::function<void(QPainter&)>& draw);

// paintDevice filling `path` (device pixels) with one colour. On a bitmap the fill goes through a
// cached coverage mask wherever that gives the same bytes (see fill_mask.h); otherwise only the
// pixels the path's edges can reach are examined and cleaned up, not its whole bounding box.
bool fillDevice(Dc& dc, const QPainterPath& path, win::COLORREF color);

// fillDevice for polygons of whole-number points on the device, which on a bitmap go to a kept
// mask without their path; `devicePath` gives the path where one is needed after all.
bool fillDevicePolygons(Dc& dc, const WholePolygons& polygons, win::COLORREF color,
                        const std::function<QPainterPath()>& devicePath);

// fillDevice for a path that `name` gives exactly (see fillNamedByMask), whose control points'
// bounding rectangle is `area`: on a bitmap a figure drawn again where it was needs no path.
bool fillDeviceNamed(Dc& dc, const QRectF& area, const FigureName& name, win::COLORREF color,
                     const std::function<QPainterPath()>& devicePath);

// fillDeviceNamed and then, on a bitmap whose drawable area is one rectangle, setNamedByRuns
// (see fill_mask.h) from one kept entry. False, with nothing drawn, where that cannot serve.
bool fillAndOutlineDeviceNamed(Dc& dc, const QRectF& area, const FigureName& name,
                               win::COLORREF color, const std::function<QPainterPath()>& devicePath,
                               const FigureName& outlineName, const QRect& box, uint32_t value,
                               const PixelSet& pixels);

// Whether drawing inside `area` (device pixels) can change anything the DC shows: on a bitmap
// its drawable part, on a page the paper, within the clip. True for an area that is not finite,
// which the drawing itself then judges.
bool deviceShows(const Dc& dc, const QRectF& area);

// Qt may spread a fill over its global thread pool. Without an application object nothing else
// uses that pool, so every drawing call ends its threads before it returns: no thread outlives
// a call, and a process that forks afterwards (as test runners do) stays safe.
void endPoolThreads();

inline QColor toQColor(win::COLORREF c) {
    return QColor(win::GetRValue(c), win::GetGValue(c), win::GetBValue(c));
}

} // namespace platform::gdi
