// Vector drawing with GDI's edge rules, pens, clipping, regions, transforms and map modes.
#include "platform/gdi.h"
#include "platform/gdi/geometry.h"
#include "platform/tests/gdi_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace win;
using gdi_test::Canvas;

namespace {

constexpr COLORREF ink = RGB(0, 0, 0);
constexpr COLORREF paint = RGB(255, 0, 0);
using Picture = std::vector<std::string>;

// Selects a pen and a brush for the lifetime of a test.
struct Tools {
    Tools(HDC dc, HPEN pen, HBRUSH brush) : dc(dc), pen(pen), brush(brush) {
        oldPen = SelectObject(dc, pen);
        oldBrush = SelectObject(dc, brush);
    }
    ~Tools() {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    HDC dc;
    HPEN pen;
    HBRUSH brush;
    HGDIOBJ oldPen, oldBrush;
};

// Writes a raw pixel value (palette index or packed colour) as drawing stores it: a 32-bit pixel
// gets a fourth byte of 0.
void setRawPixel(uint8_t* row, int x, int bpp, uint32_t value) {
    if (bpp < 8) {
        const int shift = 8 - bpp - (x * bpp) % 8;
        const uint8_t mask = static_cast<uint8_t>(((1u << bpp) - 1) << shift);
        row[x * bpp / 8] = static_cast<uint8_t>((row[x * bpp / 8] & ~mask) | (value << shift));
        return;
    }
    for (int i = 0; i < bpp / 8; ++i)
        row[x * bpp / 8 + i] = static_cast<uint8_t>(i == 3 ? 0 : value >> (8 * i));
}

// A section whose memory (pixels and row padding) holds a known pattern, with a copy of it for
// the expected bytes.
struct PatternedCanvas {
    PatternedCanvas(int width, int rows, int bpp, const std::vector<RGBQUAD>& palette)
        : canvas(width, rows, bpp, CLR_INVALID, bpp <= 8 ? palette : std::vector<RGBQUAD>{}),
          dc(canvas.dc), height(rows < 0 ? -rows : rows), topDown(rows < 0),
          stride(static_cast<size_t>((width * bpp + 31) / 32) * 4),
          memory(canvas.row(topDown ? 0 : height - 1)) {
        for (size_t i = 0; i < stride * height; ++i)
            memory[i] = static_cast<uint8_t>(i * 151 + 7);
        expected = bytes();
    }
    // The expected bytes of row y, counted from the top.
    uint8_t* expectedRow(int y) {
        return expected.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
    }
    std::vector<uint8_t> bytes() const { return {memory, memory + stride * height}; }

    gdi_test::Canvas canvas;
    HDC dc;
    int height;
    bool topDown;
    size_t stride;
    uint8_t* memory;
    std::vector<uint8_t> expected;
};

// Clips the device context to the union of the rectangles.
void selectClip(HDC dc, const std::vector<RECT>& parts) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& part : parts) {
        HRGN piece = CreateRectRgn(part.left, part.top, part.right, part.bottom);
        CombineRgn(clip, clip, piece, RGN_OR);
        DeleteObject(piece);
    }
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
}

// Device coordinates round half up, negative ones too, and are clamped to the coordinate limit;
// a value that is not a number counts as 0.
TEST(EdgeRules, CoordinatesRoundHalfUpWithinTheLimit) {
    using platform::gdi::coordinateLimit;
    using platform::gdi::roundCoordinate;
    const struct {
        double value;
        int rounded;
    } cases[] = {{0, 0},
                 {0.49, 0},
                 {0.5, 1},
                 {-0.5, 0},
                 {-0.49, 0},
                 {-0.5 - 1e-9, -1},
                 {-1.5, -1},
                 {-2.7, -3},
                 {7.49, 7},
                 {coordinateLimit - 0.5, coordinateLimit},
                 {coordinateLimit - 0.75, coordinateLimit - 1},
                 {-coordinateLimit - 0.5, -coordinateLimit},
                 {-coordinateLimit - 0.25, -coordinateLimit},
                 {-coordinateLimit + 0.25, -coordinateLimit},
                 {-coordinateLimit + 0.75, -coordinateLimit + 1},
                 {1e300, coordinateLimit},
                 {-1e300, -coordinateLimit},
                 {INFINITY, coordinateLimit},
                 {-INFINITY, -coordinateLimit},
                 {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(roundCoordinate(c.value), c.rounded) << c.value;
}

TEST(EdgeRules, FillRectLeavesOutRightAndBottom) {
    Canvas c(8, 6);
    HBRUSH b = CreateSolidBrush(paint);
    const RECT r = {2, 1, 6, 4};
    ASSERT_EQ(FillRect(c.dc, &r, b), 1);
    EXPECT_EQ(c.picture(paint),
              (Picture{"........", "..####..", "..####..", "..####..", "........", "........"}));
    // Corners given in either order fill the same area; an empty rectangle fills nothing.
    const RECT swapped = {6, 4, 2, 1};
    Canvas d(8, 6);
    FillRect(d.dc, &swapped, b);
    EXPECT_EQ(d.picture(paint), c.picture(paint));
    const RECT empty = {3, 3, 3, 5};
    FillRect(d.dc, &empty, b);
    EXPECT_EQ(d.count(paint), 12);
    DeleteObject(b);
}

TEST(EdgeRules, RectangleInCompatibleAndAdvancedModeAndWithoutPen) {
    Canvas c(8, 7);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
        Rectangle(c.dc, 1, 1, 5, 5);
        EXPECT_EQ(c.picture(ink, 0, 0, 7, 7), (Picture{".......", ".####..", ".#..#..", ".#..#..",
                                                       ".####..", ".......", "......."}));
        EXPECT_EQ(c.count(paint), 4);
        // The advanced mode includes the right and bottom edges.
        Canvas a(8, 7);
        SelectObject(a.dc, t.pen);
        SelectObject(a.dc, t.brush);
        SetGraphicsMode(a.dc, GM_ADVANCED);
        Rectangle(a.dc, 1, 1, 5, 5);
        EXPECT_EQ(a.picture(ink, 0, 0, 7, 7), (Picture{".......", ".#####.", ".#...#.", ".#...#.",
                                                       ".#...#.", ".#####.", "......."}));
        SelectObject(a.dc, GetStockObject(BLACK_PEN));
        SelectObject(a.dc, GetStockObject(WHITE_BRUSH));
    }
    // With no pen the filled area is one pixel smaller on the right and bottom.
    Canvas n(8, 7);
    Tools t(n.dc, CreatePen(PS_NULL, 1, ink), CreateSolidBrush(paint));
    Rectangle(n.dc, 1, 1, 5, 5);
    EXPECT_EQ(n.box(paint).right, 4);
    EXPECT_EQ(n.box(paint).bottom, 4);
    EXPECT_EQ(n.count(paint), 9);
}

TEST(EdgeRules, LinesLeaveOutTheirEndPoint) {
    Canvas c(8, 8);
    Tools t(c.dc, CreatePen(PS_SOLID, 0, ink), CreateSolidBrush(paint));
    MoveToEx(c.dc, 1, 1, nullptr);
    ASSERT_EQ(LineTo(c.dc, 6, 1), TRUE);
    LineTo(c.dc, 6, 6);
    const POINT diagonal[] = {{0, 7}, {3, 4}};
    Polyline(c.dc, diagonal, 2);
    // (6,1) is drawn as the start of the second line; (6,6) and (3,4) are left out.
    EXPECT_EQ(c.picture(ink), (Picture{"........", ".######.", "......#.", "......#.", "......#.",
                                       "..#...#.", ".#......", "#......."}));
    POINT p{};
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 6);
    EXPECT_EQ(Polyline(c.dc, diagonal, 1), FALSE);
    EXPECT_EQ(Polyline(c.dc, nullptr, 2), FALSE);
}

TEST(Pens, CosmeticDotsAndOpaqueGapsAndWidePens) {
    Canvas c(30, 3);
    Tools t(c.dc, CreatePen(PS_DOT, 1, ink), CreateSolidBrush(paint));
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 13, 0);
    EXPECT_EQ(c.picture(ink, 0, 0, 14, 1), (Picture{"###...###...#."}));
    // Opaque background fills the gaps with the background colour.
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 255, 0));
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 12, 1);
    EXPECT_EQ(c.picture(RGB(0, 255, 0), 0, 1, 13, 1), (Picture{"...###...###."}));
    // A pen 3 pixels wide covers three rows around the line.
    Canvas w(20, 9);
    Tools tw(w.dc, CreatePen(PS_SOLID, 3, ink), CreateSolidBrush(paint));
    MoveToEx(w.dc, 5, 4, nullptr);
    LineTo(w.dc, 15, 4);
    for (int y : {3, 4, 5})
        EXPECT_EQ(w.at(10, y), ink) << y;
    EXPECT_EQ(w.at(10, 1), 0xFFFFFFu);
    EXPECT_EQ(w.at(10, 7), 0xFFFFFFu);

    // An inside-frame pen stays inside the box; a plain wide pen straddles its edge.
    Canvas f(30, 30);
    Tools tf(f.dc, CreatePen(PS_INSIDEFRAME, 4, ink), CreateSolidBrush(paint));
    Rectangle(f.dc, 5, 5, 25, 25);
    EXPECT_EQ(f.box(ink).left, 5);
    EXPECT_EQ(f.box(ink).top, 5);
    EXPECT_LE(f.box(ink).right, 26);
    EXPECT_EQ(f.at(6, 15), ink);
    Canvas g(30, 30);
    Tools tg(g.dc, CreatePen(PS_SOLID, 4, ink), CreateSolidBrush(paint));
    Rectangle(g.dc, 5, 5, 25, 25);
    EXPECT_LE(g.box(ink).left, 4);
}

// Polylines drawn from their points set the bytes their recorded path sets when stroked: one-pixel
// pens solid, dotted over an opaque background and dash-dotted over a transparent one, under a
// whole move, a fractional one and a stretch, on both row orders; points repeated, all alike,
// and reaching in from far outside the bitmap.
TEST(Pens, PolylinesAsTheirRecordedPathIsStroked) {
    const std::vector<std::vector<POINT>> lines = {
        {{2, 3}, {30, 3}, {30, 3}, {12, 20}, {12, 20}, {12, 20}, {40, 27}, {3, 26}},
        {{9, 9}, {9, 9}, {9, 9}},
        {{17, 1}, {18, 25}},
        {{-400, -90}, {20, 14}, {500, 300}, {25, 14}}};
    const XFORM moves[] = {{1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0.5, 0.25}, {1.5, 0, 0, 0.75, -3, 2}};
    struct Style {
        int pen;
        int bkMode;
    };
    const Style styles[] = {{PS_SOLID, OPAQUE}, {PS_DOT, OPAQUE}, {PS_DASHDOT, TRANSPARENT}};
    for (const int rows : {30, -30})
        for (const XFORM& move : moves)
            for (const Style& style : styles)
                for (const std::vector<POINT>& line : lines) {
                    Canvas drawn(45, rows), stroked(45, rows);
                    for (Canvas* c : {&drawn, &stroked}) {
                        SetGraphicsMode(c->dc, GM_ADVANCED);
                        SetWorldTransform(c->dc, &move);
                        SetBkMode(c->dc, style.bkMode);
                        SetBkColor(c->dc, RGB(0, 255, 0));
                        DeleteObject(SelectObject(c->dc, CreatePen(style.pen, 1, paint)));
                    }
                    const int count = int(line.size());
                    ASSERT_TRUE(Polyline(drawn.dc, line.data(), count));
                    BeginPath(stroked.dc);
                    Polyline(stroked.dc, line.data(), count);
                    EndPath(stroked.dc);
                    ASSERT_TRUE(StrokePath(stroked.dc));
                    EXPECT_EQ(drawn.picture(paint), stroked.picture(paint))
                        << rows << " rows, pen " << style.pen << ", moved by " << move.eDx << ", "
                        << move.eDy << ", " << line.size() << " points";
                    EXPECT_EQ(drawn.picture(RGB(0, 255, 0)), stroked.picture(RGB(0, 255, 0)));
                    for (Canvas* c : {&drawn, &stroked})
                        DeleteObject(SelectObject(c->dc, GetStockObject(BLACK_PEN)));
                }
}

// Figures whose points lie wholly outside the bitmap or the clip are left out, but a wide pen
// reaches past its points, under a stretching mapping too: the part that reaches in is drawn.
TEST(Pens, WidePensReachInFromOutsideTheBitmapAndTheClip) {
    Canvas c(20, 20);
    Tools t(c.dc, CreatePen(PS_SOLID, 8, ink), CreateSolidBrush(paint));
    MoveToEx(c.dc, 2, -3, nullptr);
    LineTo(c.dc, 17, -3);
    EXPECT_EQ(c.at(10, 0), ink);
    const POINT beyond[] = {{-3, 5}, {-3, 15}, {-10, 10}};
    Polygon(c.dc, beyond, 3);
    EXPECT_EQ(c.at(0, 10), ink);
    Rectangle(c.dc, 5, 22, 15, 30);
    EXPECT_EQ(c.at(10, 19), ink);
    // Clipped to the left half; an ellipse beyond the clip's edge reaches over it.
    Canvas clipped(40, 20);
    Tools tc(clipped.dc, CreatePen(PS_SOLID, 8, ink), CreateSolidBrush(paint));
    HRGN left = CreateRectRgn(0, 0, 20, 20);
    SelectClipRgn(clipped.dc, left);
    DeleteObject(left);
    Ellipse(clipped.dc, 22, 5, 34, 15);
    EXPECT_EQ(clipped.at(19, 10), ink);
    EXPECT_EQ(clipped.at(25, 10), 0xFFFFFFu);
    // A mapping that stretches eight times: a pen 3 units wide reaches 12 pixels each way.
    Canvas mapped(40, 20);
    Tools tm(mapped.dc, CreatePen(PS_SOLID, 3, ink), CreateSolidBrush(paint));
    SetMapMode(mapped.dc, MM_ANISOTROPIC);
    SetWindowExtEx(mapped.dc, 1, 1, nullptr);
    SetViewportExtEx(mapped.dc, 8, 8, nullptr);
    MoveToEx(mapped.dc, 1, -1, nullptr);
    LineTo(mapped.dc, 4, -1);
    EXPECT_EQ(mapped.at(20, 2), ink);
}

TEST(Shapes, EllipseArcAndPolygonFillModes) {
    Canvas c(21, 21);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
        Ellipse(c.dc, 0, 0, 21, 21);
        const RECT box = c.box(ink);
        // Within a pixel of the bounds (right and bottom left out) and filled inside.
        EXPECT_LE(std::abs(box.left - 0), 1);
        EXPECT_LE(std::abs(box.right - 21), 1);
        EXPECT_LE(std::abs(box.bottom - 21), 1);
        EXPECT_EQ(c.at(10, 10), paint);
        EXPECT_EQ(c.at(0, 0), 0xFFFFFFu);
        // Mirror symmetry of the outline.
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x)
                ASSERT_EQ(c.at(x, y) == ink, c.at(20 - x, y) == ink) << x << "," << y;
    }
    // An arc whose radials coincide draws the whole outline and fills nothing.
    Canvas a(21, 21);
    Tools t(a.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
    Arc(a.dc, 0, 0, 21, 21, 0, 0, 0, 0);
    EXPECT_EQ(a.count(paint), 0);
    EXPECT_GT(a.count(ink), 50);
    EXPECT_EQ(a.at(10, 10), 0xFFFFFFu);
    // Two overlapping squares drawn as one figure: the overlap is a hole in ALTERNATE mode.
    Canvas p(12, 12);
    Tools tp(p.dc, CreatePen(PS_NULL, 0, ink), CreateSolidBrush(paint));
    const POINT pts[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {4, 4}, {12, 4}, {12, 12}, {4, 12}};
    const INT counts[] = {4, 4};
    PolyPolygon(p.dc, pts, counts, 2);
    EXPECT_EQ(p.at(6, 6), 0xFFFFFFu);
    EXPECT_EQ(p.at(2, 2), paint);
    SetPolyFillMode(p.dc, WINDING);
    PolyPolygon(p.dc, pts, counts, 2);
    EXPECT_EQ(p.at(6, 6), paint);
    EXPECT_EQ(p.count(paint), 64 + 64 - 16);
}

TEST(Shapes, SamePictureOnEveryFormatAndRowOrder) {
    const std::vector<RGBQUAD> grey = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};
    auto draw = [](HDC dc) {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
        Ellipse(dc, 1, 2, 14, 9);
        MoveToEx(dc, 0, 11, nullptr);
        LineTo(dc, 15, 0);
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(pen);
        DeleteObject(brush);
    };
    Canvas reference(16, 12, 24);
    draw(reference.dc);
    const Picture expected = reference.picture(RGB(0, 0, 0));
    Canvas topDown(16, -12, 32);
    draw(topDown.dc);
    EXPECT_EQ(topDown.picture(RGB(0, 0, 0)), expected);
    Canvas indexed(16, 12, 8, CLR_INVALID, grey);
    {
        HBRUSH white = CreateSolidBrush(0xFFFFFF);
        const RECT all = {0, 0, 16, 12};
        FillRect(indexed.dc, &all, white);
        DeleteObject(white);
    }
    draw(indexed.dc);
    EXPECT_EQ(indexed.picture(0), expected);
    EXPECT_EQ(indexed.count(2), reference.count(RGB(255, 0, 0)));
}

// A 32-bit pixel's fourth byte is no colour: a pixel that drawing changes gets 0 there, as every
// pixel written through the device context does, and a pixel left alone (or painted in the colour
// it had) keeps all four bytes, in either row order.
TEST(Shapes, DrawingKeepsTheFourthByteOfPixelsItLeavesAlone) {
    for (const int height : {-8, 8}) {
        Canvas canvas(12, height, 32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                canvas.row(y)[4 * x + 3] = 0xAB;
        // Red already where the polygon's left half goes: painting it red again changes nothing.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 6; ++x)
                std::memcpy(canvas.row(y) + 4 * x, "\x00\x00\xFF", 3);
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ pen = SelectObject(canvas.dc, GetStockObject(NULL_PEN));
        HGDIOBJ old = SelectObject(canvas.dc, brush);
        const POINT square[] = {{2, 2}, {10, 2}, {10, 6}, {2, 6}};
        ASSERT_EQ(Polygon(canvas.dc, square, 4), TRUE);
        SelectObject(canvas.dc, old);
        SelectObject(canvas.dc, pen);
        DeleteObject(brush);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool painted = x >= 2 && x < 10 && y >= 2 && y < 6;
                const bool wasRed = x < 6;
                SCOPED_TRACE(testing::Message() << height << " " << x << "," << y);
                EXPECT_EQ(canvas.at(x, y), painted || wasRed ? RGB(255, 0, 0) : 0xFFFFFF);
                EXPECT_EQ(canvas.row(y)[4 * x + 3], painted && !wasRed ? 0 : 0xAB);
            }
    }
}

// A fill on a top-down 32-bit section clears the fourth byte of every pixel it writes, and looks
// at no more of the section than the figure's edges can reach: thin slanted slivers, spikes,
// crossing figures in both fill modes, figures far apart, a figure reaching off the bitmap and an
// open path that the fill closes must give the 24-bit picture with no fourth byte left set.
TEST(Shapes, FilledFiguresClearTheFourthByteWhereverTheyReach) {
    struct Figure {
        const char* name;
        std::vector<POINT> points;
        std::vector<INT> counts;
        int mode;
    };
    const std::vector<POINT> star = {{20, 0}, {32, 29}, {2, 10}, {38, 10}, {8, 29}};
    const std::vector<Figure> figures = {
        {"sliver", {{0, 0}, {40, 29}, {39, 29}}, {3}, ALTERNATE},
        {"spike", {{20, 0}, {21, 30}, {19, 30}}, {3}, ALTERNATE},
        {"star winding", star, {5}, WINDING},
        {"star alternate", star, {5}, ALTERNATE},
        {"apart", {{1, 1}, {6, 1}, {6, 6}, {30, 20}, {39, 28}, {30, 28}}, {3, 3}, ALTERNATE},
        {"off the bitmap", {{-50, -10}, {60, 5}, {10, 80}}, {3}, ALTERNATE},
        {"open path", {{3, 25}, {35, 2}, {37, 27}}, {}, ALTERNATE},
    };
    const auto draw = [](HDC dc, const Figure& f) {
        Tools tools(dc, CreatePen(PS_NULL, 0, 0), CreateSolidBrush(paint));
        SetPolyFillMode(dc, f.mode);
        if (!f.counts.empty()) {
            PolyPolygon(dc, f.points.data(), f.counts.data(), static_cast<int>(f.counts.size()));
            return;
        }
        BeginPath(dc);
        MoveToEx(dc, f.points[0].x, f.points[0].y, nullptr);
        for (size_t i = 1; i < f.points.size(); ++i)
            LineTo(dc, f.points[i].x, f.points[i].y);
        EndPath(dc);
        FillPath(dc);
    };
    for (const Figure& f : figures) {
        SCOPED_TRACE(f.name);
        Canvas reference(40, -30, 24);
        draw(reference.dc, f);
        Canvas canvas(40, -30, 32);
        draw(canvas.dc, f);
        EXPECT_GT(reference.count(paint), 0);
        EXPECT_EQ(canvas.picture(paint), reference.picture(paint));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(canvas.row(y)[4 * x + 3], 0) << x << "," << y;
    }
}

// Solid fills are written row by row in whole bytes where they can be: every depth and row order
// must give the pixels of setting each one alone, leave the pixels beside them (in the same byte
// too), the clip's gaps and the row padding as they were, and give a changed 32-bit pixel a
// fourth byte of 0.
TEST(EdgeRules, FillRectSetsExactlyItsPixelsOnEveryFormat) {
    struct Format {
        int bpp;
        uint32_t value; // what a red pixel holds
    };
    const Format formats[] = {{1, 1}, {4, 1}, {8, 1}, {16, 0x7C00}, {24, 0xFF0000}, {32, 0xFF0000}};
    const std::vector<RGBQUAD> palette = {{0, 0, 0, 0}, {0, 0, 255, 0}};
    constexpr int width = 37, height = 5;
    // A clip of two rectangles with a gap, so that some fills are cut into pieces.
    const std::vector<RECT> clipParts = {{0, 0, 20, 5}, {23, 1, 37, 5}};
    for (const Format& format : formats)
        for (const int rows : {height, -height})
            for (int left = 0; left < 9; ++left)
                for (const int right : {left + 1, left + 7, left + 17, width}) {
                    SCOPED_TRACE(testing::Message() << format.bpp << " bits, " << rows << " rows, "
                                                    << left << ".." << right);
                    PatternedCanvas c(width, rows, format.bpp, palette);
                    const RECT fill = {left, 1, right, 4};
                    for (const RECT& part : clipParts)
                        for (int y = std::max(fill.top, part.top);
                             y < std::min(fill.bottom, part.bottom); ++y)
                            for (int x = std::max(fill.left, part.left);
                                 x < std::min(fill.right, part.right); ++x)
                                setRawPixel(c.expectedRow(y), x, format.bpp, format.value);
                    selectClip(c.dc, clipParts);
                    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
                    ASSERT_EQ(FillRect(c.dc, &fill, red), 1);
                    DeleteObject(red);
                    EXPECT_EQ(c.bytes(), c.expected);
                }
}

// A fill larger than a core's cache (a printer page at full resolution) takes another road to
// memory: it must still write exactly its own bytes, from rows that start anywhere in a word.
TEST(EdgeRules, FillRectLargerThanTheCacheSetsExactlyItsPixels) {
    constexpr int width = 3001, height = 2900;
    const RECT fill = {3, 1, width - 3, height - 1};
    for (const int rows : {height, -height}) {
        SCOPED_TRACE(testing::Message() << rows << " rows");
        PatternedCanvas c(width, rows, 32, {});
        for (int y = fill.top; y < fill.bottom; ++y)
            for (int x = fill.left; x < fill.right; ++x)
                setRawPixel(c.expectedRow(y), x, 32, 0xFF0000);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        ASSERT_EQ(FillRect(c.dc, &fill, red), 1);
        DeleteObject(red);
        EXPECT_TRUE(c.bytes() == c.expected);
    }
}

// One-pixel lines write their pixels straight into the rows: every format gets exactly the dash
// and gap pixels inside the clip, whether the clip is one rectangle or cut into pieces, and
// every other byte stays as it was.
TEST(Pens, CosmeticLinesSetExactlyTheirPixelsOnEveryFormat) {
    struct Format {
        int bpp;
        uint32_t value; // what a red pixel holds (a black one holds 0)
    };
    const Format formats[] = {{1, 1}, {4, 1}, {8, 1}, {16, 0x7C00}, {24, 0xFF0000}, {32, 0xFF0000}};
    const std::vector<RGBQUAD> palette = {{0, 0, 0, 0}, {0, 0, 255, 0}};
    constexpr int width = 37, height = 5;
    const std::vector<RECT> one = {{2, 0, 30, 4}};
    const std::vector<RECT> pieces = {{0, 0, 20, 5}, {23, 1, 37, 5}};
    for (const Format& format : formats)
        for (const int rows : {height, -height})
            for (const std::vector<RECT>* clipParts : {&one, &pieces}) {
                SCOPED_TRACE(testing::Message() << format.bpp << " bits, " << rows << " rows, "
                                                << clipParts->size() << " clip rectangles");
                PatternedCanvas c(width, rows, format.bpp, palette);
                const auto inClip = [&](int x, int y) {
                    for (const RECT& part : *clipParts)
                        if (x >= part.left && x < part.right && y >= part.top && y < part.bottom)
                            return true;
                    return false;
                };
                // A dotted line with opaque gaps along row 0 (the end point left out), and a
                // solid diagonal from (0, 4) up to (4, 0).
                for (int x = 0; x < width - 1; ++x)
                    if (inClip(x, 0))
                        setRawPixel(c.expectedRow(0), x, format.bpp, x % 6 < 3 ? format.value : 0);
                for (int i = 0; i < 4; ++i)
                    if (inClip(i, 4 - i))
                        setRawPixel(c.expectedRow(4 - i), i, format.bpp, format.value);
                selectClip(c.dc, *clipParts);
                {
                    Tools dotted(c.dc, CreatePen(PS_DOT, 1, RGB(255, 0, 0)), nullptr);
                    SetBkMode(c.dc, OPAQUE);
                    SetBkColor(c.dc, RGB(0, 0, 0));
                    MoveToEx(c.dc, 0, 0, nullptr);
                    LineTo(c.dc, width - 1, 0);
                }
                Tools solid(c.dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), nullptr);
                MoveToEx(c.dc, 0, 4, nullptr);
                LineTo(c.dc, 4, 0);
                EXPECT_EQ(c.bytes(), c.expected);
            }
}

// Solid one-pixel lines lying wholly inside a clip of one rectangle set the very pixels they set
// under the same clip with a far-off pixel added (which makes every pixel be tested against the
// clip's pieces): lines of every slope and direction, short and long, on every format.
TEST(Pens, SolidLinesInsideOneClipRectangleAsUnderAClipOfPieces) {
    const int depths[] = {1, 4, 8, 16, 24, 32};
    const std::vector<RGBQUAD> palette = {{0, 0, 0, 0}, {0, 0, 255, 0}};
    constexpr int width = 41, height = 23;
    const RECT inside = {3, 2, 38, 21};
    for (const int bpp : depths)
        for (const int rows : {height, -height}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << rows << " rows");
            PatternedCanvas one(width, rows, bpp, palette), pieces(width, rows, bpp, palette);
            selectClip(one.dc, {inside});
            selectClip(pieces.dc, {inside, {0, 0, 1, 1}});
            for (PatternedCanvas* c : {&one, &pieces}) {
                Tools pen(c->dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), nullptr);
                // From the middle to points round the clip's edge and back, and a short run.
                for (int x = 3; x < 38; x += 4)
                    for (const int y : {2, 20}) {
                        MoveToEx(c->dc, 20, 11, nullptr);
                        LineTo(c->dc, x, y);
                        LineTo(c->dc, 20 - (x - 20) / 2, 11);
                    }
                for (int y = 2; y < 21; y += 3)
                    for (const int x : {3, 37}) {
                        MoveToEx(c->dc, x, y, nullptr);
                        LineTo(c->dc, 20, 10);
                    }
                MoveToEx(c->dc, 36, 19, nullptr);
                LineTo(c->dc, 37, 20);
            }
            EXPECT_NE(one.bytes(), one.expected);
            EXPECT_EQ(one.bytes(), pieces.bytes());
        }
}

// A one-pixel line that starts or ends far outside the bitmap sets the pixels inside that the
// same line sets on a bitmap large enough to hold it whole, at every slope and direction.
TEST(Pens, CosmeticLinesReachingInFromFarAwayKeepTheirPixels) {
    constexpr int dx = 180, dy = 130;
    const POINT lines[][2] = {{{-150, -97}, {33, 17}},  {{-123, 29}, {71, 3}},
                              {{200, -50}, {-40, 44}},  {{17, -130}, {22, 160}},
                              {{39, 29}, {-171, -113}}, {{-90, 160}, {210, -121}},
                              {{5, 150}, {6, -125}},    {{-177, 7}, {215, 8}}};
    for (const auto& line : lines) {
        SCOPED_TRACE(testing::Message()
                     << line[0].x << ", " << line[0].y << " to " << line[1].x << ", " << line[1].y);
        Canvas small(40, 30), whole(400, 300);
        for (Canvas* c : {&small, &whole}) {
            const int shift = c == &whole ? 1 : 0;
            Tools pen(c->dc, CreatePen(PS_SOLID, 1, ink), nullptr);
            MoveToEx(c->dc, line[0].x + shift * dx, line[0].y + shift * dy, nullptr);
            LineTo(c->dc, line[1].x + shift * dx, line[1].y + shift * dy);
        }
        EXPECT_EQ(small.picture(ink), whole.picture(ink, dx, dy, 40, 30));
    }
}

// Polylines round the bitmap whose lines pass far beside it, nearly parallel to its edges: their
// steps would reach it only millions of lengths past their ends. Nothing is set, and the first
// step inside is found without arithmetic that overflows (as a chord from a metafile once did).
TEST(Pens, LinesPassingFarBesideTheBitmapSetNothing) {
    const POINT around[][4] = {
        {{-60000000, 0}, {-59999999, 30000000}, {60000000, 30000000}, {59999999, -30000000}},
        {{0, -60000000}, {30000000, -59999999}, {30000000, 60000000}, {-30000000, 59999999}},
        {{-1, 3}, {-2, 33554431}, {33554431, 33554431}, {33554431, -33554431}}};
    for (const auto& points : around) {
        SCOPED_TRACE(testing::Message() << points[0].x << ", " << points[0].y);
        Canvas c(16, 16);
        Tools pen(c.dc, CreatePen(PS_SOLID, 1, ink), nullptr);
        EXPECT_EQ(Polyline(c.dc, points, 4), TRUE);
        EXPECT_EQ(c.count(ink), 0);
    }
}

TEST(Clipping, UnderAWorldTransformTheClipStaysInDevicePixels) {
    Canvas c(12, 12);
    HBRUSH b = CreateSolidBrush(paint);
    SetGraphicsMode(c.dc, GM_ADVANCED);
    const XFORM scale = {2, 0, 0, 2, 1, 1};
    ASSERT_EQ(SetWorldTransform(c.dc, &scale), TRUE);
    HRGN clip = CreateRectRgn(0, 0, 6, 12); // device pixels
    EXPECT_EQ(SelectClipRgn(c.dc, clip), SIMPLEREGION);
    const RECT r = {0, 0, 4, 4}; // device 1..9
    FillRect(c.dc, &r, b);
    EXPECT_EQ(c.box(paint).left, 1);
    EXPECT_EQ(c.box(paint).top, 1);
    EXPECT_EQ(c.box(paint).right, 6);
    EXPECT_EQ(c.box(paint).bottom, 9);
    EXPECT_EQ(c.count(paint), 5 * 8);
    // The clip box answers in logical units.
    RECT box{};
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, -1);
    EXPECT_EQ(box.right, 3);
    EXPECT_EQ(box.bottom, 6);
    // IntersectClipRect takes logical units.
    IntersectClipRect(c.dc, 0, 0, 1, 1); // device 1..3
    HRGN now = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetClipRgn(c.dc, now), 1);
    RECT nowBox{};
    GetRgnBox(now, &nowBox);
    EXPECT_EQ(nowBox.left, 1);
    EXPECT_EQ(nowBox.right, 3);
    const RECT inside = {0, 0, 1, 1}, outside = {2, 2, 3, 3};
    EXPECT_EQ(RectVisible(c.dc, &inside), TRUE);
    EXPECT_EQ(RectVisible(c.dc, &outside), FALSE);
    // A rotation: the clip still holds.
    const XFORM turn = {0, 1, -1, 0, 12, 0};
    SetWorldTransform(c.dc, &turn);
    SelectClipRgn(c.dc, clip);
    Canvas fresh(1, 1);
    const RECT big = {0, 0, 12, 12};
    FillRect(c.dc, &big, b);
    EXPECT_EQ(c.at(8, 8), 0xFFFFFFu);
    EXPECT_EQ(c.at(3, 3), paint);
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(GetClipRgn(c.dc, now), 0);
    DeleteObject(now);
    DeleteObject(clip);
    DeleteObject(b);
}

TEST(Transforms, DegenerateOrRefusedTransformsFail) {
    Canvas c(4, 4);
    const XFORM scale = {2, 0, 0, 2, 0, 0};
    EXPECT_EQ(SetWorldTransform(c.dc, &scale), FALSE); // compatible mode
    SetGraphicsMode(c.dc, GM_ADVANCED);
    const XFORM flat = {1, 2, 2, 4, 0, 0};
    const XFORM nan = {std::nanf(""), 0, 0, 1, 0, 0};
    EXPECT_EQ(SetWorldTransform(c.dc, &flat), FALSE);
    EXPECT_EQ(SetWorldTransform(c.dc, &nan), FALSE);
    EXPECT_EQ(SetWorldTransform(c.dc, nullptr), FALSE);
    ASSERT_EQ(SetWorldTransform(c.dc, &scale), TRUE);
    const XFORM shift = {1, 0, 0, 1, 5, 0};
    ASSERT_EQ(ModifyWorldTransform(c.dc, &shift, MWT_LEFTMULTIPLY), TRUE);
    XFORM now{};
    GetWorldTransform(c.dc, &now);
    EXPECT_FLOAT_EQ(now.eDx, 10); // shift first, then the scale
    EXPECT_EQ(ModifyWorldTransform(c.dc, &flat, MWT_RIGHTMULTIPLY), FALSE);
    EXPECT_EQ(SetGraphicsMode(c.dc, GM_COMPATIBLE), 0); // not while the transform is in use
    EXPECT_EQ(GetGraphicsMode(c.dc), GM_ADVANCED);
    EXPECT_EQ(ModifyWorldTransform(c.dc, nullptr, MWT_IDENTITY), TRUE);
    GetWorldTransform(c.dc, &now);
    EXPECT_FLOAT_EQ(now.eM11, 1);
    EXPECT_EQ(SetGraphicsMode(c.dc, 3), 0);
}

TEST(Transforms, AnisotropicMappingWithOriginsAndExtents) {
    Canvas c(20, 20);
    EXPECT_EQ(SetMapMode(c.dc, MM_ANISOTROPIC), MM_TEXT);
    SetWindowOrgEx(c.dc, 100, 100, nullptr);
    SetWindowExtEx(c.dc, 1000, 1000, nullptr);
    SetViewportOrgEx(c.dc, 2, 2, nullptr);
    SetViewportExtEx(c.dc, 10, -10, nullptr); // y up
    POINT p[2] = {{100, 100}, {1100, 600}};
    ASSERT_EQ(LPtoDP(c.dc, p, 2), TRUE);
    EXPECT_EQ(p[0].x, 2);
    EXPECT_EQ(p[0].y, 2);
    EXPECT_EQ(p[1].x, 12);
    EXPECT_EQ(p[1].y, -3);
    ASSERT_EQ(DPtoLP(c.dc, p, 2), TRUE);
    EXPECT_EQ(p[1].x, 1100);
    EXPECT_EQ(SetViewportExtEx(c.dc, 0, 5, nullptr), FALSE);
    HBRUSH b = CreateSolidBrush(paint);
    const RECT r = {100, 100, 600, -400}; // device (2,2)..(7,7)
    FillRect(c.dc, &r, b);
    EXPECT_EQ(c.count(paint), 25);
    EXPECT_EQ(c.box(paint).left, 2);
    // MM_TEXT resets the extents; unsupported modes are refused.
    SetMapMode(c.dc, MM_TEXT);
    SIZE ext{};
    GetViewportExtEx(c.dc, &ext);
    EXPECT_EQ(ext.cx, 1);
    EXPECT_EQ(SetMapMode(c.dc, MM_LOMETRIC), 0);
    DeleteObject(b);
}

TEST(Transforms, OffsetOriginsStopAtTheEndsOfTheRange) {
    Canvas c(4, 4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(OffsetWindowOrgEx(c.dc, INT_MAX, INT_MIN, nullptr), TRUE);
        EXPECT_EQ(OffsetViewportOrgEx(c.dc, INT_MIN, INT_MAX, nullptr), TRUE);
    }
    POINT window{}, viewport{};
    GetWindowOrgEx(c.dc, &window);
    GetViewportOrgEx(c.dc, &viewport);
    EXPECT_EQ(window.x, INT_MAX);
    EXPECT_EQ(window.y, INT_MIN);
    EXPECT_EQ(viewport.x, INT_MIN);
    EXPECT_EQ(viewport.y, INT_MAX);
    OffsetWindowOrgEx(c.dc, -1, 1, &window);
    GetWindowOrgEx(c.dc, &viewport);
    EXPECT_EQ(viewport.x, INT_MAX - 1);
    EXPECT_EQ(viewport.y, INT_MIN + 1);
}

TEST(Regions, CombinationsKindsAndData) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    struct {
        int mode, kind;
        RECT box;
        bool has7, has12, has2;
    } cases[] = {{RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, true, false, false},
                 {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, true, true, true},
                 {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, false, true, true},
                 {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, false, false, true},
                 {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, true, false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << c.mode;
        RECT box{};
        GetRgnBox(out, &box);
        EXPECT_TRUE(EqualRect(&box, &c.box)) << c.mode;
        EXPECT_EQ(PtInRegion(out, 7, 7), c.has7 ? TRUE : FALSE) << c.mode;
        EXPECT_EQ(PtInRegion(out, 12, 12), c.has12 ? TRUE : FALSE) << c.mode;
        EXPECT_EQ(PtInRegion(out, 2, 2), c.has2 ? TRUE : FALSE) << c.mode;
    }
    EXPECT_EQ(CombineRgn(out, a, b, 9), ERROR);
    EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_AND), ERROR);

    // Region data round trip, and malformed data refused.
    CombineRgn(out, a, b, RGN_XOR);
    const DWORD size = GetRegionData(out, 0, nullptr);
    std::vector<uint8_t> data(size);
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    ASSERT_EQ(GetRegionData(out, size, rd), size);
    EXPECT_EQ(GetRegionData(out, size - 1, rd), 0u);
    HRGN copy = ExtCreateRegion(nullptr, size, rd);
    EXPECT_EQ(EqualRgn(copy, out), TRUE);
    rd->rdh.nCount = 0x10000000;
    EXPECT_EQ(ExtCreateRegion(nullptr, size, rd), nullptr);
    EXPECT_EQ(ExtCreateRegion(nullptr, 8, rd), nullptr);
    // Polygon regions: a square and two overlapping squares in both fill modes.
    const POINT square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    HRGN poly = CreatePolygonRgn(square, 4, ALTERNATE);
    RECT pbox{};
    EXPECT_EQ(GetRgnBox(poly, &pbox), SIMPLEREGION);
    const RECT fourByFour = {0, 0, 4, 4};
    EXPECT_TRUE(EqualRect(&pbox, &fourByFour));
    const POINT two[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {4, 4}, {12, 4}, {12, 12}, {4, 12}};
    const INT counts[] = {4, 4};
    HRGN alternate = CreatePolyPolygonRgn(two, counts, 2, ALTERNATE);
    HRGN winding = CreatePolyPolygonRgn(two, counts, 2, WINDING);
    EXPECT_EQ(PtInRegion(alternate, 6, 6), FALSE);
    EXPECT_EQ(PtInRegion(winding, 6, 6), TRUE);
    EXPECT_EQ(CreatePolygonRgn(square, 1, ALTERNATE), nullptr);
    EXPECT_EQ(CreatePolygonRgn(square, 4, 7), nullptr);
    for (HRGN r : {poly, alternate, winding})
        DeleteObject(r);
    EXPECT_EQ(OffsetRgn(copy, 100, 0), COMPLEXREGION);
    EXPECT_EQ(PtInRegion(copy, 102, 2), TRUE);
    // An offset that would carry the region past the end of the range leaves it where it was.
    RECT before{}, after{};
    GetRgnBox(copy, &before);
    EXPECT_EQ(OffsetRgn(copy, INT_MAX, 0), ERROR);
    EXPECT_EQ(OffsetRgn(copy, 0, INT_MIN), ERROR);
    GetRgnBox(copy, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(PtInRegion(copy, 102, 2), TRUE);
    for (HRGN r : {a, b, out, copy})
        DeleteObject(r);
}

TEST(Shapes, RoundRectChordPieBeziersAndPixels) {
    Canvas r(12, 10);
    {
        Tools t(r.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
        RoundRect(r.dc, 0, 0, 12, 10, 6, 6);
        EXPECT_EQ(r.picture(ink),
                  (Picture{"..########..", ".#........#.", "#..........#", "#..........#",
                           "#..........#", "#..........#", "#..........#", "#..........#",
                           ".#........#.", "..########.."}));
    }
    // Chord and pie of the upper half: the chord closes with a straight line, the pie at the
    // centre; both fill only above the middle.
    for (bool pie : {false, true}) {
        Canvas c(21, 21);
        Tools t(c.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
        if (pie)
            Pie(c.dc, 0, 0, 21, 21, 20, 10, 0, 10);
        else
            Chord(c.dc, 0, 0, 21, 21, 20, 10, 0, 10);
        EXPECT_EQ(c.box(ink).top, 0) << pie;
        EXPECT_LE(c.box(ink).bottom, 11) << pie;
        EXPECT_EQ(c.at(10, 5), paint) << pie;
        EXPECT_EQ(c.at(10, 15), 0xFFFFFFu) << pie;
        EXPECT_EQ(c.at(10, 10), ink) << pie; // the closing line runs through the centre
    }
    // A Bézier from (0,10) to (20,10) pulled up to y 0 stays inside its control polygon, keeps
    // its end points (but not the last pixel) and updates the position only in the "To" form.
    Canvas b(21, 11);
    Tools t(b.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
    const POINT curve[] = {{0, 10}, {0, 0}, {20, 0}, {20, 10}};
    ASSERT_EQ(PolyBezier(b.dc, curve, 4), TRUE);
    EXPECT_EQ(b.at(0, 10), ink);
    EXPECT_EQ(b.at(20, 10), 0xFFFFFFu);
    EXPECT_TRUE(b.at(10, 2) == ink || b.at(10, 3) == ink); // the curve's top is at y 2.5
    EXPECT_EQ(PolyBezier(b.dc, curve, 3), FALSE);
    MoveToEx(b.dc, 0, 10, nullptr);
    ASSERT_EQ(PolyBezierTo(b.dc, curve + 1, 3), TRUE);
    const POINT steps[] = {{5, 5}, {5, 0}};
    ASSERT_EQ(PolylineTo(b.dc, steps, 2), TRUE);
    POINT p{};
    GetCurrentPositionEx(b.dc, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 0);
    // SetPixel answers the colour set (the nearest the bitmap holds); PatBlt fills with the brush.
    EXPECT_EQ(SetPixel(b.dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(b.dc, 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(SetPixel(b.dc, 50, 1, 0), CLR_INVALID);
    ASSERT_EQ(PatBlt(b.dc, 2, 2, 2, 2, PATCOPY), TRUE);
    EXPECT_EQ(b.count(paint), 4);
    EXPECT_EQ(PatBlt(b.dc, 0, 0, 1, 1, SRCCOPY), FALSE);
    SelectObject(b.dc, GetStockObject(NULL_BRUSH));
    ASSERT_EQ(PatBlt(b.dc, 0, 0, 21, 11, PATCOPY), TRUE); // a hollow brush paints nothing
    EXPECT_EQ(b.count(paint), 4);
    SelectObject(b.dc, t.brush);
}

TEST(Paths, RecordedFiguresAreFilledStrokedOrClipped) {
    Canvas c(12, 12);
    Tools t(c.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
    ASSERT_EQ(BeginPath(c.dc), TRUE);
    MoveToEx(c.dc, 2, 2, nullptr);
    LineTo(c.dc, 10, 2);
    LineTo(c.dc, 10, 10);
    LineTo(c.dc, 2, 10);
    EXPECT_EQ(CloseFigure(c.dc), TRUE);
    EXPECT_EQ(FillPath(c.dc), FALSE); // still recording
    ASSERT_EQ(EndPath(c.dc), TRUE);
    EXPECT_EQ(c.count(ink), 0); // nothing drawn while recording
    ASSERT_EQ(FillPath(c.dc), TRUE);
    EXPECT_EQ(c.count(paint), 64);
    EXPECT_EQ(c.box(paint).left, 2);
    EXPECT_EQ(FillPath(c.dc), FALSE); // the path is used up

    // The outline of a recorded rectangle, then the same figure as the clip.
    Canvas s(12, 12);
    Tools ts(s.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
    BeginPath(s.dc);
    Rectangle(s.dc, 2, 2, 8, 8);
    EndPath(s.dc);
    ASSERT_EQ(StrokePath(s.dc), TRUE);
    EXPECT_EQ(s.at(2, 2), ink);
    EXPECT_EQ(s.at(5, 8), ink);
    EXPECT_EQ(s.at(5, 5), 0xFFFFFFu);
    BeginPath(s.dc);
    Rectangle(s.dc, 0, 0, 4, 4);
    EndPath(s.dc);
    ASSERT_EQ(SelectClipPath(s.dc, RGN_COPY), TRUE);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    const RECT all = {0, 0, 12, 12};
    FillRect(s.dc, &all, green);
    EXPECT_EQ(s.count(RGB(0, 255, 0)), 16);
    DeleteObject(green);
    EXPECT_EQ(AbortPath(s.dc), TRUE);
    EXPECT_EQ(StrokeAndFillPath(s.dc), FALSE);
}

TEST(Robustness, HugeCoordinatesFinishQuickly) {
    Canvas c(16, 16);
    Tools t(c.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
    MoveToEx(c.dc, INT_MIN, INT_MIN, nullptr);
    EXPECT_EQ(LineTo(c.dc, INT_MAX, INT_MAX), TRUE);
    EXPECT_EQ(Ellipse(c.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX), TRUE);
    EXPECT_EQ(Rectangle(c.dc, -2000000000, -5, 2000000000, 5), TRUE);
    const POINT far[] = {{-2000000000, 0}, {2000000000, 15}, {0, 2000000000}};
    EXPECT_EQ(Polygon(c.dc, far, 3), TRUE);
    const POINT ends[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
    EXPECT_EQ(Polygon(c.dc, ends, 3), TRUE);
    EXPECT_EQ(Arc(c.dc, 0, 0, 0, 0, 1, 1, 1, 1), TRUE);
    EXPECT_GT(c.count(ink), 0);

    // Corner sizes at the negative end of the range round as the largest corners.
    Canvas r(16, 16);
    Tools rt(r.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
    EXPECT_EQ(RoundRect(r.dc, 2, 2, 14, 14, INT_MIN, INT_MIN), TRUE);
    Canvas e(16, 16);
    Tools et(e.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(paint));
    EXPECT_EQ(RoundRect(e.dc, 2, 2, 14, 14, 12, 12), TRUE);
    EXPECT_EQ(r.picture(ink), e.picture(ink));
}

} // namespace
