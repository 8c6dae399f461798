// Handles, device contexts, DIB sections and the saved drawing state.
#include "platform/gdi.h"
#include "platform/tests/gdi_fixture.h"

#include <gtest/gtest.h>

using namespace win;
using gdi_test::Canvas;
using gdi_test::dibInfo;

namespace {

// One section format to test: bits per pixel, signed height, width in pixels and the expected row
// stride in bytes, which is the row's bits rounded up to whole 32-bit words; 9 pixels at 1 bit is
// 9 bits, so 4 bytes, and 5 pixels at 24 bits is 120 bits, so 128 bits or 16 bytes.
struct SectionCase {
    int bpp;
    int height; // negative: top-down
    int width;
    LONG stride;
};

class DibSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(DibSection, IsZeroFilledPaddedAndTheMemoryDrawingChanges) {
    const SectionCase c = GetParam();
    std::vector<uint8_t> storage;
    // Formats of 8 bits or fewer get all 2^bpp palette entries, black except the last, which is
    // white, so a white fill lands on the highest index and changes one byte (1-bit: 0x80, 4-bit:
    // 0xF0, 8-bit: 0xFF).
    std::vector<RGBQUAD> palette(c.bpp <= 8 ? (1u << c.bpp) : 0, RGBQUAD{0, 0, 0, 0});
    if (!palette.empty()) palette.back() = {0xFF, 0xFF, 0xFF, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, dibInfo(storage, c.width, c.height, c.bpp, palette),
                                  DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    ASSERT_NE(bits, nullptr);
    // GetObject's BITMAP reports this positive row count, while the DIBSECTION header keeps the
    // signed height.
    const int rows = c.height < 0 ? -c.height : c.height;
    const auto* bytes = static_cast<const uint8_t*>(bits);
    // Checks every byte up to stride times rows, so the row padding must be zero too.
    for (int i = 0; i < c.stride * rows; ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    BITMAP info{};
    ASSERT_EQ(GetObject(bm, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, c.width);
    EXPECT_EQ(info.bmHeight, rows);
    EXPECT_EQ(info.bmWidthBytes, c.stride);
    EXPECT_EQ(info.bmBitsPixel, c.bpp);
    EXPECT_EQ(info.bmBits, bits);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(bm, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBmih.biHeight, c.height);

    // White on the top-left pixel lands in the first memory row only for top-down sections.
    HGDIOBJ old = SelectObject(dc, bm);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT pixel = {0, 0, 1, 1};
    ASSERT_EQ(FillRect(dc, &pixel, white), 1);
    // Bottom-up sections store the top row last; with a stride of 16 and 3 rows it starts at byte
    // 32.
    const uint8_t* topRow =
        c.height < 0 ? bytes : bytes + static_cast<size_t>(c.stride) * (rows - 1);
    EXPECT_NE(topRow[0], 0);
    // Counts the nonzero bytes in the whole section, so a fill that touched any pixel beyond (0,0)
    // would raise the count.
    int changed = 0;
    for (int i = 0; i < c.stride * rows; ++i)
        changed += bytes[i] != 0;
    EXPECT_EQ(changed, c.bpp >= 24 ? 3 : 1); // a 32-bit pixel keeps its fourth byte at 0
    SelectObject(dc, old);
    DeleteObject(white);
    EXPECT_EQ(DeleteObject(bm), TRUE);
    DeleteDC(dc);
}

// A 4-bit row of 9 pixels is 36 bits, so 8 bytes; a 32-bit row of 3 pixels is 12 bytes; both row
// orders appear.
INSTANTIATE_TEST_SUITE_P(Formats, DibSection,
                         ::testing::Values(SectionCase{1, 3, 9, 4}, SectionCase{4, -3, 9, 8},
                                           SectionCase{8, 3, 5, 8}, SectionCase{24, 3, 5, 16},
                                           SectionCase{24, -2, 3, 12}, SectionCase{32, 2, 3, 12}));

TEST(DibSectionErrors, BadHeadersAndOversizedImagesFail) {
    std::vector<uint8_t> storage;
    // Starts non-null so that the check after each failing call shows the call wrote null back.
    void* bits = reinterpret_cast<void*>(1);
    struct {
        int width, height, bpp;
        DWORD compression;
    } cases[] = {{0, 10, 24, BI_RGB},        {10, 0, 24, BI_RGB},        {-4, 10, 24, BI_RGB},
                 {10, 10, 7, BI_RGB},        {10, 10, 8, BI_RLE8},       {10, 10, 24, BI_BITFIELDS},
                 {20000, 20000, 24, BI_RGB}, {0x7FFFFFFF, 1, 32, BI_RGB}};
    for (const auto& c : cases) {
        BITMAPINFO* info = dibInfo(storage, c.width, c.height, c.bpp);
        info->bmiHeader.biCompression = c.compression;
        EXPECT_EQ(CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
            << c.width << "x" << c.height << "x" << c.bpp;
        EXPECT_EQ(bits, nullptr);
    }
    // A null BITMAPINFO fails, and so does DIB_PAL_COLORS.
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(
        CreateDIBSection(nullptr, dibInfo(storage, 4, 4, 24), DIB_PAL_COLORS, &bits, nullptr, 0),
        nullptr);
    // Just under the limit still works: 0x10000000 bytes is 8192 x 8192 x 32 bits.
    HBITMAP big = CreateDIBSection(nullptr, dibInfo(storage, 8192, 8192, 32), DIB_RGB_COLORS, &bits,
                                   nullptr, 0);
    EXPECT_NE(big, nullptr);
    DeleteObject(big);
}

TEST(Handles, StaleForeignAndNullHandlesFailWithoutHarm) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    // A second delete of the same pen fails, and the dead handle cannot be selected.
    EXPECT_EQ(DeleteObject(pen), TRUE);
    EXPECT_EQ(DeleteObject(pen), FALSE);
    EXPECT_EQ(SelectObject(dc, pen), nullptr);

    // A brush passed where a bitmap or a DC is expected is foreign there.
    std::vector<uint8_t> storage;
    BITMAPINFO* info = dibInfo(storage, 2, 2, 24);
    // A brush handle cast to a bitmap or a DC must be rejected by its type.
    EXPECT_EQ(GetDIBits(dc, reinterpret_cast<HBITMAP>(brush), 0, 2, nullptr, info, DIB_RGB_COLORS),
              0);
    EXPECT_EQ(GetDeviceCaps(reinterpret_cast<HDC>(brush), LOGPIXELSX), 0);
    EXPECT_EQ(DeleteDC(reinterpret_cast<HDC>(brush)), FALSE);
    // A DC is not removed through DeleteObject, only through DeleteDC.
    EXPECT_EQ(DeleteObject(dc), FALSE);

    // Made-up values and null never crash.
    const HDC invented = reinterpret_cast<HDC>(uintptr_t{0x12345678});
    const HDC huge = reinterpret_cast<HDC>(~uintptr_t{0});
    // Null, an arbitrary value and the all-ones value must each be refused by every call below.
    for (HDC bad : {HDC{}, invented, huge}) {
        EXPECT_EQ(SaveDC(bad), 0);
        EXPECT_EQ(RestoreDC(bad, -1), FALSE);
        EXPECT_EQ(SetTextColor(bad, 0), CLR_INVALID);
        EXPECT_EQ(SelectObject(bad, brush), nullptr);
        EXPECT_EQ(LineTo(bad, 5, 5), FALSE);
        EXPECT_EQ(BitBlt(bad, 0, 0, 1, 1, dc, 0, 0, SRCCOPY), FALSE);
        RECT r = {0, 0, 1, 1};
        EXPECT_EQ(FillRect(bad, &r, brush), 0);
        EXPECT_EQ(GetClipBox(bad, &r), ERROR);
    }
    EXPECT_EQ(DeleteObject(nullptr), FALSE);

    // A handle that was deleted and whose slot was used again stays dead.
    EXPECT_EQ(DeleteObject(brush), TRUE);
    HBRUSH next = CreateSolidBrush(0);
    // The deleted brush stays refused even after a new brush has been created, while the new brush
    // selects normally.
    EXPECT_EQ(SelectObject(dc, brush), nullptr);
    EXPECT_NE(SelectObject(dc, next), nullptr);
    DeleteDC(dc);
    EXPECT_EQ(DeleteObject(next), TRUE);
}

// The test expects the canvas's bitmap to be held by the canvas's own DC, so selecting it
// elsewhere gives HGDI_ERROR and deleting it fails.
TEST(Handles, ABitmapLivesInOneDcAndCannotBeDeletedThere) {
    Canvas a(4, 4);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, a.bitmap), HGDI_ERROR);
    EXPECT_EQ(DeleteObject(a.bitmap), FALSE);
    // The screen cannot take a bitmap either.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(SelectObject(screen, a.bitmap), HGDI_ERROR);
    ReleaseDC(nullptr, screen);
    DeleteDC(other);
    // Stock objects survive deletion.
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    // Deleting a stock object reports success, but the handle still names a brush afterwards.
    EXPECT_EQ(DeleteObject(white), TRUE);
    EXPECT_EQ(GetObjectType(white), OBJ_BRUSH);
    // 99 is not a stock object index, so the result is null.
    EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(DeviceCaps, ScreenAndMemoryDcs) {
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    // A display reports no physical page width.
    EXPECT_EQ(GetDeviceCaps(screen, PHYSICALWIDTH), 0);
    HDC mem = CreateCompatibleDC(screen);
    EXPECT_EQ(GetDeviceCaps(mem, TECHNOLOGY), DT_RASDISPLAY);
    // A memory DC reports its device's depth rather than the depth of its selected bitmap.
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 24); // the device's depth, not its 1-bit bitmap
    EXPECT_EQ(GetObjectType(mem), OBJ_MEMDC);
    // A new memory DC holds a 1 x 1 monochrome bitmap, so compatible bitmaps are monochrome.
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
    BITMAP bm{};
    GetObject(mono, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmBits, nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 8, 8);
    GetObject(colour, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 8), nullptr);
    DeleteObject(mono);
    DeleteObject(colour);
    DeleteDC(mem);
    // The second release of the same screen DC finds nothing to release and returns 0.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
}

// Each SaveDC returns the new stack depth. RestoreDC with a positive level brings back that
// level's state and drops it and every level above it, while -1 means the newest level.
TEST(SavedState, RestoreBringsBackTheWholeStateByLevel) {
    Canvas c(8, 8);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const XFORM scale = {2, 0, 0, 2, 1, 1};
    HGDIOBJ firstBrush = SelectObject(c.dc, red);
    SetTextColor(c.dc, RGB(1, 1, 1));
    EXPECT_EQ(SaveDC(c.dc), 1);

    SelectObject(c.dc, blue);
    SetTextColor(c.dc, RGB(2, 2, 2));
    SetBkMode(c.dc, TRANSPARENT);
    SetGraphicsMode(c.dc, GM_ADVANCED);
    SetWorldTransform(c.dc, &scale);
    IntersectClipRect(c.dc, 0, 0, 2, 2);
    MoveToEx(c.dc, 3, 4, nullptr);
    EXPECT_EQ(SaveDC(c.dc), 2);
    SetTextColor(c.dc, RGB(3, 3, 3));
    EXPECT_EQ(SaveDC(c.dc), 3);

    // Level 0 and level 4, which is above the depth of 3, are both refused.
    EXPECT_EQ(RestoreDC(c.dc, 0), FALSE);
    EXPECT_EQ(RestoreDC(c.dc, 4), FALSE);
    EXPECT_EQ(RestoreDC(c.dc, -1), TRUE); // back to level 3's state
    EXPECT_EQ(GetTextColor(c.dc), RGB(3, 3, 3));
    // Restoring level 1 brings back the state from before the first save: the red brush, text
    // colour 1, opaque background, compatible mode, the starting position and no clip region, so
    // GetClipRgn returns 0.
    EXPECT_EQ(RestoreDC(c.dc, 1), TRUE);
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 1, 1));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), static_cast<HGDIOBJ>(red));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetGraphicsMode(c.dc), GM_COMPATIBLE);
    POINT p{};
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p.x, 0);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c.dc, clip), 0);
    EXPECT_EQ(RestoreDC(c.dc, -1), FALSE); // nothing saved any more

    // Puts the original brush back so that red is no longer selected when it is deleted.
    SelectObject(c.dc, firstBrush);
    DeleteObject(clip);
    DeleteObject(red);
    DeleteObject(blue);
}

} // namespace
