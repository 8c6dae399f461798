// The device-context surface in both row layouts: what the DC draws is what `Copy` shows, top
// row first, and a surface made again at its size is white again.
#include "editor/dib_canvas.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(DibCanvas, CopyShowsTheDrawnColoursTopRowFirstInBothLayouts) {
    for (TDibLayout layout : {TDibLayout::TopDown32, TDibLayout::BottomUp24}) {
        TDibCanvas canvas(layout);
        // 5 pixels wide: 24-bit rows of 15 bytes are padded to 16.
        ASSERT_TRUE(canvas.Resize(5, 3));
        win::SetPixel(canvas.Handle(), 1, 0, 0x0000FF); // red, top row
        win::SetPixel(canvas.Handle(), 4, 2, 0xFF0000); // blue, bottom row
        const QImage all = canvas.Copy(QRect(0, 0, 5, 3));
        ASSERT_EQ(all.size(), QSize(5, 3));
        EXPECT_EQ(all.pixel(1, 0), 0xFFFF0000u);
        EXPECT_EQ(all.pixel(4, 2), 0xFF0000FFu);
        EXPECT_EQ(all.pixel(0, 0), 0xFFFFFFFFu);
        const QImage part = canvas.Copy(QRect(3, 1, 2, 2));
        ASSERT_EQ(part.size(), QSize(2, 2));
        EXPECT_EQ(part.pixel(1, 1), 0xFF0000FFu);
        EXPECT_EQ(part.pixel(0, 0), 0xFFFFFFFFu);
        EXPECT_TRUE(canvas.Copy(QRect(4, 2, 2, 1)).isNull()); // reaches past the surface

        ASSERT_TRUE(canvas.Resize(5, 3));
        EXPECT_EQ(canvas.Copy(QRect(0, 0, 5, 3)).pixel(1, 0), 0xFFFFFFFFu);
        EXPECT_EQ(win::GetPixel(canvas.Handle(), 4, 2), win::COLORREF(0xFFFFFF));
    }
}

// Every width up to two groups of four pixels and a rest, every area start: each copied pixel is
// the colour the DC holds there.
TEST(DibCanvas, CopyOfBottomUpRowsGivesEveryPixelsColour) {
    for (int width = 1; width <= 9; ++width) {
        TDibCanvas canvas(TDibLayout::BottomUp24);
        ASSERT_TRUE(canvas.Resize(width, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                win::SetPixel(canvas.Handle(), x, y,
                              win::RGB(17 * x + 1, 80 * y + 3, 5 * x * y + 7));
        for (int left = 0; left < width; ++left) {
            const QRect area(left, 1, width - left, 2);
            const QImage copy = canvas.Copy(area);
            ASSERT_EQ(copy.size(), area.size());
            for (int y = 0; y < area.height(); ++y)
                for (int x = 0; x < area.width(); ++x) {
                    const win::COLORREF c = win::GetPixel(canvas.Handle(), left + x, 1 + y);
                    EXPECT_EQ(copy.pixel(x, y),
                              qRgb(win::GetRValue(c), win::GetGValue(c), win::GetBValue(c)))
                        << width << " " << left << " " << x << "," << y;
                }
        }
    }
}

// Rows written into a caller's memory keep to their width: the bytes past each row stay as they
// were, and an area off the surface writes nothing.
TEST(DibCanvas, CopyToWritesOnlyTheAreasPixelsIntoEachRow) {
    for (TDibLayout layout : {TDibLayout::TopDown32, TDibLayout::BottomUp24}) {
        TDibCanvas canvas(layout);
        ASSERT_TRUE(canvas.Resize(7, 4));
        win::SetPixel(canvas.Handle(), 2, 1, win::RGB(1, 2, 3));
        win::SetPixel(canvas.Handle(), 6, 3, win::RGB(4, 5, 6));
        constexpr int bytesPerLine = 6 * 4; // 5 pixels and one left alone
        std::vector<QRgb> rows(3 * 6, 0x12345678u);
        ASSERT_TRUE(
            canvas.CopyTo(QRect(2, 1, 5, 3), reinterpret_cast<uchar*>(rows.data()), bytesPerLine));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const QRgb expected = x == 0 && y == 0   ? qRgb(1, 2, 3)
                                      : x == 4 && y == 2 ? qRgb(4, 5, 6)
                                                         : qRgb(255, 255, 255);
                EXPECT_EQ(rows[y * 6 + x] | 0xFF000000u, expected) << x << "," << y;
            }
            EXPECT_EQ(rows[y * 6 + 5], 0x12345678u) << y;
        }
        std::fill(rows.begin(), rows.end(), 0x12345678u);
        EXPECT_FALSE(
            canvas.CopyTo(QRect(3, 2, 5, 2), reinterpret_cast<uchar*>(rows.data()), bytesPerLine));
        EXPECT_EQ(rows, std::vector<QRgb>(3 * 6, 0x12345678u));
    }
}

TEST(DibCanvas, NoPixelsBelowOneByOne) {
    TDibCanvas canvas(TDibLayout::BottomUp24);
    ASSERT_TRUE(canvas.Resize(4, 4));
    ASSERT_TRUE(canvas.Resize(0, 4));
    EXPECT_EQ(canvas.Width(), 0);
    EXPECT_TRUE(canvas.Copy(QRect(0, 0, 1, 1)).isNull());
    EXPECT_TRUE(canvas.Image().isNull());
}

} // namespace
