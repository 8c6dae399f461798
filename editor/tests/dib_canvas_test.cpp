// The device-context surface in both row layouts: what the DC draws is what `Copy` shows, top
// row first, and a surface made again at its size is white again.
#include "editor/dib_canvas.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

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

TEST(DibCanvas, NoPixelsBelowOneByOne) {
    TDibCanvas canvas(TDibLayout::BottomUp24);
    ASSERT_TRUE(canvas.Resize(4, 4));
    ASSERT_TRUE(canvas.Resize(0, 4));
    EXPECT_EQ(canvas.Width(), 0);
    EXPECT_TRUE(canvas.Copy(QRect(0, 0, 1, 1)).isNull());
    EXPECT_TRUE(canvas.Image().isNull());
}

} // namespace
