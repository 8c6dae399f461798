// Metafiles built record by record in the tests, played into 32-bit DIB sections, checked by
// their pixels.
#include "gdi_fixture.h"
#include "platform/metafile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

using gdi_test::Canvas;

namespace {

constexpr win::COLORREF white = 0xFFFFFF;
constexpr win::COLORREF red = win::RGB(255, 0, 0);
constexpr win::COLORREF green = win::RGB(0, 255, 0);
constexpr win::COLORREF blue = win::RGB(0, 0, 255);
// A set top bit in an EMR_SELECTOBJECT index names a stock object, so stock | NULL_PEN selects the
// stock null pen.
constexpr uint32_t stock = 0x80000000;

// The int overload keeps the two's complement bits of v; the float overload below keeps its IEEE
// bits, which the XFORM fields of the transform records need.
uint32_t word(int32_t v) {
    return static_cast<uint32_t>(v);
}
uint32_t word(float v) {
    return std::bit_cast<uint32_t>(v);
}

// Metafile fields are little-endian, so the low byte goes first.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// This overwrites a field in place, for counts and sizes known only after all records are written.
void patch32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bottom-up 32-bit DIB: header then rows, `rows` given top row first.
std::vector<uint8_t> dib32(const std::vector<std::vector<win::COLORREF>>& rows) {
    // The 40-byte BITMAPINFOHEADER holds size, width, a positive (bottom-up) height, one plane and
    // 32 bits, then six zero fields. The rows are written last row first, and each pixel is stored
    // as blue, green, red and a zero byte; a 2 x 2 image makes 40 + 16 = 56 bytes.
    std::vector<uint8_t> b;
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    put32(b, 40);
    put32(b, word(w));
    put32(b, word(h));
    put16(b, 1);
    put16(b, 32);
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    for (int y = h - 1; y >= 0; --y)
        for (win::COLORREF c : rows[static_cast<size_t>(y)])
            put32(b, win::GetBValue(c) | (win::GetGValue(c) << 8) | (win::GetRValue(c) << 16));
    return b;
}

// An enhanced metafile of `width` x `height` reference pixels at 10 pixels per millimetre, so
// that played into a rectangle of the same size one logical unit is one pixel.
class Emf {
public:
    // The 108-byte header holds bounds in pixels, then a frame in hundredths of a millimetre
    // (width * 10 at 10 pixels per mm), the signature and version. nBytes and nRecords at offsets
    // 48 and 52 are patched later. The twelve values that follow give a device of 1000 x 1000
    // pixels over 100 x 100 mm. records_ starts at 1 for the header.
    Emf(int width, int height, uint16_t handles = 8) {
        put32(b_, win::EMR_HEADER);
        put32(b_, 108);
        for (int32_t v : {0, 0, width, height, 0, 0, width * 10, height * 10})
            put32(b_, word(v));
        put32(b_, win::ENHMETA_SIGNATURE);
        put32(b_, 0x10000);
        put32(b_, 0); // bytes, patched
        put32(b_, 0); // records, patched
        put16(b_, handles);
        put16(b_, 0);
        for (uint32_t v : {0u, 0u, 0u, 1000u, 1000u, 100u, 100u, 0u, 0u, 0u, 0u, 0u})
            put32(b_, v);
        records_ = 1;
    }
    // The record size is 8 bytes plus 4 per word plus the tail, with no padding, so tails must
    // come in whole words; a rectangle makes 8 + 16 = 24 bytes.
    Emf& add(uint32_t type, std::initializer_list<uint32_t> words,
             const std::vector<uint8_t>& tail = {}) {
        put32(b_, type);
        put32(b_, static_cast<uint32_t>(8 + 4 * words.size() + tail.size()));
        for (uint32_t w : words)
            put32(b_, w);
        b_.insert(b_.end(), tail.begin(), tail.end());
        ++records_;
        return *this;
    }
    Emf& brush(uint32_t index, win::COLORREF color) {
        return add(win::EMR_CREATEBRUSHINDIRECT, {index, win::BS_SOLID, color, 0});
    }
    Emf& pen(uint32_t index, int width, win::COLORREF color) {
        return add(win::EMR_CREATEPEN, {index, win::PS_SOLID, word(width), 0, color});
    }
    Emf& select(uint32_t index) { return add(win::EMR_SELECTOBJECT, {index}); }
    Emf& rectangle(int l, int t, int r, int b) {
        return add(win::EMR_RECTANGLE, {word(l), word(t), word(r), word(b)});
    }
    // Red fill without an outline.
    Emf& redFill() { return brush(1, red).select(1).select(stock | win::NULL_PEN); }
    // A copy is finished so the builder can still be extended. EMR_EOF holds the entry count,
    // entries starting at offset 16, the entries, and its own size again at the end. nBytes is
    // patched to the final size, and nRecords to records_ + 1 for the EOF. Emf(10,
    // 10).rectangle(...) thus makes 108 + 24 + 20 = 152 bytes.
    std::vector<uint8_t> bytes(const std::vector<win::PALETTEENTRY>& palette = {}) const {
        std::vector<uint8_t> out = b_;
        put32(out, win::EMR_EOF);
        put32(out, static_cast<uint32_t>(20 + 4 * palette.size()));
        put32(out, static_cast<uint32_t>(palette.size()));
        put32(out, 16);
        for (const win::PALETTEENTRY& e : palette)
            put32(out, e.peRed | (e.peGreen << 8) | (e.peBlue << 16) | (e.peFlags << 24));
        put32(out, static_cast<uint32_t>(20 + 4 * palette.size()));
        patch32(out, 48, static_cast<uint32_t>(out.size()));
        patch32(out, 52, records_ + 1);
        return out;
    }
    win::HENHMETAFILE load() const {
        const std::vector<uint8_t> b = bytes();
        return win::SetEnhMetaFileBits(static_cast<win::UINT>(b.size()), b.data());
    }

private:
    std::vector<uint8_t> b_;
    uint32_t records_ = 0;
};

// Windows metafile bits: the 18-byte header and records of 16-bit parameters.
class Wmf {
public:
    // The 18-byte header holds type 1 (memory), a header size of 9 words, version 0x300, the file
    // size in words at offset 6 (patched later), the object count and two zero fields. The first
    // record therefore starts at offset 18.
    explicit Wmf(uint16_t objects = 4) {
        put16(b_, 1);
        put16(b_, 9);
        put16(b_, 0x300);
        put32(b_, 0); // size in words, patched
        put16(b_, objects);
        put32(b_, 0);
        put16(b_, 0);
    }
    // A record's size counts 16-bit words: 3 for the DWORD size and the function, plus one per
    // parameter and half the tail's bytes. A rectangle makes 3 + 4 = 7 words. Each parameter keeps
    // only its low 16 bits.
    Wmf& add(uint16_t function, std::initializer_list<int> params,
             const std::vector<uint8_t>& tail = {}) {
        put32(b_, static_cast<uint32_t>(3 + params.size() + tail.size() / 2));
        put16(b_, function);
        for (int p : params)
            put16(b_, static_cast<uint16_t>(p));
        b_.insert(b_.end(), tail.begin(), tail.end());
        return *this;
    }
    // The colour goes in as two words, low half first.
    Wmf& brush(win::COLORREF color) {
        return add(win::META_CREATEBRUSHINDIRECT,
                   {win::BS_SOLID, int(color & 0xFFFF), int(color >> 16), 0});
    }
    // The parameters of a Windows metafile record are stored in reverse order, so the rectangle
    // becomes bottom, right, top, left.
    Wmf& rectangle(int l, int t, int r, int b) { return add(win::META_RECTANGLE, {b, r, t, l}); }
    // A 3-word META_EOF ends the records, and the total size in words is patched at offset 6.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out = b_;
        put32(out, 3);
        put16(out, win::META_EOF);
        patch32(out, 6, static_cast<uint32_t>(out.size() / 2));
        return out;
    }
    win::HENHMETAFILE load(win::LONG mode, win::LONG cx = 0, win::LONG cy = 0) const {
        const std::vector<uint8_t> b = bytes();
        const win::METAFILEPICT picture = {mode, cx, cy, nullptr};
        return win::SetWinMetaFileBits(static_cast<win::UINT>(b.size()), b.data(), nullptr,
                                       &picture);
    }

private:
    std::vector<uint8_t> b_;
};

// Plays and deletes the metafile; answers PlayEnhMetaFile's result.
win::BOOL play(Canvas& canvas, win::HENHMETAFILE metafile, win::RECT rect) {
    const win::BOOL played = win::PlayEnhMetaFile(canvas.dc, metafile, &rect);
    win::DeleteEnhMetaFile(metafile);
    return played;
}

void expectBox(const win::RECT& got, const win::RECT& want) {
    // Shape edges may differ from GDI by one pixel.
    EXPECT_NEAR(got.left, want.left, 1);
    EXPECT_NEAR(got.top, want.top, 1);
    EXPECT_NEAR(got.right, want.right, 1);
    EXPECT_NEAR(got.bottom, want.bottom, 1);
}

TEST(MetafilePlay, FilledRectangleAtOneToOne) {
    Canvas canvas(40, 40, 32);
    Emf emf(40, 40);
    // In a 40 x 40 picture played onto 40 x 40 pixels, logical and device coordinates agree.
    emf.redFill().rectangle(10, 10, 30, 20);
    ASSERT_TRUE(play(canvas, emf.load(), {0, 0, 40, 40}));
    expectBox(canvas.box(red), {10, 10, 30, 20});
    EXPECT_EQ(canvas.at(20, 15), red);
    EXPECT_EQ(canvas.at(5, 5), white);
}

TEST(MetafilePlay, PolygonLineAndOutline) {
    Canvas canvas(40, 40, 32);
    Emf emf(40, 40);
    emf.brush(1, blue).select(1).select(stock | win::NULL_PEN);
    // A triangle in 16-bit points, then a green line in 32-bit points.
    emf.add(win::EMR_POLYGON16, {0, 0, 0, 0, 3, 5 | (5u << 16), 35 | (5u << 16), 5 | (35u << 16)});
    emf.pen(2, 1, green).select(2);
    // The line runs from (2, 38) to (30, 38).
    emf.add(win::EMR_MOVETOEX, {2, 38}).add(win::EMR_LINETO, {30, 38});
    ASSERT_TRUE(play(canvas, emf.load(), {0, 0, 40, 40}));
    EXPECT_EQ(canvas.at(10, 10), blue);
    EXPECT_EQ(canvas.at(30, 30), white);
    expectBox(canvas.box(blue), {5, 5, 35, 35});
    EXPECT_EQ(canvas.at(2, 38), green);
    EXPECT_EQ(canvas.at(29, 38), green);
    EXPECT_EQ(canvas.at(30, 38), white) << "a line leaves out its end point";
}

TEST(MetafilePlay, ShapeRecordsInBothPointSizes) {
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint32_t> words;
        win::RECT box;
        win::POINT empty; // a pixel inside the box that stays white
    };
    // This packs a 16-bit point with x in the low half and y in the high half.
    const auto pt16 = [](uint32_t x, uint32_t y) { return x | (y << 16); };
    const std::vector<Case> cases = {
        {"polygon",
         win::EMR_POLYGON,
         {0, 0, 0, 0, 3, 4, 4, 36, 4, 4, 36},
         {4, 4, 36, 36},
         {30, 30}},
        {"two figures",
         win::EMR_POLYPOLYGON16,
         {0, 0, 0, 0, 2, 8, 4, 4, pt16(2, 2), pt16(12, 2), pt16(12, 12), pt16(2, 12), pt16(20, 20),
          pt16(30, 20), pt16(30, 30), pt16(20, 30)},
         {2, 2, 30, 30},
         {16, 16}},
        {"two figures of 32-bit points",
         win::EMR_POLYPOLYGON,
         {0, 0, 0, 0, 2, 6, 3, 3, 2, 2, 12, 2, 2, 12, 20, 20, 30, 20, 30, 30},
         {2, 2, 30, 30},
         {16, 16}},
        {"ellipse", win::EMR_ELLIPSE, {4, 4, 36, 36}, {4, 4, 36, 36}, {5, 5}},
        {"rounded rectangle", win::EMR_ROUNDRECT, {4, 4, 36, 36, 16, 16}, {4, 4, 36, 36}, {4, 4}},
        {"pie", win::EMR_PIE, {4, 4, 36, 36, 36, 20, 20, 4}, {20, 4, 36, 21}, {35, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(40, 40, 32);
        Emf emf(40, 40);
        std::vector<uint8_t> tail;
        for (uint32_t w : c.words)
            put32(tail, w);
        // The record's words go in as its tail because the shape records differ in length. Each
        // case draws with redFill, so the fill has no outline that could widen the box. For the
        // pie, the radials at (36, 20) and (20, 4) leave the upper-right quarter, which matches
        // its box.
        emf.redFill().add(c.type, {}, tail);
        ASSERT_TRUE(play(canvas, emf.load(), {0, 0, 40, 40}));
        expectBox(canvas.box(red), c.box);
        EXPECT_EQ(canvas.at(c.empty.x, c.empty.y), white);
    }
}

TEST(MetafilePlay, FrameMapsOntoTheRectangle) {
    Canvas canvas(80, 80, 32);
    Emf emf(40, 40);
    emf.redFill().rectangle(10, 10, 30, 20);
    // The 40 x 40 frame maps onto an 80 x 80 rectangle starting at y = 10, a scale of 2, so (10,
    // 10, 30, 20) lands on (20, 30, 60, 50).
    ASSERT_TRUE(play(canvas, emf.load(), {0, 10, 80, 90}));
    expectBox(canvas.box(red), {20, 30, 60, 50});
}

TEST(MetafilePlay, MappingAndWorldTransforms) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> records;
        win::RECT box;
    };
    // Each box is the rectangle (10, 10, 30, 20) after the records. A window of 100 on a viewport
    // of 40 scales it by 0.4, giving (4, 4, 12, 8). In the quarter turn x' = -y + 40 and y' = x,
    // so x 10 to 30 becomes y' 10 to 30 and y 10 to 20 becomes x' 20 to 30.
    const std::vector<Case> cases = {
        {"anisotropic window onto viewport",
         {{win::EMR_SETMAPMODE, {win::MM_ANISOTROPIC}},
          {win::EMR_SETWINDOWEXTEX, {100, 100}},
          {win::EMR_SETVIEWPORTEXTEX, {40, 40}}},
         {4, 4, 12, 8}},
        {"window origin moves the picture",
         {{win::EMR_SETWINDOWORGEX, {word(-5), word(-7)}}},
         {15, 17, 35, 27}},
        {"world translation",
         {{win::EMR_SETWORLDTRANSFORM, {word(1.f), 0, 0, word(1.f), word(4.f), word(6.f)}}},
         {14, 16, 34, 26}},
        {"world quarter turn",
         {{win::EMR_SETWORLDTRANSFORM, {0, word(1.f), word(-1.f), 0, word(40.f), 0}}},
         {20, 10, 30, 30}},
        {"modify left-multiplies a scale",
         {{win::EMR_MODIFYWORLDTRANSFORM,
           {word(0.5f), 0, 0, word(0.5f), 0, 0, win::MWT_LEFTMULTIPLY}}},
         {5, 5, 15, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(40, 40, 32);
        Emf emf(40, 40);
        emf.redFill();
        for (const auto& [type, words] : c.records) {
            std::vector<uint8_t> tail;
            for (uint32_t w : words)
                put32(tail, w);
            emf.add(type, {}, tail);
        }
        emf.rectangle(10, 10, 30, 20);
        ASSERT_TRUE(play(canvas, emf.load(), {0, 0, 40, 40}));
        expectBox(canvas.box(red), c.box);
    }
}

TEST(MetafilePlay, SavedStatesComeBackAndTheCallerKeepsItsOwn) {
    Canvas canvas(40, 40, 32);
    win::HBRUSH callerBrush = win::CreateSolidBrush(blue);
    win::HGDIOBJ oldBrush = win::SelectObject(canvas.dc, callerBrush);
    win::SetTextColor(canvas.dc, green);
    // The caller's window of 2 on a viewport of 1 halves its logical units, so 80 logical units
    // cover the 40-pixel canvas.
    win::SetMapMode(canvas.dc, win::MM_ANISOTROPIC);
    win::SetWindowExtEx(canvas.dc, 2, 2, nullptr);
    win::SetViewportExtEx(canvas.dc, 1, 1, nullptr);

    Emf emf(40, 40);
    emf.redFill();
    // Between the save and the first restore come a shift by 20 and a green brush; restoring drops
    // both, so the rectangle is red and unshifted, and no green appears.
    emf.add(win::EMR_SAVEDC, {});
    emf.add(win::EMR_SETWORLDTRANSFORM, {word(1.f), 0, 0, word(1.f), word(20.f), 0});
    emf.brush(2, green).select(2);
    emf.add(win::EMR_RESTOREDC, {word(-1)});
    emf.add(win::EMR_RESTOREDC, {word(-1)}); // beyond the metafile's own saves: refused
    emf.rectangle(0, 0, 10, 10);
    // The caller's rectangle is in its own logical units: 80 x 80 is the whole canvas.
    EXPECT_FALSE(play(canvas, emf.load(), {0, 0, 80, 80}));
    expectBox(canvas.box(red), {0, 0, 10, 10});
    EXPECT_EQ(canvas.count(green), 0);

    // After playing, the caller's brush, text colour, mapping mode, graphics mode and window
    // extent are all as they were before.
    EXPECT_EQ(win::GetCurrentObject(canvas.dc, win::OBJ_BRUSH), callerBrush);
    EXPECT_EQ(win::GetTextColor(canvas.dc), green);
    EXPECT_EQ(win::GetMapMode(canvas.dc), win::MM_ANISOTROPIC);
    EXPECT_EQ(win::GetGraphicsMode(canvas.dc), win::GM_COMPATIBLE);
    win::SIZE ext{};
    win::GetWindowExtEx(canvas.dc, &ext);
    EXPECT_EQ(ext.cx, 2);
    win::SelectObject(canvas.dc, oldBrush);
    EXPECT_TRUE(win::DeleteObject(callerBrush));
}

TEST(MetafilePlay, ClipsStayInsideTheCallersClip) {
    Canvas canvas(40, 40, 32);
    // The caller's own clip keeps x below 30.
    win::IntersectClipRect(canvas.dc, 0, 0, 30, 40);
    Emf emf(40, 40);
    emf.redFill();
    emf.add(win::EMR_INTERSECTCLIPRECT, {0, 0, 40, 20});
    emf.rectangle(0, 0, 40, 40);
    // A region copied over the whole picture replaces the metafile's clip, not the caller's.
    std::vector<uint8_t> region;
    // The region data is a 32-byte header (RDH_RECTANGLES, one rectangle of 16 bytes, bounds 0 to
    // 40) followed by the single rectangle (0, 0, 40, 40).
    for (uint32_t v : {32u, 1u, 1u, 16u, 0u, 0u, 40u, 40u, 0u, 0u, 40u, 40u})
        put32(region, v);
    emf.add(win::EMR_EXTSELECTCLIPRGN, {static_cast<uint32_t>(region.size()), win::RGN_COPY},
            region);
    // The blue rectangle meets only the caller's clip, giving (0, 30, 30, 40), while the red one
    // before it also met the metafile's y < 20.
    emf.brush(2, blue).select(2).rectangle(0, 30, 40, 40);
    ASSERT_TRUE(play(canvas, emf.load(), {0, 0, 40, 40}));
    expectBox(canvas.box(red), {0, 0, 30, 20});
    expectBox(canvas.box(blue), {0, 30, 30, 40});
    EXPECT_EQ(canvas.at(35, 35), white);
}

TEST(MetafilePlay, PathsFillAndStroke) {
    Canvas canvas(40, 40, 32);
    Emf emf(40, 40);
    // Pen 2 is created now but selected only after the fill, so the filled square still has
    // redFill's null pen.
    emf.redFill().pen(2, 3, blue);
    emf.add(win::EMR_BEGINPATH, {});
    emf.add(win::EMR_MOVETOEX, {5, 5}).add(win::EMR_LINETO, {20, 5}).add(win::EMR_LINETO, {20, 20});
    emf.add(win::EMR_LINETO, {5, 20}).add(win::EMR_CLOSEFIGURE, {});
    emf.add(win::EMR_ENDPATH, {}).add(win::EMR_FILLPATH, {0, 0, 0, 0});
    emf.select(2);
    emf.add(win::EMR_BEGINPATH, {});
    // The stroked path is a single horizontal run from (25, 30) to (38, 30).
    emf.add(win::EMR_POLYLINE16, {0, 0, 0, 0, 2, 25 | (30u << 16), 38 | (30u << 16)});
    emf.add(win::EMR_ENDPATH, {}).add(win::EMR_STROKEPATH, {0, 0, 0, 0});
    ASSERT_TRUE(play(canvas, emf.load(), {0, 0, 40, 40}));
    expectBox(canvas.box(red), {5, 5, 20, 20});
    EXPECT_EQ(canvas.at(12, 12), red);
    // A pen three units wide makes a stroke about three pixels thick.
    const win::RECT stroke = canvas.box(blue);
    EXPECT_NEAR(stroke.left, 25, 2);
    EXPECT_NEAR(stroke.right, 38, 2);
    EXPECT_NEAR(stroke.bottom - stroke.top, 3, 1);
    EXPECT_EQ(canvas.at(30, 30), blue);
}

TEST(MetafilePlay, PathOverThePointLimitIsDroppedAndReported) {
    Canvas canvas(40, 40, 32);
    Emf emf(40, 40);
    emf.redFill().add(win::EMR_BEGINPATH, {});
    // Each ellipse adds 64 points: more than a million in all.
    for (int i = 0; i < 17000; ++i)
        emf.add(win::EMR_ELLIPSE, {5, 5, 35, 35});
    emf.add(win::EMR_ENDPATH, {}).add(win::EMR_FILLPATH, {0, 0, 0, 0});
    // The rectangle after the dropped path is still drawn, so playing goes on past the failure
    // that makes it answer FALSE.
    emf.rectangle(0, 0, 4, 4);
    EXPECT_FALSE(play(canvas, emf.load(), {0, 0, 40, 40}));
    expectBox(canvas.box(red), {0, 0, 4, 4});
}

TEST(MetafilePlay, BitmapRecords) {
    const std::vector<uint8_t> image = dib32({{red, green}, {blue, white}});
    const auto info = std::vector<uint8_t>(image.begin(), image.begin() + 40);
    const auto bits = std::vector<uint8_t>(image.begin() + 40, image.end());
    std::vector<uint8_t> both = info;
    both.insert(both.end(), bits.begin(), bits.end());

    // StretchDIBits: a 2 x 2 bitmap onto 20 x 20 pixels at (10, 10).
    {
        // Untouched pixels of these canvases are counted as colour 0 by the checks below.
        Canvas canvas(40, 40, 32, 0);
        Emf emf(40, 40);
        // The words are the bounds, destination (10, 10), source (0, 0) and size 2 x 2, the header
        // at offset 80 with 40 bytes, the bits at offset 120 with 16 bytes, the usage, the raster
        // operation and destination size 20 x 20. The offsets hold because 8 + 18 * 4 = 80 and 80
        // + 40 = 120.
        emf.add(win::EMR_STRETCHDIBITS,
                {0, 0, 0, 0, 10, 10, 0, 0, 2, 2, 80, 40, 120, 16, win::DIB_RGB_COLORS, win::SRCCOPY,
                 20, 20},
                both);
        ASSERT_TRUE(play(canvas, emf.load(), {0, 0, 40, 40}));
        EXPECT_EQ(canvas.at(12, 12), red);
        EXPECT_EQ(canvas.at(28, 12), green);
        EXPECT_EQ(canvas.at(12, 28), blue);
        EXPECT_EQ(canvas.at(28, 28), white);
        EXPECT_EQ(canvas.box(red).left, 10);
        EXPECT_EQ(canvas.box(white).right, 30);
    }
    // BitBlt: the source's top-right pixel, counted from the top, onto one pixel.
    {
        Canvas canvas(40, 40, 32, 0);
        Emf emf(40, 40);
        // The words are the bounds, destination (7, 8) of 1 x 1, SRCCOPY, source (1, 0), an
        // identity XFORM, a background colour, the usage, the header at offset 100 with 40 bytes
        // and the bits at offset 140 with 16. The 23 words make 8 + 92 = 100.
        std::vector<uint32_t> words = {
            0,  0,         0, 0, 7,         8, 1, 1, win::SRCCOPY,        1,
            0,  word(1.f), 0, 0, word(1.f), 0, 0, 0, win::DIB_RGB_COLORS, 100,
            40, 140,       16};
        std::vector<uint8_t> tail;
        for (uint32_t w : words)
            put32(tail, w);
        tail.insert(tail.end(), both.begin(), both.end());
        emf.add(win::EMR_BITBLT, {}, tail);
        ASSERT_TRUE(play(canvas, emf.load(), {0, 0, 40, 40}));
        // Source (1, 0), counted from the top row (red, green), is green, and only that one pixel
        // changes.
        EXPECT_EQ(canvas.at(7, 8), green);
        EXPECT_EQ(canvas.count(0), 40 * 40 - 1);
    }
    // SetDIBitsToDevice: two scan lines from the bitmap's first stored row; zero scan lines draw
    // nothing.
    for (uint32_t scans : {2u, 0u}) {
        SCOPED_TRACE(scans);
        Canvas canvas(40, 40, 32, 0);
        Emf emf(40, 40);
        const uint32_t bitsSize = scans == 0 ? 0 : static_cast<uint32_t>(bits.size());
        // The words are the bounds, destination (5, 6), source (0, 0) and size 2 x 2, the header
        // at offset 76 and the bits at 116, the bits size, the usage, start scan 0 and the scan
        // count. The 17 words make 8 + 68 = 76. With no scans, only the header goes in the tail
        // and the bits size is 0.
        emf.add(
            win::EMR_SETDIBITSTODEVICE,
            {0, 0, 0, 0, 5, 6, 0, 0, 2, 2, 76, 40, 116, bitsSize, win::DIB_RGB_COLORS, 0, scans},
            scans == 0 ? info : both);
        ASSERT_TRUE(play(canvas, emf.load(), {0, 0, 40, 40}));
        if (scans == 0) {
            EXPECT_EQ(canvas.count(0), 40 * 40);
        } else {
            EXPECT_EQ(canvas.at(5, 6), red);
            EXPECT_EQ(canvas.at(6, 7), white);
            EXPECT_EQ(canvas.count(0), 40 * 40 - 4);
        }
    }
    // Bits shorter than the rows the header promises: the record is not played.
    {
        Canvas canvas(40, 40, 32, 0);
        Emf emf(40, 40);
        // Two rows of 2 pixels at 4 bytes need 16 bytes, but the record gives 12 and carries only
        // 12.
        emf.add(win::EMR_STRETCHDIBITS,
                {0, 0, 0, 0, 10, 10, 0, 0, 2, 2, 80, 40, 120, 12, win::DIB_RGB_COLORS, win::SRCCOPY,
                 20, 20},
                std::vector<uint8_t>(both.begin(), both.end() - 4));
        EXPECT_FALSE(play(canvas, emf.load(), {0, 0, 40, 40}));
        EXPECT_EQ(canvas.count(0), 40 * 40);
    }
}

TEST(MetafilePlay, TextIsDrawnInTheTextColour) {
    Canvas canvas(80, 40, 32);
    Emf emf(80, 40);
    // The 92 bytes are a LOGFONTW: height at offset 0, weight at 16, and the face name at 28,
    // after five LONGs and eight BYTEs.
    std::vector<uint8_t> font(92, 0);
    patch32(font, 0, word(-20));
    patch32(font, 16, 400);
    const char16_t face[] = u"DejaVu Sans";
    std::memcpy(font.data() + 28, face, sizeof(face));
    emf.add(win::EMR_EXTCREATEFONTINDIRECTW, {1}, font).select(1);
    emf.add(win::EMR_SETTEXTCOLOR, {blue}).add(win::EMR_SETBKMODE, {win::TRANSPARENT});
    std::vector<uint8_t> text;
    for (char16_t c : std::u16string(u"Hi"))
        put16(text, c);
    // The words are the bounds, graphics mode, x and y scale, reference point (10, 10), 2
    // characters, string offset 76, no options, an empty rectangle and no dx. The 17 words make 8
    // + 68 = 76, so the string starts right after them.
    emf.add(win::EMR_EXTTEXTOUTW,
            {0, 0, 0, 0, win::GM_COMPATIBLE, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 0}, text);
    ASSERT_TRUE(play(canvas, emf.load(), {0, 0, 80, 40}));
    const win::RECT ink = canvas.box(blue);
    EXPECT_GT(canvas.count(blue), 20);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 35);
}

TEST(MetafilePlay, BadRecordsAreSkippedAndReported) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> records;
        bool played;
    };
    // Each record sits between redFill and the rectangle. Unknown types and comments are skipped
    // quietly, while the other records make play answer FALSE. Emf's default of 8 handles puts
    // index 99 past the table, and index 0 belongs to the metafile itself.
    const std::vector<Case> cases = {
        {"unknown record", {{0x7777, {1, 2, 3}}}, true},
        {"comment", {{win::EMR_GDICOMMENT, {4, 0}}}, true},
        {"point count past the record", {{win::EMR_POLYGON16, {0, 0, 0, 0, 0x40000000, 0}}}, false},
        {"poly counts that do not add up",
         {{win::EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 3, 2, 2, 0, 0, 0}}},
         false},
        {"object index past the table", {{win::EMR_CREATEPEN, {99, 0, 1, 0, 0}}}, false},
        {"object slot 0", {{win::EMR_CREATEPEN, {0, 0, 1, 0, 0}}}, false},
        {"selecting an empty slot", {{win::EMR_SELECTOBJECT, {5}}}, false},
        {"window extent 0",
         {{win::EMR_SETMAPMODE, {win::MM_ANISOTROPIC}}, {win::EMR_SETWINDOWEXTEX, {0, 0}}},
         false},
        {"extent outside the scaled modes is ignored", {{win::EMR_SETWINDOWEXTEX, {0, 0}}}, true},
        {"transform that cannot be inverted",
         {{win::EMR_SETWORLDTRANSFORM, {0, 0, 0, 0, 0, 0}}},
         false},
        {"text past the record",
         {{win::EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1000, 76, 0, 0, 0, 0, 0, 0}}},
         false},
        {"short record", {{win::EMR_RECTANGLE, {1}}}, false},
        {"fill without a path", {{win::EMR_FILLPATH, {0, 0, 0, 0}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(40, 40, 32);
        Emf emf(40, 40);
        emf.redFill();
        for (const auto& [type, words] : c.records) {
            std::vector<uint8_t> tail;
            for (uint32_t w : words)
                put32(tail, w);
            emf.add(type, {}, tail);
        }
        emf.rectangle(10, 10, 30, 20);
        EXPECT_EQ(play(canvas, emf.load(), {0, 0, 40, 40}) != win::FALSE, c.played);
        // Whatever the bad record, the rectangle after it is still drawn red.
        expectBox(canvas.box(red), {10, 10, 30, 20});
    }
}

TEST(MetafileLoad, MalformedEnhancedMetafilesAreRefused) {
    // good is 152 bytes: the 108-byte header, a 24-byte rectangle and a 20-byte EOF. Offset 112 is
    // the size field of the rectangle record.
    const std::vector<uint8_t> good = Emf(10, 10).rectangle(1, 1, 5, 5).bytes();
    ASSERT_NE(good.size(), 0u);
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        size_t size;
    };
    const size_t n = good.size();
    const std::vector<Case> cases = {
        {"not a header record", 0, win::EMR_EOF, n},
        {"wrong signature", 40, 0x12345678, n},
        {"header smaller than its fields", 4, 40, n},
        {"byte count past the data", 48, 0xFFFFFFF0, n},
        {"description past the data", 60, 0x40000000, n},
        {"record of size 0", 112, 0, n},
        {"record size not in whole words", 112, 26, n},
        {"record past the end", 112, 0x7FFFFFF0, n},
        {"cut inside the header", 0, win::EMR_HEADER, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        patch32(bad, c.at, c.value);
        // Only the 60-byte case shortens the data; nBytes is set to match it, so the cut through
        // the 108-byte header is all that is wrong.
        if (c.size < n) patch32(bad, 48, static_cast<uint32_t>(c.size));
        EXPECT_EQ(win::SetEnhMetaFileBits(static_cast<win::UINT>(c.size), bad.data()), nullptr);
    }
    EXPECT_EQ(win::SetEnhMetaFileBits(static_cast<win::UINT>(n), nullptr), nullptr);
    // The byte count in the header, not the buffer, ends the records.
    std::vector<uint8_t> longer = good;
    // The 64 trailing 0xEE bytes lie past the 152 bytes that nBytes gives, so the metafile still
    // loads.
    longer.resize(n + 64, 0xEE);
    win::HENHMETAFILE m =
        win::SetEnhMetaFileBits(static_cast<win::UINT>(longer.size()), longer.data());
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(win::DeleteEnhMetaFile(m));
}

TEST(MetafileLoad, HeaderAndPalette) {
    Emf emf(30, 20, 5);
    const std::vector<win::PALETTEENTRY> palette = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    const std::vector<uint8_t> b = emf.bytes(palette);
    win::HENHMETAFILE m = win::SetEnhMetaFileBits(static_cast<win::UINT>(b.size()), b.data());
    ASSERT_NE(m, nullptr);
    // With a null buffer, GetEnhMetaFileHeader answers the size needed, and
    // GetEnhMetaFilePaletteEntries below answers the number of entries.
    EXPECT_EQ(win::GetEnhMetaFileHeader(m, 0, nullptr), sizeof(win::ENHMETAHEADER));
    win::ENHMETAHEADER h{};
    EXPECT_EQ(win::GetEnhMetaFileHeader(m, sizeof(h), &h), sizeof(h));
    EXPECT_EQ(h.rclBounds.right, 30);
    EXPECT_EQ(h.rclBounds.bottom, 20);
    EXPECT_EQ(h.nBytes, b.size());
    EXPECT_EQ(h.nHandles, 5);
    EXPECT_EQ(h.nPalEntries, 3u);

    EXPECT_EQ(win::GetEnhMetaFilePaletteEntries(m, 0, nullptr), 3u);
    win::PALETTEENTRY got[2] = {};
    // Asking for 2 of the 3 entries copies the first two, so the second is {4, 5, 6}.
    EXPECT_EQ(win::GetEnhMetaFilePaletteEntries(m, 2, got), 2u);
    EXPECT_EQ(got[1].peGreen, 5);
    EXPECT_TRUE(win::DeleteEnhMetaFile(m));
}

TEST(MetafileHandles, NullStaleAndForeignHandlesFail) {
    Canvas canvas(8, 8, 32);
    const win::RECT rect = {0, 0, 8, 8};
    win::HENHMETAFILE stale = Emf(8, 8).load();
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(win::DeleteEnhMetaFile(stale));
    win::HBRUSH brush = win::CreateSolidBrush(red);
    // A brush handle cast to a metafile handle must be rejected by every metafile call without
    // harming the brush.
    const win::HENHMETAFILE foreign = reinterpret_cast<win::HENHMETAFILE>(brush);
    win::ENHMETAHEADER h{};
    for (win::HENHMETAFILE bad : {static_cast<win::HENHMETAFILE>(nullptr), stale, foreign}) {
        EXPECT_EQ(win::GetEnhMetaFileHeader(bad, sizeof(h), &h), 0u);
        EXPECT_EQ(win::GetEnhMetaFilePaletteEntries(bad, 0, nullptr), 0u);
        EXPECT_FALSE(win::PlayEnhMetaFile(canvas.dc, bad, &rect));
        EXPECT_FALSE(win::DeleteEnhMetaFile(bad));
    }
    // The brush is still a brush, and a live metafile does not play onto a stale DC.
    EXPECT_EQ(win::GetObjectType(brush), win::OBJ_BRUSH);
    EXPECT_TRUE(win::DeleteObject(brush));
    win::HENHMETAFILE live = Emf(8, 8).load();
    win::HDC gone = win::CreateCompatibleDC(nullptr);
    win::DeleteDC(gone);
    EXPECT_FALSE(win::PlayEnhMetaFile(gone, live, &rect));
    EXPECT_FALSE(win::PlayEnhMetaFile(canvas.dc, live, nullptr));
    EXPECT_TRUE(win::DeleteEnhMetaFile(live));
}

TEST(WindowsMetafile, AnisotropicExtentsScaleTheWindowOntoTheRectangle) {
    // A one-inch window at 1440 units per inch, a quarter of it filled.
    Wmf wmf;
    // A window of 1440 by 1440 units with a rectangle of 720 covers half of each side, so 48 of
    // the 96 pixels.
    wmf.add(win::META_SETWINDOWORG, {0, 0}).add(win::META_SETWINDOWEXT, {1440, 1440});
    wmf.brush(red).add(win::META_SELECTOBJECT, {0});
    wmf.add(win::META_CREATEPENINDIRECT, {win::PS_NULL, 0, 0, 0, 0})
        .add(win::META_SELECTOBJECT, {1});
    wmf.rectangle(0, 0, 720, 720);
    Canvas canvas(96, 96, 32);
    ASSERT_TRUE(play(canvas, wmf.load(win::MM_ANISOTROPIC, 9600, 9600), {0, 0, 96, 96}));
    expectBox(canvas.box(red), {0, 0, 48, 48});

    // MM_TEXT plays logical units as pixels from the rectangle's corner.
    Wmf text;
    text.brush(blue).add(win::META_SELECTOBJECT, {0}).rectangle(10, 10, 20, 20);
    Canvas small(40, 40, 32);
    ASSERT_TRUE(play(small, text.load(win::MM_TEXT), {5, 5, 40, 40}));
    // Under MM_TEXT, the rectangle (10, 10, 20, 20) moves by the corner (5, 5) of the target
    // rectangle.
    expectBox(small.box(blue), {15, 15, 25, 25});
}

TEST(WindowsMetafile, ObjectsTakeTheLowestFreeSlot) {
    // The metafile has three slots: red takes 0 and green 1. Once 0 is freed, blue takes it back
    // and paints the left half, and green paints the right. The next red takes slot 2, the last
    // red finds none, and selecting slot 3 fails, so play answers FALSE after the two rectangles
    // have been drawn.
    Wmf wmf(3);
    wmf.brush(red).brush(green);
    wmf.add(win::META_DELETEOBJECT, {0});
    wmf.brush(blue); // takes slot 0 again
    wmf.add(win::META_SELECTOBJECT, {0}).rectangle(0, 0, 10, 10);
    wmf.add(win::META_SELECTOBJECT, {1}).rectangle(10, 0, 20, 10);
    wmf.brush(red).brush(red); // the second has no slot left
    wmf.add(win::META_SELECTOBJECT, {3});
    Canvas canvas(20, 10, 32);
    EXPECT_FALSE(play(canvas, wmf.load(win::MM_TEXT), {0, 0, 20, 10}));
    EXPECT_EQ(canvas.at(4, 4), blue);
    EXPECT_EQ(canvas.at(14, 4), green);
}

TEST(WindowsMetafile, LinesPolygonsAndBitmaps) {
    Wmf wmf;
    // The pen parameters are style, width as a point (x then y) and the colour in two words, low
    // half first.
    wmf.add(win::META_CREATEPENINDIRECT, {win::PS_SOLID, 1, 0, int(green & 0xFFFF), 0})
        .add(win::META_SELECTOBJECT, {0});
    // MoveTo and LineTo take y before x, so the line runs along y = 2 from x = 2 to x = 30.
    wmf.add(win::META_MOVETO, {2, 2}).add(win::META_LINETO, {2, 30});
    wmf.brush(blue).add(win::META_SELECTOBJECT, {1});
    // A count of 3 and then the points (5, 10), (25, 10) and (5, 30).
    wmf.add(win::META_POLYGON, {3, 5, 10, 25, 10, 5, 30});
    const std::vector<uint8_t> image = dib32({{red, red}, {red, red}});
    // StretchDIB: rop, usage, source h, w, y, x, destination h, w, y, x, then the bitmap.
    wmf.add(win::META_STRETCHDIB,
            {int(win::SRCCOPY & 0xFFFF), int(win::SRCCOPY >> 16), win::DIB_RGB_COLORS, 2, 2, 0, 0,
             6, 6, 32, 32},
            image);
    Canvas canvas(40, 40, 32);
    ASSERT_TRUE(play(canvas, wmf.load(win::MM_TEXT), {0, 0, 40, 40}));
    EXPECT_EQ(canvas.at(10, 2), green);
    EXPECT_EQ(canvas.at(10, 15), blue);
    expectBox(canvas.box(red), {32, 32, 38, 38});
}

TEST(WindowsMetafile, TextAndBlitRecordsReadTheirParametersInOrder) {
    const std::vector<uint8_t> image = dib32({{red, green}, {blue, white}});
    const auto lo = [](win::DWORD v) { return int(v & 0xFFFF); };
    const auto hi = [](win::DWORD v) { return int(v >> 16); };
    const win::COLORREF orange = win::RGB(200, 100, 0);
    Wmf wmf;
    // DIB blit: rop, source y and x, height, width, destination y and x.
    wmf.add(win::META_DIBBITBLT, {lo(win::SRCCOPY), hi(win::SRCCOPY), 0, 1, 1, 1, 7, 8}, image);
    // DIB stretch: rop, source height, width, y, x, destination height, width, y, x.
    wmf.add(win::META_DIBSTRETCHBLT, {lo(win::SRCCOPY), hi(win::SRCCOPY), 1, 1, 1, 0, 4, 4, 20, 20},
            image);
    wmf.brush(red).add(win::META_SELECTOBJECT, {0});
    // The parameters are in reverse order: height 5, width 5, y 30, x 30.
    wmf.add(win::META_PATBLT, {lo(win::PATCOPY), hi(win::PATCOPY), 5, 5, 30, 30});
    // An opaque text box without text: y, x, count, options, then the box.
    wmf.add(win::META_SETBKCOLOR, {lo(orange), hi(orange)});
    // The orange box is (40, 2, 50, 12) as left, top, right, bottom.
    wmf.add(win::META_EXTTEXTOUT, {0, 0, 0, int(win::ETO_OPAQUE), 40, 2, 50, 12});
    std::vector<uint8_t> face = {'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's', 0};
    // The nine parameters are the 16-bit LOGFONT fields before the face name, which follows in the
    // tail.
    wmf.add(win::META_CREATEFONTINDIRECT, {-16, 0, 0, 0, 400, 0, 0, 0, 0}, face)
        .add(win::META_SELECTOBJECT, {1});
    wmf.add(win::META_SETBKMODE, {win::TRANSPARENT});
    // Three characters take two words; the position follows them.
    wmf.add(win::META_TEXTOUT, {3, 'a' | ('b' << 8), 'c', 40, 5});
    Canvas canvas(60, 60, 24);
    ASSERT_TRUE(play(canvas, wmf.load(win::MM_TEXT), {0, 0, 60, 60}));
    EXPECT_EQ(canvas.at(8, 7), green);
    EXPECT_EQ(canvas.count(green), 1);
    EXPECT_EQ(canvas.box(blue).left, 20);
    EXPECT_EQ(canvas.box(blue).bottom, 24);
    EXPECT_EQ(canvas.box(red).left, 30);
    EXPECT_EQ(canvas.box(red).right, 35);
    EXPECT_EQ(canvas.box(orange).left, 40);
    EXPECT_EQ(canvas.box(orange).bottom, 12);
    const win::RECT ink = canvas.box(0);
    EXPECT_GT(canvas.count(0), 10);
    EXPECT_GE(ink.left, 5);
    EXPECT_GE(ink.top, 40);
    EXPECT_LE(ink.right, 45);
}

TEST(WindowsMetafile, MalformedBitsAndPicturesAreRefused) {
    const std::vector<uint8_t> good = Wmf().rectangle(0, 0, 5, 5).bytes();
    const win::METAFILEPICT aniso = {win::MM_ANISOTROPIC, 100, 100, nullptr};
    const auto load = [](std::vector<uint8_t> b, const win::METAFILEPICT* p) {
        return win::SetWinMetaFileBits(static_cast<win::UINT>(b.size()), b.data(), nullptr, p);
    };
    struct Case {
        const char* name;
        size_t at;
        uint16_t value;
    };
    const std::vector<Case> cases = {
        {"type other than memory or disk", 0, 3},
        {"header size other than nine words", 2, 8},
        {"record shorter than three words", 18, 2},
        {"record past the end", 18, 0x7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        // Each case overwrites one 16-bit field of the good bits: the type at 0, the header size
        // at 2, or the first record's size at 18.
        bad[c.at] = static_cast<uint8_t>(c.value);
        bad[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
        EXPECT_EQ(load(bad, &aniso), nullptr);
    }
    // Ten bytes are too few even for the 18-byte header, and a null picture is refused as well.
    EXPECT_EQ(load(std::vector<uint8_t>(good.begin(), good.begin() + 10), &aniso), nullptr);
    EXPECT_EQ(load(good, nullptr), nullptr);
    // MM_HIMETRIC is refused, and so is a zero extent in either scaled mode.
    for (win::METAFILEPICT p : {win::METAFILEPICT{win::MM_HIMETRIC, 100, 100, nullptr},
                                win::METAFILEPICT{win::MM_ANISOTROPIC, 0, 100, nullptr},
                                win::METAFILEPICT{win::MM_ISOTROPIC, 100, 0, nullptr}})
        EXPECT_EQ(load(good, &p), nullptr);
    win::HENHMETAFILE m = load(good, &aniso);
    ASSERT_NE(m, nullptr);
    win::ENHMETAHEADER h{};
    ASSERT_EQ(win::GetEnhMetaFileHeader(m, sizeof(h), &h), sizeof(h));
    // The frame takes the picture's extent of 100 as its right edge.
    EXPECT_EQ(h.rclFrame.right, 100);
    EXPECT_EQ(h.rclBounds.right, 4); // 1 mm at 96 pixels per inch
    EXPECT_TRUE(win::DeleteEnhMetaFile(m));
}

TEST(MetafileSeeds, DamagedFilesPlaySafely) {
    const std::filesystem::path dir =
        std::filesystem::path(LETTORA_TEST_DATA) / "../fuzz/metafile_seeds";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
        Canvas canvas(32, 32, 32);
        const win::METAFILEPICT picture = {win::MM_ANISOTROPIC, 1000, 1000, nullptr};
        const auto size = static_cast<win::UINT>(b.size());
        // Each file is tried as an enhanced and as a Windows metafile, and whatever loads is
        // played and deleted. No pixels are checked: the test asks only that every file goes
        // through, and seen > 0 shows the folder was not empty.
        for (win::HENHMETAFILE m : {win::SetEnhMetaFileBits(size, b.data()),
                                    win::SetWinMetaFileBits(size, b.data(), nullptr, &picture)})
            if (m != nullptr) play(canvas, m, {0, 0, 32, 32});
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

} // namespace
