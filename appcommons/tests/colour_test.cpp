/*
 * Checks the zolvex colour conversions between "#RRGGBB" text, an RGBQUAD and a colour value,
 * which hold the same red, green and blue bytes in opposite orders. Text of the wrong length gives
 * 0.
 */
#include "appcommons/zolvex.h"

#include <gtest/gtest.h>

namespace {

TEST(Colours, HtmlTextsAndByteOrders) {
    const struct {
        const char* html;
        uint32_t rgbQuad;
        uint32_t color;
    } cases[] = {
        {"#FF8000", 0x00FF8000, 0x000080FF},
        {"#ff8000", 0x00FF8000, 0x000080FF},
        {"#FF800", 0, 0},                    // six characters
        {"#FF80000", 0, 0},                  // eight
        {"#GG8000", 0x00008000, 0x00008000}, // a part that does not read gives 0
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HTMLColorToRGBQUAD(c.html), c.rgbQuad) << c.html;
        EXPECT_EQ(HTMLColorToColor(c.html), c.color) << c.html;
    }
    EXPECT_EQ(RGBQUADToHTMLColor(0x00FF8000), "#FF8000");
    // The top byte is dropped and the outer bytes swap: 0xAA123456 gives 0x00563412.
    EXPECT_EQ(RGBQUADToColor(0xAA123456), 0x00563412u);
    EXPECT_EQ(ColorToRGBQUAD(0x000080FF), 0x00FF8000u);
    EXPECT_EQ(ColorToHTMLColor(0x00FF0000), "#0000FF");
}

} // namespace
