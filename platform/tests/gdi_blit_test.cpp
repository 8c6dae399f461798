// Blits, raster operations, colour and monochrome conversion, stretching and DIB transfers.
#include "platform/gdi.h"
#include "platform/tests/gdi_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace win;
using gdi_test::Canvas;
using gdi_test::dibInfo;

namespace {

void fill(HDC dc, int l, int t, int r, int b, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    const RECT rect = {l, t, r, b};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

struct RopCase {
    DWORD rop;
    const char* name;
    COLORREF expected; // with P = 0x0000FF, S = 0x00F0F0, D = 0x333333
};

class Rop : public ::testing::TestWithParam<RopCase> {};

TEST_P(Rop, CombinesPatternSourceAndDestinationBitwise) {
    const RopCase c = GetParam();
    Canvas src(4, 4, 24, 0x00F0F0);
    Canvas dst(6, 6, 24, 0x333333);
    HBRUSH brush = CreateSolidBrush(0x0000FF);
    HGDIOBJ old = SelectObject(dst.dc, brush);
    ASSERT_EQ(BitBlt(dst.dc, 1, 1, 4, 4, src.dc, 0, 0, c.rop), TRUE) << c.name;
    EXPECT_EQ(dst.at(1, 1), c.expected) << c.name;
    EXPECT_EQ(dst.at(4, 4), c.expected) << c.name;
    EXPECT_EQ(dst.at(0, 0), 0x333333u) << c.name;
    EXPECT_EQ(dst.at(5, 5), 0x333333u) << c.name;
    SelectObject(dst.dc, old);
    DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Rop,
    ::testing::Values(
        RopCase{SRCCOPY, "SRCCOPY", 0x00F0F0}, RopCase{SRCINVERT, "SRCINVERT", 0x33C3C3},
        RopCase{SRCAND, "SRCAND", 0x003030}, RopCase{SRCPAINT, "SRCPAINT", 0x33F3F3},
        RopCase{SRCERASE, "SRCERASE", 0x00C0C0}, RopCase{NOTSRCCOPY, "NOTSRCCOPY", 0xFF0F0F},
        RopCase{NOTSRCERASE, "NOTSRCERASE", 0xCC0C0C}, RopCase{MERGECOPY, "MERGECOPY", 0x0000F0},
        RopCase{MERGEPAINT, "MERGEPAINT", 0xFF3F3F}, RopCase{PATCOPY, "PATCOPY", 0x0000FF},
        RopCase{PATINVERT, "PATINVERT", 0x3333CC}, RopCase{DSTINVERT, "DSTINVERT", 0xCCCCCC},
        RopCase{BLACKNESS, "BLACKNESS", 0x000000}, RopCase{WHITENESS, "WHITENESS", 0xFFFFFF}));

TEST(MonoConversion, ColourToMonoKeysOnTheSourceBackgroundAndBack) {
    Canvas image(4, 2, 24, RGB(10, 20, 30));
    fill(image.dc, 1, 0, 3, 1, RGB(255, 0, 255)); // key colour at (1,0) and (2,0)
    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(4, 2, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    SetBkColor(image.dc, RGB(255, 0, 255));
    ASSERT_EQ(BitBlt(maskDc, 0, 0, 4, 2, image.dc, 0, 0, SRCCOPY), TRUE);

    // Mono to colour: 0 takes the destination's text colour, 1 its background colour.
    Canvas out(4, 2, 24, 0);
    SetTextColor(out.dc, RGB(0, 0, 200));
    SetBkColor(out.dc, RGB(0, 200, 0));
    ASSERT_EQ(BitBlt(out.dc, 0, 0, 4, 2, maskDc, 0, 0, SRCCOPY), TRUE);
    EXPECT_EQ(out.picture(RGB(0, 200, 0)), (std::vector<std::string>{".##.", "...."}));
    EXPECT_EQ(out.count(RGB(0, 0, 200)), 6);

    // Colour to a 1-bit destination again: equal to the source's background gives 1.
    Canvas mono(4, 2, 1, CLR_INVALID, {{0, 0, 0, 0}, {255, 255, 255, 0}});
    SetBkColor(out.dc, RGB(0, 0, 200));
    HDC mdc = CreateCompatibleDC(nullptr);
    HBITMAP ddb = CreateBitmap(4, 2, 1, 1, nullptr);
    HGDIOBJ oldDdb = SelectObject(mdc, ddb);
    BitBlt(mdc, 0, 0, 4, 2, out.dc, 0, 0, SRCCOPY);
    SetTextColor(mono.dc, 0);
    SetBkColor(mono.dc, 0xFFFFFF);
    BitBlt(mono.dc, 0, 0, 4, 2, mdc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.picture(1), (std::vector<std::string>{"#..#", "####"}));

    SelectObject(mdc, oldDdb);
    DeleteObject(ddb);
    DeleteDC(mdc);
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

// The transparent drawing of a picture: XOR the image, AND the mask, XOR again. Where the mask
// is 1 (key colour) the background survives; elsewhere the image replaces it.
TEST(MonoConversion, ThreePassMaskDrawsAroundTheKeyColour) {
    const COLORREF key = RGB(255, 0, 255);
    Canvas image(3, 3, 24, RGB(0, 128, 0));
    fill(image.dc, 0, 0, 3, 1, key);
    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(3, 3, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    SetBkColor(image.dc, key);
    BitBlt(maskDc, 0, 0, 3, 3, image.dc, 0, 0, SRCCOPY);

    Canvas target(5, 5, 24, RGB(200, 10, 10));
    SetTextColor(target.dc, 0);
    SetBkColor(target.dc, 0xFFFFFF);
    StretchBlt(target.dc, 1, 1, 3, 3, image.dc, 0, 0, 3, 3, SRCINVERT);
    StretchBlt(target.dc, 1, 1, 3, 3, maskDc, 0, 0, 3, 3, SRCAND);
    StretchBlt(target.dc, 1, 1, 3, 3, image.dc, 0, 0, 3, 3, SRCINVERT);
    EXPECT_EQ(target.picture(RGB(0, 128, 0)),
              (std::vector<std::string>{".....", ".....", ".###.", ".###.", "....."}));
    EXPECT_EQ(target.count(RGB(200, 10, 10)), 25 - 6);

    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

TEST(Stretch, NearestEnlargeMirrorAndHalftoneAverage) {
    Canvas src(2, 2, 24, 0);
    fill(src.dc, 0, 0, 1, 1, RGB(255, 0, 0));
    fill(src.dc, 1, 1, 2, 2, RGB(0, 0, 255));
    Canvas dst(4, 4, 24, 0xFFFFFF);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_EQ(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY), TRUE);
    EXPECT_EQ(dst.picture(RGB(255, 0, 0)),
              (std::vector<std::string>{"##..", "##..", "....", "...."}));
    EXPECT_EQ(dst.picture(RGB(0, 0, 255)),
              (std::vector<std::string>{"....", "....", "..##", "..##"}));

    // A negative destination width mirrors; x is then the rightmost column drawn.
    ASSERT_EQ(StretchBlt(dst.dc, 3, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY), TRUE);
    EXPECT_EQ(dst.picture(RGB(255, 0, 0)),
              (std::vector<std::string>{"..##", "..##", "....", "...."}));

    // Halftone averages the source block; it answers the previous mode.
    EXPECT_EQ(SetStretchBltMode(dst.dc, HALFTONE), COLORONCOLOR);
    ASSERT_EQ(StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 2, SRCCOPY), TRUE);
    EXPECT_EQ(dst.at(0, 0), RGB(64, 0, 64));
    EXPECT_EQ(SetStretchBltMode(dst.dc, 0), 0);
}

TEST(Blit, SourceFollowsItsTransformAndDestinationItsClip) {
    Canvas src(8, 8, 24, 0);
    fill(src.dc, 4, 4, 6, 6, RGB(9, 9, 9));
    // The source rectangle is logical: a viewport origin of 4,4 puts logical 0,0 on 4,4.
    SetViewportOrgEx(src.dc, 4, 4, nullptr);
    Canvas dst(4, 4, 24, 0xFFFFFF);
    HRGN clip = CreateRectRgn(0, 0, 1, 4);
    SelectClipRgn(dst.dc, clip);
    ASSERT_EQ(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, SRCCOPY), TRUE);
    EXPECT_EQ(dst.picture(RGB(9, 9, 9)),
              (std::vector<std::string>{"#...", "#...", "....", "...."}));
    DeleteObject(clip);
    // The screen has no pixels to give.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(BitBlt(dst.dc, 0, 0, 1, 1, screen, 0, 0, SRCCOPY), FALSE);
    ReleaseDC(nullptr, screen);
}

TEST(Blit, IndexedSectionsCopyIndexesAndConvertColours) {
    const std::vector<RGBQUAD> palette = {
        {0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    Canvas a(4, 1, 8, CLR_INVALID, palette);
    a.row(0)[0] = 1;
    a.row(0)[1] = 2;
    a.row(0)[2] = 3;
    Canvas b(4, 1, 8, CLR_INVALID, palette);
    ASSERT_EQ(BitBlt(b.dc, 0, 0, 4, 1, a.dc, 0, 0, SRCCOPY), TRUE);
    EXPECT_EQ(std::vector<uint8_t>(b.row(0), b.row(0) + 4), (std::vector<uint8_t>{1, 2, 3, 0}));
    Canvas rgb(4, 1, 24, 0xFFFFFF);
    BitBlt(rgb.dc, 0, 0, 4, 1, a.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(rgb.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(rgb.at(2, 0), RGB(0, 0, 255));
    // Colours into a 4-bit section take the nearest palette entry.
    Canvas four(4, 1, 4, CLR_INVALID, palette);
    fill(rgb.dc, 0, 0, 1, 1, RGB(0, 250, 10));
    BitBlt(four.dc, 0, 0, 4, 1, rgb.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(four.at(0, 0), 2u);
    EXPECT_EQ(four.at(2, 0), 3u);
}

// A blit within one bitmap reads the pixels as they were before it, whichever way it moves them
// and whether the rows are copied whole (same layout) or pixel by pixel (mirrored).
TEST(Blit, OverlappingCopiesWithinOneBitmapReadThePixelsBeforeTheBlit) {
    const std::vector<RGBQUAD> palette = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    struct Move {
        const char* name;
        RECT stripe;            // black on white before the blit
        int x, y, w, h, sx, sy; // BitBlt, or StretchBlt mirrored when w < 0
    };
    const Move moves[] = {
        {"down", {0, 0, 6, 1}, 0, 1, 6, 5, 0, 0},
        {"right", {0, 0, 1, 6}, 1, 0, 5, 6, 0, 0},
        {"up", {0, 5, 6, 6}, 0, 0, 6, 5, 0, 1},
        {"mirrored right", {0, 0, 1, 6}, 5, 0, -5, 6, 0, 0},
    };
    for (const int bpp : {8, 24, 32})
        for (const Move& m : moves) {
            SCOPED_TRACE(std::string(m.name) + " at " + std::to_string(bpp) + " bits");
            Canvas c(6, 6, bpp, 0xFFFFFF, palette);
            fill(c.dc, m.stripe.left, m.stripe.top, m.stripe.right, m.stripe.bottom, 0);
            const uint32_t black = c.at(m.stripe.left, m.stripe.top);
            if (m.w > 0)
                ASSERT_EQ(BitBlt(c.dc, m.x, m.y, m.w, m.h, c.dc, m.sx, m.sy, SRCCOPY), TRUE);
            else
                ASSERT_EQ(
                    StretchBlt(c.dc, m.x, m.y, m.w, m.h, c.dc, m.sx, m.sy, -m.w, m.h, SRCCOPY),
                    TRUE);
            // The stripe and one copy of it: nothing smeared across the moved part.
            EXPECT_EQ(c.count(black), 12);
        }
    // A DIB transfer whose bits are the section's own memory reads them before writing.
    Canvas c(6, 6, 24, 0xFFFFFF);
    fill(c.dc, 0, 0, 6, 1, 0);
    std::vector<uint8_t> storage;
    BITMAPINFO* info = dibInfo(storage, 6, 6, 24);
    EXPECT_EQ(StretchDIBits(c.dc, 0, 1, 6, 5, 0, 1, 6, 5, c.bits, info, DIB_RGB_COLORS, SRCCOPY),
              5);
    EXPECT_EQ(c.count(0), 12);
}

TEST(DibTransfer, StretchDIBitsCountsSourceRowsFromTheBottom) {
    // A 2 x 3 bottom-up 8-bit DIB: memory rows are the bottom row first.
    const std::vector<RGBQUAD> palette = {
        {0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    std::vector<uint8_t> storage;
    BITMAPINFO* info = dibInfo(storage, 2, 3, 8, palette);
    const uint8_t rows[3][4] = {{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}}; // bottom red, top blue
    Canvas dst(2, 3, 24, 0xFFFFFF);
    ASSERT_EQ(StretchDIBits(dst.dc, 0, 0, 2, 3, 0, 0, 2, 3, rows, info, DIB_RGB_COLORS, SRCCOPY),
              3);
    EXPECT_EQ(dst.at(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.at(0, 2), RGB(255, 0, 0));
    // ySrc = 1 from the bottom with height 1 is the middle row.
    fill(dst.dc, 0, 0, 2, 3, 0xFFFFFF);
    ASSERT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 1, 0, 1, 1, 1, rows, info, DIB_RGB_COLORS, SRCCOPY),
              1);
    EXPECT_EQ(dst.at(0, 0), RGB(0, 255, 0));
    // Compressed or malformed DIBs are refused.
    info->bmiHeader.biCompression = BI_RLE8;
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 1, 0, 0, 1, 1, rows, info, DIB_RGB_COLORS, SRCCOPY),
              0);
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biWidth = -2;
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 1, 0, 0, 1, 1, rows, info, DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 1, 0, 0, 1, 1, nullptr, info, DIB_RGB_COLORS, SRCCOPY),
              0);
    // Extreme rectangles are clipped away, never wrapped around.
    info->bmiHeader.biWidth = 2;
    fill(dst.dc, 0, 0, 2, 3, 0xFFFFFF);
    for (int v : {INT_MIN, INT_MAX, -INT_MAX})
        StretchDIBits(dst.dc, v, v, v, v, v, v, v, v, rows, info, DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(dst.dc, 0, 0, 2, 3, INT_MAX, INT_MIN, 2, 3, rows, info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(
        SetDIBitsToDevice(dst.dc, 0, 0, 2, 3, INT_MIN, INT_MAX, 0, 3, rows, info, DIB_RGB_COLORS),
        3);
    EXPECT_EQ(dst.count(0xFFFFFF), 6);
}

TEST(DibTransfer, SetDIBitsToDeviceMapsOnlyTheOriginAndTakesPartialScans) {
    std::vector<uint8_t> storage;
    BITMAPINFO* info = dibInfo(storage, 2, 4, 24);
    // Scans 1 and 2 of a 4-row bottom-up image: blue (scan 1) then green (scan 2).
    const uint8_t scans[2][8] = {{255, 0, 0, 255, 0, 0, 0, 0}, {0, 255, 0, 0, 255, 0, 0, 0}};
    Canvas dst(6, 6, 24, 0xFFFFFF);
    SetMapMode(dst.dc, MM_ANISOTROPIC);
    SetWindowExtEx(dst.dc, 1, 1, nullptr);
    SetViewportExtEx(dst.dc, 2, 2, nullptr); // doubles the origin, not the image
    ASSERT_EQ(SetDIBitsToDevice(dst.dc, 1, 1, 2, 4, 0, 0, 1, 2, scans, info, DIB_RGB_COLORS), 2);
    // Image rows from the top: 0 (scan 3, absent), 1 (scan 2, green), 2 (scan 1, blue), 3 absent.
    EXPECT_EQ(dst.at(2, 2), 0xFFFFFFu);
    EXPECT_EQ(dst.at(2, 3), RGB(0, 255, 0));
    EXPECT_EQ(dst.at(3, 4), RGB(0, 0, 255));
    EXPECT_EQ(dst.at(2, 5), 0xFFFFFFu);
    EXPECT_EQ(dst.count(0xFFFFFF), 36 - 4);
    EXPECT_EQ(SetDIBitsToDevice(dst.dc, 0, 0, 2, 4, 0, 0, 9, 2, scans, info, DIB_RGB_COLORS), 0);
}

// Source positions anywhere in the int range and sizes up to its end take only what overlaps the
// source and the destination: no arithmetic wraps, and rows of the same layout copy alike.
TEST(DibTransfer, FarSourcesAndHugeSizesTakeOnlyWhatOverlaps) {
    std::vector<uint8_t> storage;
    BITMAPINFO* info = dibInfo(storage, 2, 2, 24);
    const uint8_t red[2][8] = {{0, 0, 255, 0, 0, 255, 0, 0}, {0, 0, 255, 0, 0, 255, 0, 0}};
    constexpr DWORD huge = 0x7FFFFFF0u;
    struct Case {
        const char* name;
        int (*draw)(HDC dc, const void* bits, const BITMAPINFO* info);
        int redPixels;         // of the 4 x 4 destination
        int halftoneRedPixels; // a halftone block takes the mean of the source pixels it covers
    };
    const Case cases[] = {
        {"copy from far left of the source",
         [](HDC dc, const void* b, const BITMAPINFO* i) {
             return SetDIBitsToDevice(dc, 0, 0, 2, 2, INT_MIN, 0, 0, 2, b, i, DIB_RGB_COLORS);
         },
         0, 0},
        {"copy from far right of the source",
         [](HDC dc, const void* b, const BITMAPINFO* i) {
             return SetDIBitsToDevice(dc, 0, 0, 2, 2, INT_MAX - 1, 0, 0, 2, b, i, DIB_RGB_COLORS);
         },
         0, 0},
        {"copy of a huge width",
         [](HDC dc, const void* b, const BITMAPINFO* i) {
             return SetDIBitsToDevice(dc, 0, 0, huge, 2, 0, 0, 0, 2, b, i, DIB_RGB_COLORS);
         },
         4, 4},
        {"copy of a huge width far right",
         [](HDC dc, const void* b, const BITMAPINFO* i) {
             return SetDIBitsToDevice(dc, INT_MAX, 0, huge, 2, 0, 0, 0, 2, b, i, DIB_RGB_COLORS);
         },
         0, 0},
        {"stretch from far right over the whole range",
         [](HDC dc, const void* b, const BITMAPINFO* i) {
             return StretchDIBits(dc, 0, 0, 4, 4, 1 << 26, 0, INT_MAX, 2, b, i, DIB_RGB_COLORS,
                                  SRCCOPY);
         },
         0, 0},
        {"mirrored stretch over the whole range",
         [](HDC dc, const void* b, const BITMAPINFO* i) {
             return StretchDIBits(dc, 0, 0, 4, 4, INT_MAX, 1, -INT_MAX, -2, b, i, DIB_RGB_COLORS,
                                  SRCCOPY);
         },
         0, 4},
    };
    for (const int mode : {COLORONCOLOR, HALFTONE})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (mode == HALFTONE ? " (halftone)" : ""));
            Canvas dst(4, 4, 24, 0xFFFFFF);
            SetStretchBltMode(dst.dc, mode);
            EXPECT_NE(k.draw(dst.dc, red, info), 0);
            const int expected = mode == HALFTONE ? k.halftoneRedPixels : k.redPixels;
            EXPECT_EQ(dst.count(RGB(255, 0, 0)), expected);
            EXPECT_EQ(dst.count(0xFFFFFF), 16 - expected);
        }
}

TEST(DibTransfer, GetDIBitsConvertsToTheCallersLayout) {
    Canvas src(3, 2, 32, RGB(1, 2, 3));
    fill(src.dc, 0, 0, 1, 1, RGB(200, 100, 50));
    std::vector<uint8_t> storage;
    BITMAPINFO* info = dibInfo(storage, 0, 0, 0);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(GetDIBits(screen, src.bitmap, 0, 0, nullptr, info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(info->bmiHeader.biWidth, 3);
    EXPECT_EQ(info->bmiHeader.biHeight, 2);
    EXPECT_EQ(info->bmiHeader.biBitCount, 32);

    info = dibInfo(storage, 3, 2, 24);
    std::vector<uint8_t> rows(12 * 2, 0xEE);
    ASSERT_EQ(GetDIBits(screen, src.bitmap, 0, 2, rows.data(), info, DIB_RGB_COLORS), 2);
    // Bottom-up: the second memory row is the top row, whose first pixel was filled.
    EXPECT_EQ(std::vector<uint8_t>(rows.begin() + 12, rows.begin() + 15),
              (std::vector<uint8_t>{50, 100, 200}));
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 3),
              (std::vector<uint8_t>{3, 2, 1}));
    EXPECT_EQ(rows[9], 0); // row padding is cleared
    // One scan from scan 1 (the top row of a 2-row image).
    ASSERT_EQ(GetDIBits(screen, src.bitmap, 1, 5, rows.data(), info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(rows[2], 200);
    ReleaseDC(nullptr, screen);
}

} // namespace
