// Device contexts: the device behind them (the screen, a bitmap, a printer page) and the whole
// drawing state that SaveDC and RestoreDC move.
#pragma once

#include "platform/gdi/handles.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"
#include "platform/gdi_types.h"

#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <memory>
#include <vector>

class QPainter;

namespace platform::gdi {

enum class Device { Screen, Memory, Page };

// A printer page: its metrics in device pixels and, while a page is open, the painter on it.
struct PageDevice {
    int dpiX = 600;
    int dpiY = 600;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    int width = 0; // printable area
    int height = 0;
    QPainter* painter = nullptr;
    // The clip that drawing last left on `painter`: primitives that share it set nothing again,
    // so a printed page does not repeat its state for every primitive.
    const QPainter* clipPainter = nullptr;
    QRegion clip;
};

template <class T> struct Selected {
    Id id = 0;
    std::shared_ptr<T> object;
};

struct DcState {
    Selected<Pen> pen;
    Selected<Brush> brush;
    Selected<FontObject> font;
    Selected<Surface> bitmap;
    Selected<Palette> palette;
    win::COLORREF textColor = 0;
    win::COLORREF bkColor = 0xFFFFFF;
    int bkMode = win::OPAQUE;
    int polyFillMode = win::ALTERNATE;
    int stretchMode = win::BLACKONWHITE;
    int graphicsMode = win::GM_COMPATIBLE;
    int mapMode = win::MM_TEXT;
    win::UINT textAlign = 0;
    win::XFORM world = {1, 0, 0, 1, 0, 0};
    win::POINT windowOrg = {0, 0};
    win::SIZE windowExt = {1, 1};
    win::POINT viewportOrg = {0, 0};
    win::SIZE viewportExt = {1, 1};
    bool clipped = false;
    QRegion clip; // device coordinates
    win::POINT position = {0, 0};
    // The path (device coordinates): being recorded, finished, and whether a figure is open.
    QPainterPath path;
    bool pathOpen = false;
    bool pathReady = false;
    bool figureOpen = false;
};

struct Dc : Object {
    Device device = Device::Memory;
    DcState state;
    std::vector<DcState> saved;
    std::shared_ptr<PageDevice> page;

    Surface* surface() const {
        return device == Device::Memory ? state.bitmap.object.get() : nullptr;
    }
    // Logical to device coordinates: the world transform (advanced mode), then the mapping.
    QTransform toDevice() const;
    // The area drawing may touch, in device coordinates: the surface or page, and the clip.
    QRegion drawable() const;
    // The drawable area when it is one rectangle, without a region made: false otherwise.
    bool drawableRect(QRect& out) const;
    QRect bounds() const;
};

std::shared_ptr<Dc> findDc(win::HDC dc);
// A new page device context over `page`; the caller owns the handle (DeleteDC).
win::HDC createPageDc(std::shared_ptr<PageDevice> page);

} // namespace platform::gdi
