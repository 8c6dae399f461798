// Rectangles, ellipses and lines drawn into their boxes: corners from x1..y2 relative to the
// item, outlines with the item's pen, fills with the fill colour.
#include "renderer/tests/render_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// Draws the shapes, absolutely placed in a div, on one 200 x 200 page at 96 dpi.
void DrawShapes(DibCanvas& canvas, const std::string& shapes) {
    Job job("<document><page width=\"200px\" height=\"200px\" padding=\"0px\"/><body>"
            "<div height=\"200px\">" +
            shapes + "</div></body></document>");
    ASSERT_TRUE(job.built);
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = 96;
    ASSERT_TRUE(Folvane_Paginate(job.handle(), &job.params));
    ASSERT_TRUE(Folvane_Render(job.handle(), &job.params));
}

// The mounting mark of the documentation: at 96 dpi its box is (38, 76) to (55, 93).
TEST(Shapes, FilledEllipseIsAWhiteDiscInARedRim) {
    DibCanvas canvas(200, 200);
    DrawShapes(canvas, "<ellipse position=\"absolute\" left=\"10mm\" top=\"20mm\" x1=\"0\" "
                       "y1=\"0\" x2=\"4.5mm\" y2=\"4.5mm\" filled=\"on\" fillcolor=\"white\" "
                       "pencolor=\"red\"/>");
    EXPECT_EQ(canvas.Pixel(38, 84), kRed);
    EXPECT_EQ(canvas.Pixel(46, 76), kRed);
    EXPECT_EQ(canvas.Pixel(46, 84), kWhite);
    EXPECT_EQ(canvas.InkIn(30, 60, 37, 100), 0);
    EXPECT_EQ(canvas.InkIn(30, 60, 60, 75), 0);
    EXPECT_EQ(canvas.InkIn(57, 60, 70, 100), 0);
}

// Unfilled, a rectangle is a closed outline whose right and bottom edges lie on x2 and y2, and an
// ellipse is its rim alone; a line runs from its first point towards its second.
TEST(Shapes, UnfilledFiguresAreOutlines) {
    DibCanvas canvas(200, 200);
    DrawShapes(canvas,
               "<rect position=\"absolute\" left=\"10px\" top=\"10px\" x1=\"5px\" y1=\"5px\" "
               "x2=\"50px\" y2=\"30px\" pencolor=\"blue\"/>"
               "<ellipse position=\"absolute\" left=\"100px\" top=\"10px\" x2=\"60px\" "
               "y2=\"40px\" pencolor=\"red\"/>"
               "<line position=\"absolute\" left=\"10px\" top=\"100px\" x1=\"0px\" y1=\"0px\" "
               "x2=\"80px\" y2=\"0px\" pensize=\"3px\" pencolor=\"blue\"/>");
    // Rectangle from (15, 15) to (60, 40).
    EXPECT_EQ(canvas.Pixel(15, 15), kBlue);
    EXPECT_EQ(canvas.Pixel(60, 28), kBlue);
    EXPECT_EQ(canvas.Pixel(37, 40), kBlue);
    EXPECT_EQ(canvas.Pixel(15, 28), kBlue);
    EXPECT_EQ(canvas.InkIn(17, 17, 58, 38), 0);
    EXPECT_EQ(canvas.InkIn(62, 15, 90, 45), 0);
    // Ellipse in (100, 10) to (160, 50): its rim at the left middle, nothing inside.
    EXPECT_GT(canvas.InkIn(99, 28, 102, 32), 0);
    EXPECT_GT(canvas.InkIn(128, 9, 132, 12), 0);
    EXPECT_EQ(canvas.InkIn(110, 20, 150, 40), 0);
    // The line is 3 pixels thick, along y = 100, and stops short of x = 90.
    EXPECT_EQ(canvas.Pixel(50, 100), kBlue);
    EXPECT_EQ(canvas.InkIn(50, 96, 50, 104), 3);
    EXPECT_EQ(canvas.InkIn(92, 95, 120, 105), 0);
}

// A relative shape needs more than the rows left on the page: one exactly as tall as what is
// left moves to the next page, one a row shorter stays.
TEST(Shapes, ShapeExactlyFillingTheRestOfThePageMovesOn) {
    struct Case {
        int height;
        uint32_t pages;
    } cases[] = {{50, 2}, {49, 1}};
    for (const Case& c : cases) {
        const std::string h = std::to_string(c.height) + "px";
        Job job("<document><page width=\"100px\" height=\"200px\" padding=\"0px\"/><body>"
                "<div height=\"150px\" breakable=\"off\"/><rect height=\"" +
                h + "\" x2=\"10px\" y2=\"" + h + "\"/></body></document>");
        ASSERT_TRUE(job.built);
        DibCanvas canvas(100, 200);
        EXPECT_EQ(job.CountPages(canvas.dc()), c.pages) << c.height;
    }
}

// Shapes far taller than any page neither fit nor overflow the flow position, however many
// there are.
TEST(Shapes, HugeShapesInTheFlowEnd) {
    std::string rects;
    for (int i = 0; i < 9; ++i)
        rects += "<rect height=\"999999999999px\" y2=\"999999999999px\"/>";
    Job job("<document><page width=\"100px\" height=\"100px\" padding=\"0px\"/><body>" + rects +
            "<rect height=\"10px\" x2=\"10px\" y2=\"10px\" pencolor=\"blue\"/>"
            "</body></document>");
    ASSERT_TRUE(job.built);
    DibCanvas canvas(100, 100);
    const uint32_t pages = job.CountPages(canvas.dc());
    EXPECT_GE(pages, 1u);
    EXPECT_LE(pages, 10u);
    job.params.bCountPages = 0;
    EXPECT_TRUE(Folvane_Render(job.handle(), &job.params));
}

} // namespace
