// How a painter draws on a bitmap: where its device pixels lie in the bitmap's memory and how a
// pixel it changed is stored there. The painter's own route and the masks that stand in for it
// (fill_mask.h) both take it from here, so that they cannot part.
#pragma once

#include "platform/gdi/surface.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTransform>

#include <cstdint>

namespace platform::gdi {

struct PaintRoute {
    enum class Kind {
        // 24-bit rows, QImage's BGR888 layout: drawn on in place, and every pixel drawn takes
        // its colour.
        InPlace24,
        // Top-down 32-bit BI_RGB rows, QImage's RGB32 layout but for the fourth byte: drawn on
        // in place, a drawn pixel stored by storedPixel32.
        InPlace32,
        // Every other format: drawn on a 32-bit scratch image of the clip's bounding rectangle,
        // and only the pixels whose colour changed are set through the surface.
        Scratch,
    };
    Kind kind = Kind::Scratch;
    // Bottom-up rows drawn on in place: the painter turns them over by y' = height - y.
    bool flip = false;
    // The painter's move: the height for rows turned over, or the scratch image's corner moved
    // to (0, 0).
    double dx = 0, dy = 0;
    // The scratch image's corner on the surface.
    QPoint corner;
    // The clip in the painter's device pixels.
    QRect clip;

    // The image the painter draws on in place.
    static QImage::Format inPlaceFormat(Kind kind) {
        return kind == Kind::InPlace24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
    }
    // A point as the painter maps it: the same operations in the same order, so the same doubles.
    QPointF map(double x, double y) const {
        if (flip) return {x, dy - y};
        return {x + dx, y + dy};
    }
    // The painter's own mapping.
    QTransform transform() const {
        if (flip) return QTransform(1, 0, 0, -1, 0, dy);
        return QTransform::fromTranslate(dx, dy);
    }
};

// The route of drawing within `clip` (image pixels, on the surface).
inline PaintRoute paintRouteOf(const Surface& s, const QRect& clip) {
    PaintRoute route;
    if (s.bitsPerPixel == 24 ||
        (s.bitsPerPixel == 32 && s.compression == win::BI_RGB && s.topDown)) {
        route.kind =
            s.bitsPerPixel == 24 ? PaintRoute::Kind::InPlace24 : PaintRoute::Kind::InPlace32;
        route.clip = clip;
        if (!s.topDown) {
            route.flip = true;
            route.dy = s.height;
            route.clip = QRect(clip.x(), s.height - 1 - clip.bottom(), clip.width(), clip.height());
        }
        return route;
    }
    route.corner = clip.topLeft();
    route.dx = -double(clip.x());
    route.dy = -double(clip.y());
    route.clip = QRect(QPoint(0, 0), clip.size());
    return route;
}

// A top-down 32-bit pixel that held `was` and was drawn in `colour` (its fourth byte 0), as it is
// stored: the painter takes the fourth byte to be 0xFF and a bitmap may hold anything there, so a
// pixel whose colour changed takes it with a fourth byte of 0 (as every pixel written through the
// surface does) while one that keeps its colour keeps all four bytes it had.
inline uint32_t storedPixel32(uint32_t was, uint32_t colour) {
    return (was & 0x00FFFFFFu) != colour ? colour : was;
}

} // namespace platform::gdi
