#include "platform/gdi/painter.h"

#include <QCoreApplication>
#include <QImage>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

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

// Qt may spread a fill over its global thread pool. Without an application object nothing else
// uses that pool, so its threads are ended before the drawing call returns: no thread outlives
// a call, and a process that forks afterwards (as test runners do) stays safe.
void endPoolThreads() {
    if (QCoreApplication::instance() == nullptr) QThreadPool::globalInstance()->waitForDone();
}

} // namespace

bool paintDevice(Dc& dc, const QRectF& area, const std::function<void(QPainter&)>& draw) {
    if (dc.device == Device::Page) {
        if (!dc.page || dc.page->painter == nullptr) return false;
        QPainter& p = *dc.page->painter;
        p.save();
        p.resetTransform();
        p.setRenderHint(QPainter::Antialiasing, false);
        if (dc.state.clipped) p.setClipRegion(dc.state.clip);
        draw(p);
        p.restore();
        return true;
    }
    Surface* s = dc.surface();
    if (s == nullptr) return false;
    if (!std::isfinite(area.left()) || !std::isfinite(area.top()) || !std::isfinite(area.width()) ||
        !std::isfinite(area.height()))
        return true;
    // The area may lie anywhere in the plane (a reference point near the end of the int range):
    // bound it by the surface before turning it into whole pixels.
    const auto bound = [](double v, int size) { return std::clamp(v, -2.0, size + 2.0); };
    const QRectF onSurface(QPointF(bound(area.left(), s->width), bound(area.top(), s->height)),
                           QPointF(bound(area.right(), s->width), bound(area.bottom(), s->height)));
    const QRect limit = onSurface.toAlignedRect().adjusted(-1, -1, 1, 1);
    const QRegion region = dc.drawable().intersected(limit);
    if (region.isEmpty()) return true;
    if (s->bitsPerPixel == 24) {
        // 24-bit rows are QImage's BGR888 layout: draw straight into the bitmap's memory, turned
        // upside down for bottom-up rows.
        QImage img(s->bits, s->width, s->height, s->stride, QImage::Format_BGR888);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (!s->topDown) p.setTransform(QTransform(1, 0, 0, -1, 0, s->height));
        p.setClipRegion(region);
        draw(p);
        p.end();
        endPoolThreads();
        return true;
    }
    const QRect r = region.boundingRect();
    QImage img(r.size(), QImage::Format_RGB32);
    if (img.isNull()) return false;
    loadScratch(*s, r, img);
    const QImage before = img.copy();
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-r.x(), -r.y());
        p.setClipRegion(region);
        draw(p);
    }
    endPoolThreads();
    storeScratch(*s, r, img, before);
    return true;
}

} // namespace platform::gdi
