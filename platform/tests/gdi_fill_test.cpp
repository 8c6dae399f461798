// Solid fills on bitmaps through coverage masks, set beside the painter drawing the same path on
// the bitmap: every byte of the bitmap must come out the same, on every format and row order.
#include "platform/gdi.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/painter.h"
#include "platform/tests/gdi_fixture.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace win;
using gdi_test::Canvas;

namespace {

// The bitmaps' size unless a test asks for another.
constexpr int width = 90, height = 70;

struct Format {
    const char* name;
    int bpp;
    bool topDown;
    // Whether the fourth byte of 32-bit pixels holds anything but 0 before drawing.
    bool fourthBytes;
};

const Format formats[] = {
    {"24-bit bottom-up", 24, false, false},
    {"24-bit top-down", 24, true, false},
    {"32-bit top-down", 32, true, false},
    {"32-bit top-down, fourth bytes", 32, true, true},
    {"32-bit bottom-up, fourth bytes", 32, false, true},
    {"8-bit", 8, false, false},
    {"16-bit top-down", 16, true, false},
};

const COLORREF colors[] = {RGB(200, 30, 40), RGB(10, 220, 90), RGB(255, 255, 255)};

// Two bitmaps of one format with the same busy picture: stripes of the fill colours among others
// (so that some pixels are painted in the colour they have) and, where asked, fourth bytes.
struct Pair {
    Pair(const Format& f, int w = width, int h = height)
        : mask(w, f.topDown ? -h : h, f.bpp, CLR_INVALID, palette()),
          painted(w, f.topDown ? -h : h, f.bpp, CLR_INVALID, palette()),
          bytes(size_t((w * f.bpp + 31) / 32 * 4) * h) {
        const int pixelBytes = f.bpp / 8;
        uint32_t seed = 12345;
        for (size_t i = 0; i < bytes; ++i) {
            seed = seed * 1103515245 + 12345;
            const size_t pixel = i / size_t(pixelBytes), part = i % size_t(pixelBytes);
            uint8_t v = uint8_t(seed >> 16);
            if (f.bpp >= 24 && part < 3 && pixel % 5 < 3) {
                const COLORREF c = colors[pixel % 3];
                v = part == 0 ? GetBValue(c) : part == 1 ? GetGValue(c) : GetRValue(c);
            }
            if (f.bpp == 32 && part == 3 && !f.fourthBytes) v = 0;
            mask.bits[i] = painted.bits[i] = v;
        }
    }
    static std::vector<RGBQUAD> palette() {
        std::vector<RGBQUAD> p;
        for (int i = 0; i < 256; ++i)
            p.push_back({uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29), 0});
        p[3] = {40, 30, 200, 0};
        return p;
    }
    bool same() const { return std::memcmp(mask.bits, painted.bits, bytes) == 0; }

    Canvas mask, painted;
    size_t bytes;
};

// The fill as the painter draws it on the bitmap.
void paintFill(HDC dc, const QPainterPath& path, COLORREF color) {
    auto d = platform::gdi::findDc(dc);
    platform::gdi::paintDevice(*d, path.controlPointRect(), [&](QPainter& p) {
        p.fillPath(path, platform::gdi::toQColor(color));
    });
}

void maskFill(HDC dc, const QPainterPath& path, COLORREF color) {
    platform::gdi::fillDevice(*platform::gdi::findDc(dc), path, color);
}

QPainterPath polygon(const std::vector<QPointF>& points, Qt::FillRule rule) {
    QPainterPath path;
    path.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.closeSubpath();
    path.setFillRule(rule);
    return path;
}

std::vector<QPointF> ellipsePoints(QPointF centre, double a, double b, int n, bool backwards) {
    std::vector<QPointF> points;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * (backwards ? n - i : i) / n;
        points.push_back(centre + QPointF(a * std::cos(t), b * std::sin(t)));
    }
    return points;
}

// A letter-like outline: an S-shaped stroke, its two sides ~100 points, at fractional places.
std::vector<QPointF> strokeOutline() {
    std::vector<QPointF> left, right;
    for (int i = 0; i <= 50; ++i) {
        const double t = i / 50.0;
        const QPointF centre(11.3 + 6.7 * std::sin(2 * std::numbers::pi * t), 2.6 + 21.9 * t);
        const double dx = 6.7 * 2 * std::numbers::pi * std::cos(2 * std::numbers::pi * t),
                     dy = 21.9;
        const double length = std::hypot(dx, dy), half = 1.9 + 0.8 * std::sin(7 * t);
        left.push_back(centre + QPointF(-dy, dx) * (half / length));
        right.push_back(centre - QPointF(-dy, dx) * (half / length));
    }
    left.insert(left.end(), right.rbegin(), right.rend());
    return left;
}

struct Shape {
    const char* name;
    QPainterPath path;
};

std::vector<Shape> shapes() {
    std::vector<Shape> out;
    out.push_back({"letter stroke", polygon(strokeOutline(), Qt::WindingFill)});
    for (const Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill}) {
        // A ring: its counter turns the other way, so both rules leave it open.
        QPainterPath ring = polygon(ellipsePoints({12.35, 14.6}, 9.3, 12.7, 64, false), rule);
        ring.addPath(polygon(ellipsePoints({12.35, 14.6}, 5.1, 8.2, 48, true), rule));
        ring.setFillRule(rule);
        out.push_back({"ring", ring});
        // A pentagram crosses itself: its middle is filled by one rule only.
        std::vector<QPointF> star;
        for (int i = 0; i < 5; ++i) {
            const double t = std::numbers::pi * (0.5 + 0.8 * i);
            star.push_back(QPointF(13.2 + 11.8 * std::cos(t), 12.7 - 11.8 * std::sin(t)));
        }
        out.push_back({"pentagram", polygon(star, rule)});
        // Two overlapping squares turning the same way, and an open subpath the fill closes.
        QPainterPath squares = polygon({{2, 2}, {14, 2}, {14, 14}, {2, 14}}, rule);
        squares.addPath(polygon({{8.5, 8.5}, {20.5, 8.5}, {20.5, 20.5}, {8.5, 20.5}}, rule));
        squares.moveTo(3.25, 17);
        squares.lineTo(9.75, 22.5);
        squares.lineTo(2.5, 24.125);
        squares.setFillRule(rule);
        out.push_back({"squares", squares});
    }
    // Figures running up to the bitmap's edges, drawn where they are and moved off them.
    out.push_back(
        {"full height", polygon({{3.3, 0}, {9.7, 0}, {12.1, 35.5}, {8.2, 70}, {2, 70}, {0, 40.25}},
                                Qt::WindingFill)});
    out.push_back(
        {"full width", polygon({{0, 4.4}, {90, 2.2}, {90, 9.9}, {0.5, 12.5}}, Qt::OddEvenFill)});
    out.push_back({"sliver", polygon({{1.2, 3.4}, {30.7, 9.9}, {30.7, 10.3}}, Qt::WindingFill)});
    out.push_back({"thin column", polygon({{4.4, 1.1}, {4.6, 1.1}, {4.6, 25}}, Qt::OddEvenFill)});
    out.push_back({"one pixel", polygon({{3, 3}, {4, 3}, {4, 4}, {3, 4}}, Qt::WindingFill)});
    out.push_back(
        {"pixel centres", polygon({{2.5, 2.5}, {9.5, 2.5}, {2.5, 6.5}}, Qt::WindingFill)});
    out.push_back({"no centre", polygon({{5.1, 5.1}, {5.4, 5.2}, {5.2, 5.4}}, Qt::WindingFill)});
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(1.5, 2.5, 13, 9));
    out.push_back({"ellipse", ellipse});
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(2.25, 1.75, 17.5, 11), 4.5, 3);
    out.push_back({"rounded box", rounded});
    QPainterPath pie;
    pie.moveTo(10.5, 9.5);
    pie.arcTo(QRectF(1.5, 1.5, 18, 16), 30, 250);
    pie.closeSubpath();
    pie.setFillRule(Qt::WindingFill);
    out.push_back({"pie", pie});
    return out;
}

// Each shape at many whole-pixel offsets (some reaching past the bitmap's edges) and at a few
// fractional ones, one colour after another, drawn through masks and by the painter. A shape
// drawn again at another whole-pixel offset, or on the next format, comes from the cache.
TEST(FillMasks, SameBytesAsThePainterOnEveryFormat) {
    const std::vector<Shape> all = shapes();
    const double offsets[] = {-5, -0.5, 0, 1, 2, 7, 19, 33.25, 48, 61, 70.5, 77};
    for (const Format& format : formats) {
        Pair pair(format);
        int drawn = 0;
        for (const Shape& shape : all)
            for (const double dy : offsets)
                for (const double dx : offsets) {
                    const QPainterPath path = shape.path.translated(dx, dy);
                    const COLORREF color = colors[drawn++ % 3];
                    maskFill(pair.mask.dc, path, color);
                    paintFill(pair.painted.dc, path, color);
                    ASSERT_TRUE(pair.same())
                        << format.name << ", " << shape.name << " at " << dx << ", " << dy;
                }
    }
}

// A curved figure is flattened where it lies: ellipses as boxes make them (inside the pixel
// centres of their outline), of every size up to 32 pixels at places near and far, drawn twice so
// that the second comes from the cache.
TEST(FillMasks, EllipsesOfEverySizeAsThePainterDrawsThem) {
    for (const Format& format : {formats[0], formats[3], formats[6]}) {
        Pair pair(format);
        int drawn = 0;
        for (int w = 1; w <= 32; ++w)
            for (int h = 1; h <= 32; ++h)
                for (const QPoint at :
                     {QPoint(0, 0), QPoint(1, 2), QPoint(37, 5), QPoint(55, 36)}) {
                    QPainterPath ellipse;
                    ellipse.addEllipse(QRectF(at.x(), at.y(), w, h).adjusted(0.5, 0.5, -0.5, -0.5));
                    for (int again = 0; again < 2; ++again) {
                        const COLORREF color = colors[drawn++ % 3];
                        maskFill(pair.mask.dc, ellipse, color);
                        paintFill(pair.painted.dc, ellipse, color);
                        ASSERT_TRUE(pair.same()) << format.name << ", " << w << " x " << h << " at "
                                                 << at.x() << ", " << at.y();
                    }
                }
    }
}

// Figures of hundreds of rows and columns, which the painter converts in several passes.
TEST(FillMasks, LargeFiguresAsThePainterDrawsThem) {
    std::vector<Shape> large;
    for (const Shape& shape : shapes())
        if (std::string(shape.name) == "letter stroke" || std::string(shape.name) == "ring" ||
            std::string(shape.name) == "pie")
            large.push_back({shape.name, shape.path * QTransform::fromScale(10.3, 10.7)});
    for (const Format& format : {formats[0], formats[3], formats[5]}) {
        Pair pair(format, 330, 290);
        int drawn = 0;
        for (const Shape& shape : large)
            for (const double d : {0.0, 1.0, 13.5, 37.0}) {
                const QPainterPath path = shape.path.translated(d, d * 0.5);
                const COLORREF color = colors[drawn++ % 3];
                maskFill(pair.mask.dc, path, color);
                paintFill(pair.painted.dc, path, color);
                ASSERT_TRUE(pair.same()) << format.name << ", " << shape.name << " at " << d;
            }
    }
}

// Within a clip the figure lies wholly inside, a clip that cuts it, and a clip of two rectangles.
TEST(FillMasks, SameBytesAsThePainterWithinClips) {
    const std::vector<Shape> all = shapes();
    const RECT clips[][2] = {{{0, 0, 90, 70}, {0, 0, 0, 0}},
                             {{10, 8, 50, 45}, {0, 0, 0, 0}},
                             {{3, 4, 30, 20}, {28, 15, 80, 60}}};
    for (const Format& format : {formats[0], formats[3], formats[5]}) {
        Pair pair(format);
        int drawn = 0;
        for (const auto& parts : clips) {
            for (Canvas* canvas : {&pair.mask, &pair.painted}) {
                HRGN region =
                    CreateRectRgn(parts[0].left, parts[0].top, parts[0].right, parts[0].bottom);
                HRGN second =
                    CreateRectRgn(parts[1].left, parts[1].top, parts[1].right, parts[1].bottom);
                CombineRgn(region, region, second, RGN_OR);
                SelectClipRgn(canvas->dc, region);
                DeleteObject(region);
                DeleteObject(second);
            }
            for (const Shape& shape : all)
                for (const double d : {0.0, 9.0, 12.0, 27.0, 40.0}) {
                    const QPainterPath path = shape.path.translated(d, d * 0.75);
                    const COLORREF color = colors[drawn++ % 3];
                    maskFill(pair.mask.dc, path, color);
                    paintFill(pair.painted.dc, path, color);
                    ASSERT_TRUE(pair.same()) << format.name << ", " << shape.name << " at " << d
                                             << " in clip " << parts[0].left;
                }
        }
    }
}

// Polygons of whole-number points as PolyPolygon draws them on a bitmap, set beside their path:
// filled by the painter and outlined through a recorded path, under whole and fractional moves
// and a scale, within one and two clip rectangles, with both fill rules, near and past the edges.
struct WholeShape {
    const char* name;
    std::vector<POINT> points;
    std::vector<INT> counts;
};

std::vector<WholeShape> wholeShapes() {
    std::vector<WholeShape> out;
    const auto rounded = [](const std::vector<QPointF>& points, double scale) {
        std::vector<POINT> whole;
        for (const QPointF& p : points)
            whole.push_back({int(std::lround(p.x() * scale)), int(std::lround(p.y() * scale))});
        return whole;
    };
    const std::vector<POINT> letter = rounded(strokeOutline(), 1.5);
    out.push_back({"letter", letter, {INT(letter.size())}});
    std::vector<POINT> ring = rounded(ellipsePoints({14, 16}, 12, 14, 40, false), 1);
    const std::vector<POINT> counter = rounded(ellipsePoints({14, 16}, 6, 9, 24, true), 1);
    ring.insert(ring.end(), counter.begin(), counter.end());
    out.push_back({"ring", ring, {40, 24}});
    std::vector<POINT> star;
    for (int i = 0; i < 5; ++i) {
        const double t = std::numbers::pi * (0.5 + 0.8 * i);
        star.push_back(
            {int(std::lround(15 + 14 * std::cos(t))), int(std::lround(15 - 14 * std::sin(t)))});
    }
    out.push_back({"pentagram", star, {5}});
    // Repeated points, a figure of one point repeated, a figure already closed and a line.
    out.push_back({"repeats",
                   {{2, 2},
                    {2, 2},
                    {20, 3},
                    {20, 3},
                    {12, 18},
                    {7, 7},
                    {7, 7},
                    {7, 7},
                    {4, 20},
                    {25, 20},
                    {25, 26},
                    {4, 20},
                    {1, 28},
                    {26, 29}},
                   {5, 3, 4, 2}});
    return out;
}

TEST(FillMasks, WholePolygonsAsTheirPathDrawsThem) {
    const std::vector<WholeShape> all = wholeShapes();
    const XFORM moves[] = {
        {1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 3, -2}, {1, 0, 0, 1, 0.5, 0.25}, {2, 0, 0, 1.5, 1, 0}};
    const RECT clips[][2] = {{{0, 0, 0, 0}, {0, 0, 0, 0}},
                             {{10, 8, 50, 45}, {0, 0, 0, 0}},
                             {{3, 4, 30, 20}, {28, 15, 80, 60}}};
    const int offsets[] = {-9, 0, 1, 23, 60, 75};
    for (const Format& format : formats) {
        Pair pair(format);
        int drawn = 0;
        for (const XFORM& move : moves)
            for (const auto& parts : clips) {
                for (Canvas* canvas : {&pair.mask, &pair.painted}) {
                    SetGraphicsMode(canvas->dc, GM_ADVANCED);
                    SetWorldTransform(canvas->dc, &move);
                    HRGN region = nullptr;
                    if (parts[0].right > 0) {
                        region = CreateRectRgn(parts[0].left, parts[0].top, parts[0].right,
                                               parts[0].bottom);
                        HRGN second = CreateRectRgn(parts[1].left, parts[1].top, parts[1].right,
                                                    parts[1].bottom);
                        CombineRgn(region, region, second, RGN_OR);
                        DeleteObject(second);
                    }
                    SelectClipRgn(canvas->dc, region);
                    if (region) DeleteObject(region);
                }
                for (const WholeShape& shape : all)
                    for (const int mode : {WINDING, ALTERNATE})
                        for (const int d : offsets) {
                            std::vector<POINT> points = shape.points;
                            for (POINT& p : points)
                                p = {p.x + d, p.y + d * 3 / 4};
                            const COLORREF brush = colors[drawn % 3], pen = colors[(drawn + 1) % 3];
                            ++drawn;
                            for (Canvas* canvas : {&pair.mask, &pair.painted}) {
                                SetPolyFillMode(canvas->dc, mode);
                                DeleteObject(SelectObject(canvas->dc, CreateSolidBrush(brush)));
                                DeleteObject(SelectObject(canvas->dc, CreatePen(PS_SOLID, 1, pen)));
                            }
                            ASSERT_TRUE(PolyPolygon(pair.mask.dc, points.data(),
                                                    shape.counts.data(), int(shape.counts.size())));
                            // The reference: the figures' path on the device, filled by the
                            // painter and then outlined.
                            HDC ref = pair.painted.dc;
                            BeginPath(ref);
                            PolyPolygon(ref, points.data(), shape.counts.data(),
                                        int(shape.counts.size()));
                            EndPath(ref);
                            auto dc = platform::gdi::findDc(ref);
                            QPainterPath path = dc->state.path;
                            path.setFillRule(mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
                            paintFill(ref, path, brush);
                            ASSERT_TRUE(StrokePath(ref));
                            ASSERT_TRUE(pair.same())
                                << format.name << ", " << shape.name << " at " << d << " moved by "
                                << move.eDx << ", " << move.eDy << " in clip " << parts[0].left
                                << (mode == WINDING ? ", winding" : ", alternate");
                        }
            }
        for (Canvas* canvas : {&pair.mask, &pair.painted}) {
            DeleteObject(SelectObject(canvas->dc, GetStockObject(WHITE_BRUSH)));
            DeleteObject(SelectObject(canvas->dc, GetStockObject(BLACK_PEN)));
        }
    }
}

// Filled ellipses as Ellipse draws them on a bitmap, set beside their path filled by the painter
// and the outline drawn alone: without a pen and with a one-pixel one, drawn again where they
// were (from the mask kept for them) under a clip that holds them, one that cuts them and one of
// two rectangles, and past the bitmap's edges.
TEST(FillMasks, EllipsesAsTheirPathDrawsThem) {
    struct Clip {
        const char* name;
        RECT parts[2];
    };
    const Clip clips[] = {{"no clip", {{0, 0, 0, 0}, {0, 0, 0, 0}}},
                          {"a clip holding them", {{0, 0, 90, 70}, {0, 0, 0, 0}}},
                          {"a clip cutting them", {{10, 8, 50, 45}, {0, 0, 0, 0}}},
                          {"two rectangles", {{3, 4, 30, 20}, {28, 15, 80, 60}}}};
    const RECT boxes[] = {{12, 9, 13, 10}, {12, 9, 14, 11},  {12, 9, 25, 18},  {0, 0, 31, 27},
                          {5, 30, 70, 66}, {-6, -4, 15, 12}, {70, 50, 95, 80}, {40, 2, 47, 58}};
    for (const Format& format : formats) {
        Pair pair(format);
        int drawn = 0;
        for (const int penStyle : {PS_NULL, PS_SOLID})
            for (const Clip& clip : clips) {
                for (Canvas* canvas : {&pair.mask, &pair.painted}) {
                    HRGN region = nullptr;
                    if (clip.parts[0].right > 0) {
                        const RECT* r = clip.parts;
                        region = CreateRectRgn(r[0].left, r[0].top, r[0].right, r[0].bottom);
                        HRGN second = CreateRectRgn(r[1].left, r[1].top, r[1].right, r[1].bottom);
                        CombineRgn(region, region, second, RGN_OR);
                        DeleteObject(second);
                    }
                    SelectClipRgn(canvas->dc, region);
                    if (region) DeleteObject(region);
                }
                for (const RECT& box : boxes) {
                    const COLORREF brush = colors[drawn % 3], pen = colors[(drawn + 1) % 3];
                    ++drawn;
                    for (Canvas* canvas : {&pair.mask, &pair.painted})
                        DeleteObject(SelectObject(canvas->dc, CreatePen(penStyle, 1, pen)));
                    DeleteObject(SelectObject(pair.mask.dc, CreateSolidBrush(brush)));
                    ASSERT_TRUE(Ellipse(pair.mask.dc, box.left, box.top, box.right, box.bottom));
                    // The reference: the fill within the outline's pixel centres (within the box
                    // less its last column and row without a pen), then the outline alone.
                    const QRectF area =
                        penStyle == PS_NULL
                            ? QRectF(box.left, box.top, box.right - box.left - 1,
                                     box.bottom - box.top - 1)
                            : QRectF(box.left + 0.5, box.top + 0.5, box.right - box.left - 1,
                                     box.bottom - box.top - 1);
                    QPainterPath path;
                    path.addEllipse(area);
                    paintFill(pair.painted.dc, path, brush);
                    SelectObject(pair.painted.dc, GetStockObject(NULL_BRUSH));
                    ASSERT_TRUE(Ellipse(pair.painted.dc, box.left, box.top, box.right, box.bottom));
                    ASSERT_TRUE(pair.same())
                        << format.name << ", " << box.left << ", " << box.top << " to " << box.right
                        << ", " << box.bottom << " in " << clip.name
                        << (penStyle == PS_NULL ? ", no pen" : ", one-pixel pen");
                }
            }
        for (Canvas* canvas : {&pair.mask, &pair.painted}) {
            DeleteObject(SelectObject(canvas->dc, GetStockObject(WHITE_BRUSH)));
            DeleteObject(SelectObject(canvas->dc, GetStockObject(BLACK_PEN)));
        }
    }
}

// More kept figures than the masks' room holds: tall filled and outlined ellipses, each of its
// own width, drawn one after another until the oldest have made way, then all drawn again, the
// oldest made anew and the newest from what was kept, with the same bytes as the painter's.
TEST(FillMasks, EllipsesPastTheKeptMasksRoom) {
    const Format format = formats[0];
    const int tall = 1500;
    Pair pair(format, 300, tall + 10);
    for (Canvas* canvas : {&pair.mask, &pair.painted})
        DeleteObject(SelectObject(canvas->dc, CreatePen(PS_SOLID, 1, colors[1])));
    DeleteObject(SelectObject(pair.mask.dc, CreateSolidBrush(colors[0])));
    SelectObject(pair.painted.dc, GetStockObject(NULL_BRUSH));
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 150; ++k) {
            const int left = 3 + k % 100;
            const RECT box{left, 4, left + 20 + k, 4 + tall};
            ASSERT_TRUE(Ellipse(pair.mask.dc, box.left, box.top, box.right, box.bottom));
            QPainterPath path;
            path.addEllipse(QRectF(box.left + 0.5, box.top + 0.5, box.right - box.left - 1,
                                   box.bottom - box.top - 1));
            paintFill(pair.painted.dc, path, colors[0]);
            ASSERT_TRUE(Ellipse(pair.painted.dc, box.left, box.top, box.right, box.bottom));
            ASSERT_TRUE(pair.same()) << "round " << round << ", ellipse " << k;
        }
    for (Canvas* canvas : {&pair.mask, &pair.painted}) {
        DeleteObject(SelectObject(canvas->dc, GetStockObject(WHITE_BRUSH)));
        DeleteObject(SelectObject(canvas->dc, GetStockObject(BLACK_PEN)));
    }
}

// The masks' painter draws on an image whose first row lies above the rows it is handed (device
// row 0), clipped to the box: it must touch neither the rows above nor the columns beside the
// box. Here guards fill those rows and columns, so that a painter that draws or clears anything
// outside its clip changes them; and the mask holds the pixels a painter on a whole image fills.
TEST(FillMasks, MasksAreDrawnOnlyWithinTheirBox) {
    constexpr uint32_t guard = 0xA5C3E1F0;
    const QRect box(9, 13, 40, 25);
    // Rows longer than the box reaches, and guard rows holding every image row above the box.
    const int words = box.right() + 1 + 5, guardRows = box.top() + 8;
    QPainterPath large, ellipse, triangle;
    large.addRect(-100, -100, 400, 400);
    ellipse.addEllipse(QRectF(-7.3, -4.1, 33.6, 21.2));
    triangle.moveTo(-50, -60);
    triangle.lineTo(70, 20.5);
    triangle.lineTo(12.25, 90);
    const struct {
        const char* name;
        const QPainterPath& path;
        QTransform transform;
    } figures[] = {{"larger than the box", large, QTransform()},
                   {"ellipse over its corner", ellipse, QTransform::fromTranslate(8, 14)},
                   {"triangle from above and left", triangle, QTransform()},
                   {"triangle turned over", triangle, QTransform(1, 0, 0, -1, 0, 60)}};
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure.name);
        std::vector<uint32_t> memory(size_t(words) * (box.height() + 2 * guardRows), guard);
        uint32_t* rows = memory.data() + size_t(words) * guardRows;
        const platform::gdi::Mask mask =
            platform::gdi::rasterise(figure.path, figure.transform, box, words * 4, rows);
        for (size_t i = 0; i < memory.size(); ++i) {
            const long row = long(i / words) - guardRows, column = long(i % words);
            const bool inBox =
                row >= 0 && row < box.height() && column >= box.left() && column <= box.right();
            if (!inBox) {
                ASSERT_EQ(memory[i], guard) << "row " << row << ", column " << column;
            }
        }
        QImage whole(box.right() + 1, box.bottom() + 1, QImage::Format_RGB32);
        whole.fill(0);
        {
            QPainter painter(&whole);
            painter.setClipRect(box);
            painter.setTransform(figure.transform);
            painter.fillPath(figure.path, QColor(255, 255, 255));
        }
        ASSERT_EQ(mask.rowStart.size(), size_t(box.height()) + 1);
        for (int y = 0; y < box.height(); ++y) {
            std::vector<int> expected;
            const auto* line =
                reinterpret_cast<const uint32_t*>(whole.constScanLine(box.top() + y));
            for (int x = box.left(); x <= box.right(); ++x) {
                const bool on = (line[x] & 0xFFFFFF) != 0;
                const bool wasOn = x > box.left() && (line[x - 1] & 0xFFFFFF) != 0;
                if (on && !wasOn) expected.push_back(x - box.left());
                if (!on && wasOn) expected.push_back(x - box.left());
            }
            if (expected.size() % 2 != 0) expected.push_back(box.width());
            const std::vector<int> runs(mask.runs.begin() + mask.rowStart[size_t(y)],
                                        mask.runs.begin() + mask.rowStart[size_t(y) + 1]);
            EXPECT_EQ(runs, expected) << "row " << box.top() + y;
        }
    }
    platform::gdi::endPoolThreads();
}

// Clips both bitmaps alike but for the bitmap's last pixel, far from every figure, which the
// reference's clip holds when the other's does not and leaves out when the other's holds it: a
// drawable area of two rectangles, where one-pixel outlines are plotted step by step and tested
// against the clip, while the other's one rectangle lets them come from kept runs.
void clipBesideReference(Pair& pair, const RECT& clip) {
    for (Canvas* canvas : {&pair.mask, &pair.painted}) {
        HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
        if (canvas == &pair.painted) {
            HRGN far = CreateRectRgn(width - 1, height - 1, width, height);
            const bool holdsIt = clip.right == width && clip.bottom == height;
            CombineRgn(region, region, far, holdsIt ? RGN_DIFF : RGN_OR);
            DeleteObject(far);
        }
        SelectClipRgn(canvas->dc, region);
        DeleteObject(region);
    }
}

void selectTools(Pair& pair, HPEN (*pen)(), HBRUSH (*brush)()) {
    for (Canvas* canvas : {&pair.mask, &pair.painted}) {
        DeleteObject(SelectObject(canvas->dc, pen()));
        DeleteObject(SelectObject(canvas->dc, brush()));
    }
}

// Letters' one-pixel outlines come from runs kept by their points and, with a fill of the pen's
// colour on 24 bits, from one mask with the fill: the same bytes as the outline plotted step by
// step, alone, over a fill of another colour and over one of its own, at offsets and moves inside
// the clip, touching its edges and crossing them, and crossing the bitmap's edges. Each figure is
// drawn at several places, so that all but the first come from what the first kept.
TEST(KeptOutlines, PolygonsAsTheirLinesArePlotted) {
    const std::vector<WholeShape> all = wholeShapes();
    const RECT clips[] = {{5, 4, 84, 66}, {0, 0, width, height}};
    const XFORM moves[] = {{1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 3, -2}};
    // The shapes' points start at 0 to 2 and end near 30: 3 and 4 put them on the clip's top left
    // edges, 52 past its right, 58 past the bitmap's right and bottom.
    const int offsets[] = {3, 4, 17, 40, 52, 58};
    enum Fill { None, OtherColour, PenColour };
    struct Setting {
        const RECT& clip;
        const XFORM& move;
    };
    std::vector<Setting> settings;
    for (const RECT& clip : clips)
        for (const XFORM& move : moves)
            settings.push_back({clip, move});
    for (const Format& format : formats) {
        Pair pair(format);
        int drawn = 0;
        for (const auto& [clip, move] : settings) {
            clipBesideReference(pair, clip);
            for (const Fill fill : {None, OtherColour, PenColour})
                for (const WholeShape& shape : all)
                    for (const int mode : {WINDING, ALTERNATE})
                        for (const int d : offsets) {
                            const COLORREF pen = colors[drawn % 3],
                                           brush =
                                               fill == PenColour ? pen : colors[(drawn + 1) % 3];
                            ++drawn;
                            std::vector<POINT> points = shape.points;
                            for (POINT& p : points)
                                p = {p.x + d, p.y + d * 3 / 4};
                            for (Canvas* canvas : {&pair.mask, &pair.painted}) {
                                SetGraphicsMode(canvas->dc, GM_ADVANCED);
                                SetWorldTransform(canvas->dc, &move);
                                SetPolyFillMode(canvas->dc, mode);
                                DeleteObject(SelectObject(canvas->dc, CreatePen(PS_SOLID, 1, pen)));
                                DeleteObject(SelectObject(canvas->dc,
                                                          fill == None ? GetStockObject(NULL_BRUSH)
                                                                       : CreateSolidBrush(brush)));
                                ASSERT_TRUE(PolyPolygon(canvas->dc, points.data(),
                                                        shape.counts.data(),
                                                        int(shape.counts.size())));
                            }
                            ASSERT_TRUE(pair.same())
                                << format.name << ", " << shape.name << " at " << d << " in a "
                                << clip.right << " x " << clip.bottom << " clip, moved by "
                                << move.eDx << ", " << move.eDy
                                << (fill == None          ? ", no fill"
                                    : fill == OtherColour ? ", fill of another colour"
                                                          : ", fill of the pen's colour")
                                << (mode == WINDING ? ", winding" : ", alternate");
                        }
        }
        selectTools(
            pair, [] { return HPEN(GetStockObject(BLACK_PEN)); },
            [] { return HBRUSH(GetStockObject(WHITE_BRUSH)); });
    }
}

// Ellipses' and rounded boxes' one-pixel outlines come from runs kept by where they lie: the same
// bytes as plotted point by point, for boxes from one pixel up, inside the clip, on its edges and
// crossing them, each drawn twice where it lies in two colours (the second from the runs).
TEST(KeptOutlines, RoundOutlinesAsTheirPointsArePlotted) {
    const RECT clip = {5, 4, 84, 66};
    const RECT boxes[] = {{12, 9, 13, 10},  {12, 9, 14, 11}, {12, 9, 25, 18},
                          {5, 4, 84, 66},   {5, 30, 40, 66}, {4, 10, 20, 30},
                          {70, 50, 85, 60}, {40, 2, 47, 58}, {50, 40, 63, 49}};
    const SIZE corners[] = {{0, 0}, {3, 5}, {8, 8}, {8, 3}, {200, 1}};
    for (const Format& format : formats) {
        Pair pair(format);
        clipBesideReference(pair, clip);
        selectTools(
            pair, [] { return HPEN(GetStockObject(BLACK_PEN)); },
            [] { return HBRUSH(GetStockObject(NULL_BRUSH)); });
        int drawn = 0;
        for (const RECT& box : boxes)
            for (const bool rounded : {false, true})
                for (const SIZE& corner : corners) {
                    if (!rounded && corner.cx != 0) continue;
                    for (int again = 0; again < 2; ++again) {
                        const COLORREF pen = colors[drawn++ % 3];
                        for (Canvas* canvas : {&pair.mask, &pair.painted}) {
                            DeleteObject(SelectObject(canvas->dc, CreatePen(PS_SOLID, 1, pen)));
                            ASSERT_TRUE(rounded
                                            ? RoundRect(canvas->dc, box.left, box.top, box.right,
                                                        box.bottom, corner.cx, corner.cy)
                                            : Ellipse(canvas->dc, box.left, box.top, box.right,
                                                      box.bottom));
                        }
                        ASSERT_TRUE(pair.same())
                            << format.name << ", " << box.left << ", " << box.top << " to "
                            << box.right << ", " << box.bottom
                            << (rounded ? ", rounded by " : ", ellipse") << corner.cx << " x "
                            << corner.cy << (again ? ", again" : "");
                    }
                }
        selectTools(
            pair, [] { return HPEN(GetStockObject(BLACK_PEN)); },
            [] { return HBRUSH(GetStockObject(WHITE_BRUSH)); });
    }
}

} // namespace
