// Fonts on device contexts: metrics and extents against FreeType's own figures, text drawing,
// DrawText's layout and glyph outlines.
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/gdi.h"
#include "platform/tests/gdi_fixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace win;
using gdi_test::Canvas;

namespace {

// Both the font registry (through AddFontResourceExA) and FreeType open this one file, so the
// figures compared below come from the same outlines.
const char* const dejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr COLORREF ink = RGB(0, 0, 0);
// makeFont passes -em, a negative height, which asks for a character height of em pixels;
// FT_Set_Pixel_Sizes(face, em, em) sets the same em, so both sides scale alike.
constexpr int em = 40;

// FreeType's figures for DejaVu Sans at an em of `em` pixels.
struct FreeTypeFigures {
    // Library, face and pixel size are set up in this order because FT_New_Face needs the library
    // and FT_Set_Pixel_Sizes needs the face.
    FreeTypeFigures() {
        FT_Init_FreeType(&library);
        FT_New_Face(library, dejaVuPath, 0, &face);
        FT_Set_Pixel_Sizes(face, em, em);
    }
    // The face is released before the library that owns it.
    ~FreeTypeFigures() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // FreeType gives the advance in 26.6 fixed point, so adding 32 (half a pixel) before shifting
    // by 6 rounds to the nearest pixel: an advance of 1000 (15.625 px) becomes (1000 + 32) >> 6 =
    // 16. FT_LOAD_NO_BITMAP keeps embedded bitmaps out, so the advance is that of the scaled
    // outline.
    int advance(char32_t c) const {
        FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        return static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    // The cell height is the OS/2 table's usWinAscent + usWinDescent scaled from font units to em
    // pixels and rounded: with 2048 units per em and a sum of 2400, 2400 * 40 / 2048 = 46.875
    // gives 47.
    int cellHeight() const {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        return static_cast<int>(
            std::lround(double(os2->usWinAscent + os2->usWinDescent) * em / face->units_per_EM));
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The font is registered privately once for the whole suite, so every test's makeFont can find it
// by name; TearDownTestSuite takes it away again after the last test.
class TextOnDc : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Every test relies on this face, so the suite's set-up fails at once when nothing was
        // added.
        ASSERT_GT(AddFontResourceExA(dejaVuPath, FR_PRIVATE, nullptr), 0);
    }
    static void TearDownTestSuite() { RemoveFontResourceExA(dejaVuPath, FR_PRIVATE, nullptr); }

    // The escapement is in tenths of a degree. The face name is given in lower case: later checks
    // expect GetTextFaceA to report the registered spelling, while GetObjectA returns the name as
    // passed here.
    HFONT makeFont(int escapement = 0, BOOL underline = FALSE) {
        return CreateFontA(-em, 0, escapement, 0, FW_NORMAL, FALSE, underline, FALSE,
                           DEFAULT_CHARSET, OUT_OUTLINE_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                           0, "dejavu sans");
    }
};

TEST_F(TextOnDc, MetricsAndExtentsMatchFreeType) {
    Canvas c(4, 4);
    HFONT font = makeFont();
    HGDIOBJ old = SelectObject(c.dc, font);
    const FreeTypeFigures ft;
    TEXTMETRICW tm{};
    ASSERT_EQ(GetTextMetricsW(c.dc, &tm), TRUE);
    // The cell height must equal FreeType's win ascent plus descent, and ascent plus descent must
    // make it up exactly.
    EXPECT_EQ(tm.tmHeight, ft.cellHeight());
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    TEXTMETRICA tma{};
    ASSERT_EQ(GetTextMetricsA(c.dc, &tma), TRUE);
    EXPECT_EQ(tma.tmHeight, tm.tmHeight);

    SIZE size{};
    ASSERT_EQ(GetTextExtentPoint32W(c.dc, u"XYZxyz", 6, &size), TRUE);
    int sum = 0;
    // Iterating U"XYZxyz" also visits the terminating null, which the ternary counts as zero
    // width.
    for (char32_t ch : U"XYZxyz")
        sum += ch ? ft.advance(ch) : 0;
    EXPECT_EQ(size.cx, sum);
    EXPECT_EQ(size.cy, ft.cellHeight());
    // An empty string succeeds with zero width, whereas a null string with a nonzero count fails.
    ASSERT_EQ(GetTextExtentPoint32W(c.dc, u"", 0, &size), TRUE);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(GetTextExtentPoint32W(c.dc, nullptr, 3, &size), FALSE);

    // The A-functions read the system code page: 0xA3 is Ł in code page 1250.
    platform::setCodePageForTesting(1250);
    SIZE a{}, w{};
    GetTextExtentPoint32A(c.dc, "\xA3", 1, &a);
    GetTextExtentPoint32W(c.dc, u"\u0141", 1, &w);
    EXPECT_EQ(a.cx, w.cx);
    EXPECT_EQ(a.cx, ft.advance(U'\u0141'));
    // The code page is set back to 0 so that the override made above does not carry into later
    // tests.
    platform::setCodePageForTesting(0);

    char face[64] = {};
    // GetTextFaceA names the face the DC actually uses; GetObjectA below returns the LOGFONT as
    // created, with its -em height and lower-case name.
    EXPECT_GT(GetTextFaceA(c.dc, sizeof(face), face), 0);
    EXPECT_STREQ(face, "DejaVu Sans");
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(font, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, -em);
    EXPECT_STREQ(lf.lfFaceName, "dejavu sans");
    // The old object goes back in before DeleteObject, so the font is not deleted while it is
    // still selected.
    SelectObject(c.dc, old);
    DeleteObject(font);
}

TEST_F(TextOnDc, TextOutFillsGlyphsInsideItsCellAndHonoursAlignment) {
    Canvas c(200, 80);
    HFONT font = makeFont();
    HGDIOBJ old = SelectObject(c.dc, font);
    SIZE size{};
    GetTextExtentPoint32W(c.dc, u"HI", 2, &size);
    SetBkMode(c.dc, TRANSPARENT);
    // TRANSPARENT mode paints only glyph ink, so the ink box must lie inside the cell whose
    // top-left is (10, 5) and whose size GetTextExtentPoint32W reported.
    ASSERT_EQ(TextOutW(c.dc, 10, 5, u"HI", 2), TRUE);
    const RECT ink1 = c.box(ink);
    EXPECT_GE(ink1.left, 10);
    EXPECT_LE(ink1.right, 10 + size.cx);
    EXPECT_GE(ink1.top, 5);
    EXPECT_LE(ink1.bottom, 5 + size.cy);
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc, &tm);
    // 'H' and 'I' stand on the baseline and reach the cap height.
    EXPECT_NEAR(ink1.bottom, 5 + tm.tmAscent, 1);

    // An opaque background fills exactly the cell box behind the text.
    Canvas o(200, 80);
    // This DC keeps the default background mode, so TextOut also paints the cell in the background
    // colour. The white count checks that every cell pixel is either blue or ink and nothing
    // outside it changed.
    SelectObject(o.dc, font);
    SetBkColor(o.dc, RGB(0, 0, 255));
    TextOutW(o.dc, 10, 5, u"HI", 2);
    const RECT bk = o.box(RGB(0, 0, 255));
    EXPECT_EQ(bk.left, 10);
    EXPECT_EQ(bk.top, 5);
    EXPECT_EQ(bk.right, 10 + size.cx);
    EXPECT_EQ(bk.bottom, 5 + size.cy);
    EXPECT_EQ(o.count(0xFFFFFF), 200 * 80 - size.cx * size.cy);

    // TA_BASELINE | TA_RIGHT: the ink ends left of x and stands on y.
    Canvas b(200, 80);
    SelectObject(b.dc, font);
    SetBkMode(b.dc, TRANSPARENT);
    SetTextAlign(b.dc, TA_BASELINE | TA_RIGHT);
    // With TA_RIGHT, x is the right end of the cell; with TA_BASELINE, y is the baseline, so the
    // ink's bottom lies within a pixel of 60.
    TextOutW(b.dc, 150, 60, u"HI", 2);
    EXPECT_LE(b.box(ink).right, 150);
    EXPECT_GE(b.box(ink).left, 150 - size.cx);
    EXPECT_NEAR(b.box(ink).bottom, 60, 1);
    // The font is taken out of all three DCs before it is deleted.
    SelectObject(b.dc, old);
    SelectObject(o.dc, old);
    SelectObject(c.dc, old);
    DeleteObject(font);
}

TEST_F(TextOnDc, TheSameTextOnEveryRowOrderAndAnEscapementTurnsIt) {
    // The two canvases differ in depth and in the sign of the height, which the test title takes
    // as the two row orders; the same text must leave the same picture of ink pixels on both.
    Canvas up(120, 60, 24), down(120, -60, 32);
    HFONT font = makeFont();
    for (Canvas* c : {&up, &down}) {
        SelectObject(c->dc, font);
        SetBkMode(c->dc, TRANSPARENT);
        TextOutW(c->dc, 5, 5, u"gO", 2);
    }
    EXPECT_EQ(up.picture(ink), down.picture(ink));
    EXPECT_GT(up.count(ink), 100);

    // 90 degrees: the text runs upwards from the reference point.
    Canvas turned(80, 200);
    // An escapement of 900 is 90 degrees.
    HFONT vertical = makeFont(900);
    HGDIOBJ old = SelectObject(turned.dc, vertical);
    SetBkMode(turned.dc, TRANSPARENT);
    // The reference point sits near the bottom-left, so text running upwards stays on the 80 x 200
    // canvas. A box more than twice as tall as it is wide shows the direction, and the limits of
    // 191 and 9 allow one pixel around (10, 190).
    TextOutW(turned.dc, 10, 190, u"HHHH", 4);
    const RECT box = turned.box(ink);
    EXPECT_GT(box.bottom - box.top, 2 * (box.right - box.left));
    EXPECT_LE(box.bottom, 191);
    EXPECT_GE(box.left, 9);
    SelectObject(turned.dc, old);
    for (Canvas* c : {&up, &down})
        SelectObject(c->dc, old);
    DeleteObject(vertical);
    DeleteObject(font);
}

TEST_F(TextOnDc, DrawTextLaysOutLinesAlignsAndClips) {
    Canvas c(300, 200);
    HFONT font = makeFont();
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SIZE ab{};
    GetTextExtentPoint32W(c.dc, u"AB", 2, &ab);

    // A lone LF breaks the line; DT_CALCRECT measures without drawing.
    RECT calc = {10, 10, 10, 10};
    // A count of -1 reads up to the null. DT_CALCRECT grows calc's right and bottom from its own
    // left and top: the wider line "ABAB" gives 2 * ab.cx, two lines give 2 * ab.cy, and the
    // return value is that height.
    const int height = DrawTextW(c.dc, u"AB\nABAB", -1, &calc, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(height, 2 * ab.cy);
    EXPECT_EQ(calc.right, 10 + 2 * ab.cx);
    EXPECT_EQ(calc.bottom, 10 + 2 * ab.cy);
    // The measuring call left no ink on the canvas.
    EXPECT_EQ(c.count(ink), 0);

    RECT right = {0, 0, 290, 100};
    // DrawTextW returns the height of what it drew, here one line.
    EXPECT_EQ(DrawTextW(c.dc, u"AB", 2, &right, DT_RIGHT | DT_NOPREFIX), ab.cy);
    EXPECT_LE(c.box(ink).right, 290);
    EXPECT_GE(c.box(ink).left, 290 - ab.cx);

    // Clipped to the rectangle unless DT_NOCLIP.
    Canvas k(300, 200);
    SelectObject(k.dc, font);
    SetBkMode(k.dc, TRANSPARENT);
    // The rectangle is only 10 pixels wide, far narrower than "ABAB", so without clipping the ink
    // would spread past x = 30.
    RECT narrow = {20, 20, 30, 120};
    DrawTextW(k.dc, u"ABAB", 4, &narrow, DT_NOPREFIX);
    EXPECT_GE(k.box(ink).left, 20);
    EXPECT_LE(k.box(ink).right, 30);
    RECT none{};
    // After DrawTextW the clip box spans the whole 300-pixel width again, so the rectangle's clip
    // lasted only for the call.
    GetClipBox(k.dc, &none);
    EXPECT_EQ(none.right, 300); // the DC's own clip is back
    DrawTextW(k.dc, u"ABAB", 4, &narrow, DT_NOPREFIX | DT_NOCLIP);
    EXPECT_GT(k.box(ink).right, 30);

    // Prefix characters: "&&" shows one ampersand, "&A" shows A.
    RECT p1 = {0, 0, 0, 0}, p2 = {0, 0, 0, 0};
    // With prefix processing, "&A&&" is measured as "A&", which is the very text the second call
    // takes literally under DT_NOPREFIX.
    DrawTextW(c.dc, u"&A&&", -1, &p1, DT_CALCRECT);
    DrawTextW(c.dc, u"A&", -1, &p2, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(p1.right, p2.right);
    // Single line, vertically centred.
    Canvas v(300, 200);
    SelectObject(v.dc, font);
    SetBkMode(v.dc, TRANSPARENT);
    RECT mid = {0, 0, 300, 200};
    // DT_VCENTER takes effect only together with DT_SINGLELINE. The centre of the 300 x 200
    // rectangle is (150, 100), and the limits 60 and 140 allow for the glyph's height.
    DrawTextW(v.dc, u"H", 1, &mid, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    const RECT h = v.box(ink);
    EXPECT_NEAR((h.left + h.right) / 2.0, 150, 3);
    EXPECT_GT(h.top, 60);
    EXPECT_LT(h.bottom, 140);
    for (Canvas* x : {&c, &k, &v})
        SelectObject(x->dc, old);
    DeleteObject(font);
}

// Reads GGO_NATIVE records: the number of contours and, per contour, the curve kinds.
std::vector<std::vector<WORD>> contours(const std::vector<uint8_t>& data) {
    std::vector<std::vector<WORD>> out;
    // The buffer holds contours one after another. Each contour is a TTPOLYGONHEADER whose cb
    // counts the header plus its curves; each curve is a WORD type, a WORD point count, then that
    // many POINTFX.
    size_t at = 0;
    while (at + sizeof(TTPOLYGONHEADER) <= data.size()) {
        TTPOLYGONHEADER h;
        std::memcpy(&h, data.data() + at, sizeof(h));
        EXPECT_EQ(h.dwType, TT_POLYGON_TYPE);
        // A cb smaller than the header would never advance the walk, and one past the buffer would
        // read beyond it, so either ends the walk with a failure.
        if (h.cb < sizeof(h) || at + h.cb > data.size()) {
            ADD_FAILURE() << "bad contour size";
            break;
        }
        std::vector<WORD> kinds;
        size_t c = at + sizeof(h);
        while (c < at + h.cb) {
            WORD type, count;
            std::memcpy(&type, data.data() + c, 2);
            std::memcpy(&count, data.data() + c + 2, 2);
            kinds.push_back(type);
            // Each curve takes 4 bytes plus 8 per POINTFX, so a curve of 3 points moves c on by 28
            // bytes.
            c += 4 + count * sizeof(POINTFX);
        }
        // The curves must fill their contour exactly, and, after the loop, the contours must fill
        // the buffer exactly.
        EXPECT_EQ(c, at + h.cb);
        out.push_back(kinds);
        at += h.cb;
    }
    EXPECT_EQ(at, data.size());
    return out;
}

TEST_F(TextOnDc, GlyphOutlinesOfOAndL) {
    // A memory DC is enough here, because outlines are only read back and nothing is drawn.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = makeFont();
    HGDIOBJ old = SelectObject(dc, font);
    // FIXED is {fract, value}, so {0, 1} is 1.0 and this MAT2 is the identity.
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm{};
    // A call with size 0 and a null buffer answers the bytes needed; the second call fills a
    // buffer of exactly that size.
    const DWORD sizeO = GetGlyphOutlineW(dc, 'O', GGO_NATIVE, &gm, 0, nullptr, &identity);
    ASSERT_NE(sizeO, GDI_ERROR);
    ASSERT_GT(sizeO, 0u);
    std::vector<uint8_t> o(sizeO);
    ASSERT_EQ(GetGlyphOutlineW(dc, 'O', GGO_NATIVE, &gm, sizeO, o.data(), &identity), sizeO);
    const auto ringO = contours(o);
    ASSERT_EQ(ringO.size(), 2u); // outer and inner ring
    for (const auto& kinds : ringO)
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), TT_PRIM_QSPLINE), kinds.end());

    // The glyph 'l' is a single straight-sided stem, so its one contour has line records only.
    const DWORD sizeL = GetGlyphOutlineW(dc, 'l', GGO_NATIVE, &gm, 0, nullptr, &identity);
    std::vector<uint8_t> l(sizeL);
    ASSERT_EQ(GetGlyphOutlineW(dc, 'l', GGO_NATIVE, &gm, sizeL, l.data(), &identity), sizeL);
    const auto stem = contours(l);
    ASSERT_EQ(stem.size(), 1u);
    for (WORD kind : stem[0])
        EXPECT_EQ(kind, TT_PRIM_LINE);
    // y up: the stem stands above the baseline.
    TTPOLYGONHEADER h;
    // The first contour's start point is read straight from the buffer's first header; with y up,
    // a non-negative y lies on or above the baseline, and a black box taller than it is wide fits
    // a stem.
    std::memcpy(&h, l.data(), sizeof(h));
    EXPECT_GE(h.pfxStart.y.value, 0);
    EXPECT_GT(gm.gmBlackBoxY, gm.gmBlackBoxX);

    // A null DC yields GDI_ERROR rather than a size.
    EXPECT_EQ(GetGlyphOutlineW(nullptr, 'O', GGO_NATIVE, &gm, 0, nullptr, &identity), GDI_ERROR);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

TEST_F(TextOnDc, UnknownFacesFallBackAndBadTextArgumentsFail) {
    Canvas c(50, 50);
    // The face name matches no registered font, yet the font is created, and once selected it
    // still has metrics with a positive height.
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                             u"No Such Face At All");
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(c.dc, font);
    TEXTMETRICW tm{};
    EXPECT_EQ(GetTextMetricsW(c.dc, &tm), TRUE);
    EXPECT_GT(tm.tmHeight, 0);
    EXPECT_EQ(TextOutW(c.dc, 0, 0, nullptr, 3), FALSE);
    // A count with its top bit set is refused, as are a null string and a null rectangle in the
    // DrawTextW calls below.
    EXPECT_EQ(ExtTextOutW(c.dc, 0, 0, 0, nullptr, u"x", 0x80000000u, nullptr), FALSE);
    RECT r = {0, 0, 10, 10};
    EXPECT_EQ(DrawTextW(c.dc, nullptr, -1, &r, 0), 0);
    EXPECT_EQ(DrawTextW(c.dc, u"x", 1, nullptr, 0), 0);
    // ETO_OPAQUE fills the rectangle with the background colour even without text.
    SetBkColor(c.dc, RGB(0, 255, 0));
    const RECT fillRect = {5, 5, 15, 10};
    // An empty string with ETO_OPAQUE still fills the 10 x 5 rectangle, which makes 50 green
    // pixels.
    EXPECT_EQ(ExtTextOutW(c.dc, 0, 0, ETO_OPAQUE, &fillRect, u"", 0, nullptr), TRUE);
    EXPECT_EQ(c.count(RGB(0, 255, 0)), 50);
    SelectObject(c.dc, old);
    DeleteObject(font);
}

// Widths come per UTF-16 unit: a pair takes its first unit's width, a lone surrogate counts as a
// character of its own, even when another character follows it.
TEST_F(TextOnDc, WidthsFollowTheUnitsOfPairsAndLoneSurrogates) {
    Canvas c(60, 20);
    HFONT font = makeFont();
    HGDIOBJ old = SelectObject(c.dc, font);
    // With TA_UPDATECP, ExtTextOutW starts at the current position and moves it on, ignoring its x
    // and y, so the position afterwards is the sum of the advances used.
    SetTextAlign(c.dc, TA_UPDATECP);
    const char16_t text[] = {0xD835, 0xDC00, 0xD800, u'H', 0xDC00};
    // The pair D835 DC00 takes 7, and the 100 for its second unit is not counted; the lone D800
    // takes 11, 'H' 13 and the lone DC00 17, giving 48.
    const INT dx[] = {7, 100, 11, 13, 17};
    EXPECT_EQ(ExtTextOutW(c.dc, 0, 0, 0, nullptr, text, 5, dx), TRUE);
    POINT at{};
    GetCurrentPositionEx(c.dc, &at);
    EXPECT_EQ(at.x, 7 + 11 + 13 + 17);
    SelectObject(c.dc, old);
    DeleteObject(font);
}

// Coordinates at the ends of the int range draw what lies on the bitmap and nothing else, with no
// arithmetic overflowing on the way.
TEST_F(TextOnDc, HugeReferencePointsAndOpaqueRectanglesStayOnTheBitmap) {
    constexpr int big = INT32_MAX, small = INT32_MIN;
    struct Case {
        int x, y;
        RECT opaque;
        int greenPixels; // of 20 x 10
    };
    // greenPixels counts green pixels of the 20 x 10 canvas, which has 200 in all. The rectangle
    // of the fourth case lies far off the bitmap, giving 0; the last covers x 0 to 5 and y 0 to
    // 10, giving 5 * 10 = 50. No reference point lets ink reach the bitmap.
    const Case cases[] = {
        {big, big, {0, 0, big, big}, 200},
        {small, small, {small, small, big, big}, 200},
        {big, small, {small, small, big, big}, 200},
        {big, big, {big - 5, big - 5, big, big}, 0},
        {big, 0, {small, 0, 5, 10}, 50},
    };
    for (const Case& k : cases) {
        // The trace names each case by its x and its rectangle's left edge.
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.opaque.left));
        Canvas c(20, 10);
        HFONT font = makeFont();
        HGDIOBJ old = SelectObject(c.dc, font);
        SetBkColor(c.dc, RGB(0, 255, 0));
        EXPECT_EQ(ExtTextOutW(c.dc, k.x, k.y, ETO_OPAQUE, &k.opaque, u"Ox", 2, nullptr), TRUE);
        EXPECT_EQ(c.count(RGB(0, 255, 0)), k.greenPixels);
        EXPECT_EQ(c.count(ink), 0);
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
    // The current position moved on by a run near the end of the range stops at its end.
    Canvas c(20, 10);
    HFONT font = makeFont();
    HGDIOBJ old = SelectObject(c.dc, font);
    SetTextAlign(c.dc, TA_UPDATECP);
    // The current position starts 5 short of INT32_MAX; two 'O's advance much further than 5, so
    // the position must stop at INT32_MAX.
    MoveToEx(c.dc, big - 5, 0, nullptr);
    EXPECT_EQ(TextOutW(c.dc, 0, 0, u"OO", 2), TRUE);
    POINT at{};
    GetCurrentPositionEx(c.dc, &at);
    EXPECT_EQ(at.x, big);
    SelectObject(c.dc, old);
    DeleteObject(font);
}

} // namespace
