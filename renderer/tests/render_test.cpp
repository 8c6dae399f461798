// The whole road: markup loaded, built, paginated and drawn into a bitmap, checked at millimetre
// positions of the page.
#include "renderer/tests/render_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kDpi = 96;
const int kPageWidth = MmToPx(210, kDpi);
const int kPageHeight = MmToPx(297, kDpi);

// A mounting template in the shape the markup generator writes: a letter, a red cross-circle
// and a header text, absolutely placed in a div on a page without padding. Like the generator,
// one element a line: the reader takes no line breaks between attributes.
const char* kTemplateBody = R"(
<div width="60mm" height="100%" breakable="off">
<glyph char="A" outline="off" fontface="DejaVu Sans" fontcolor="black" position="absolute" width="20mm" height="30mm" left="20mm" top="25mm"/>
<ellipse position="absolute" left="47.75mm" top="47.75mm" width="5mm" height="5mm" pensize="0.1mm" pencolor="red" filled="on" fillcolor="white" x1="0mm" x2="4.5mm" y1="0mm" y2="4.5mm"/>
<line position="absolute" left="47.75mm" top="50mm" width="5mm" height="1mm" pensize="0.1mm" pencolor="red" x1="0mm" x2="4.5mm" y1="0mm" y2="0mm"/>
<line position="absolute" left="50mm" top="47.75mm" width="1mm" height="5mm" pensize="0.1mm" pencolor="red" x1="0mm" x2="0mm" y1="0mm" y2="4.5mm"/>
<text position="absolute" left="20mm" top="10mm" width="80mm" height="8mm" fontface="DejaVu Sans" fontsize="12pt">Plan 1:1</text>
</div>)";

std::string Template(const std::string& body) {
    return "<document><head><title>Plan</title></head>"
           "<page width=\"210mm\" height=\"297mm\" padding=\"0mm\"/><body>" +
           body + "</body></document>";
}

struct PageCanvases {
    std::vector<DibCanvas*> canvases;
    std::size_t next = 1;
};
PageCanvases* pageCanvases = nullptr;

// Turns to the next prepared canvas at every page break.
uint8_t STDCALL NextCanvas(PAGEBREAKPARAMS* params) {
    if (pageCanvases->next >= pageCanvases->canvases.size()) return 0;
    params->hCanvas = pageCanvases->canvases[pageCanvases->next++]->dc();
    return 1;
}

void DrawAll(Job& job, std::vector<DibCanvas*> canvases) {
    PageCanvases pages{canvases};
    pageCanvases = &pages;
    job.params.hCanvas = canvases[0]->dc();
    job.params.uResolution = kDpi;
    job.params.bCountPages = 1;
    job.params.lpPageBreakProc = &NextCanvas;
    ASSERT_TRUE(Folvane_Paginate(job.handle(), &job.params));
    // Counting calls the procedure at its breaks too; drawing starts again on the first canvas.
    pages.next = 1;
    ASSERT_TRUE(Folvane_Render(job.handle(), &job.params));
    pageCanvases = nullptr;
}

int Mm(double mm) {
    return MmToPx(mm, kDpi);
}

// A letter drawn again, in the same document or the next one, looks as it did the first time
// wherever it stands, and a letter of another size is drawn at its own size.
TEST(RenderRoad, ALetterDrawnAgainLooksTheSameWhereverItStands) {
    const std::string letter = R"(<glyph char="B" outline="off" fontface="DejaVu Sans" )"
                               R"(fontcolor="black" position="absolute" top="30px" )";
    const std::string first = letter + R"(width="80px" height="120px" left="20px"/>)";
    const std::string moved = letter + R"(width="80px" height="120px" left="220px"/>)";
    const std::string taller = letter + R"(width="80px" height="160px" left="420px"/>)";
    DibCanvas alone(kPageWidth, kPageHeight), again(kPageWidth, kPageHeight);
    {
        Job job(Template(first));
        ASSERT_TRUE(job.built);
        DrawAll(job, {&alone});
    }
    {
        Job job(Template(first + "\n" + moved + "\n" + taller));
        ASSERT_TRUE(job.built);
        DrawAll(job, {&again});
    }
    int ink = 0, changed = 0, movedChanged = 0;
    for (int y = 30; y < 150; ++y)
        for (int x = 20; x < 100; ++x) {
            ink += alone.Pixel(x, y) != 0xFFFFFFu;
            changed += again.Pixel(x, y) != alone.Pixel(x, y);
            movedChanged += again.Pixel(x + 200, y) != alone.Pixel(x, y);
        }
    EXPECT_GT(ink, 500);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(movedChanged, 0);
    EXPECT_GT(again.InkIn(420, 160, 499, 189), 0);
    EXPECT_EQ(alone.InkIn(20, 160, 99, 189), 0);
}

TEST(RenderRoad, MountingTemplateLandsAtItsMillimetres) {
    Job job(Template(kTemplateBody));
    ASSERT_TRUE(job.built);
    DibCanvas page(kPageWidth, kPageHeight);
    DrawAll(job, {&page});
    EXPECT_EQ(Folvane_GetPageCount(job.handle()), 1u);

    // The cross at the centre of the mark is red, the disc around it white inside a red rim.
    EXPECT_EQ(page.Pixel(Mm(50), Mm(50)), 0xFF0000u);
    EXPECT_EQ(page.Pixel(Mm(49), Mm(49)), 0xFFFFFFu);
    EXPECT_GT(page.InkIn(Mm(47.5), Mm(47.5), Mm(52.5), Mm(48.0)), 0);

    // The letter fills its box as an A: ink at the apex and in both feet, paper between the legs
    // at the baseline.
    int left = Mm(20), top = Mm(25), w = Mm(20), h = Mm(30);
    EXPECT_EQ(page.Pixel(left + w / 2, top + h / 50), 0x000000u);
    EXPECT_EQ(page.Pixel(left + w / 25, top + h - h / 50), 0x000000u);
    EXPECT_EQ(page.Pixel(left + w - w / 25, top + h - h / 50), 0x000000u);
    EXPECT_EQ(page.Pixel(left + w / 2, top + h - h / 50), 0xFFFFFFu);
    // Nothing of the letter outside its box.
    EXPECT_EQ(page.InkIn(left - 6, top, left - 3, top + h), 0);

    // The header text is drawn where it was placed.
    EXPECT_GT(page.InkIn(Mm(20), Mm(10), Mm(50), Mm(16)), 0);
    // Blank paper elsewhere.
    EXPECT_EQ(page.InkIn(Mm(120), Mm(120), Mm(180), Mm(200)), 0);
}

TEST(RenderRoad, PageBreakGivesTwoPagesEachWithItsContent) {
    Job job(Template(std::string(kTemplateBody) + "<pagebreak/>" + kTemplateBody));
    ASSERT_TRUE(job.built);
    DibCanvas first(kPageWidth, kPageHeight), next(kPageWidth, kPageHeight);
    DrawAll(job, {&first, &next});
    EXPECT_EQ(Folvane_GetPageCount(job.handle()), 2u);
    EXPECT_EQ(first.Pixel(Mm(50), Mm(50)), 0xFF0000u);
    EXPECT_EQ(next.Pixel(Mm(50), Mm(50)), 0xFF0000u);
    EXPECT_EQ(next.Pixel(Mm(30), Mm(25) + 2), 0x000000u);
}

TEST(RenderRoad, WithoutPageBreakProcedureOnlyTheFirstPageIsDrawn) {
    // The second page would blacken the blank part of the first if it were drawn there too.
    Job job(Template(std::string(kTemplateBody) +
                     "<pagebreak/><div><rect position=\"absolute\" left=\"120mm\" top=\"120mm\" "
                     "width=\"60mm\" height=\"80mm\" filled=\"on\" x2=\"60mm\" "
                     "y2=\"80mm\"/></div>"));
    ASSERT_TRUE(job.built);
    DibCanvas page(kPageWidth, kPageHeight);
    ASSERT_EQ(job.CountPages(page.dc(), kDpi), 2u);
    ASSERT_TRUE(Folvane_Render(job.handle(), &job.params));
    EXPECT_EQ(page.Pixel(Mm(50), Mm(50)), 0xFF0000u);
    EXPECT_EQ(page.InkIn(Mm(125), Mm(125), Mm(175), Mm(195)), 0);
}

} // namespace

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What the markup generator writes for the screen and for a tiled print.
const std::string kGolden = std::string(LETTORA_TEST_DATA) + "../../model/markup/tests/golden/";

TEST(RenderRoad, GeneratorScreenMarkupDrawsLettersAndMarks) {
    std::string markup = ReadFile(kGolden + "screen.txt");
    ASSERT_FALSE(markup.empty());
    Job job(markup);
    ASSERT_TRUE(job.built);
    DibCanvas page(kPageWidth, kPageHeight);
    DrawAll(job, {&page});
    EXPECT_EQ(Folvane_GetPageCount(job.handle()), 1u);
    EXPECT_EQ(page.Pixel(Mm(10), Mm(25)), 0xFF0000u);
    EXPECT_GT(page.InkIn(0, 0, Mm(20) - 1, Mm(30) - 1), Mm(20) * Mm(30) / 10);
}

TEST(RenderRoad, GeneratorTiledMarkupPrintsTwoSheets) {
    std::string markup = ReadFile(kGolden + "tiled.txt");
    ASSERT_FALSE(markup.empty());
    Job job(markup);
    ASSERT_TRUE(job.built);
    DibCanvas first(kPageWidth, kPageHeight), second(kPageWidth, kPageHeight);
    DrawAll(job, {&first, &second});
    EXPECT_EQ(Folvane_GetPageCount(job.handle()), 2u);
    EXPECT_EQ(first.Pixel(Mm(10), Mm(50)), 0xFF0000u);
    // The letters are outlines: ink on their contour, paper inside the A's counter at its foot.
    EXPECT_GT(first.InkIn(0, Mm(25), Mm(20), Mm(55)), 0);
    EXPECT_GT(second.InkIn(0, 0, Mm(60), Mm(100)), 0);
    // Nothing right of the 60 mm column.
    EXPECT_EQ(first.InkIn(Mm(61), Mm(30), Mm(200), Mm(280)), 0);
}

// Malformed and hostile markup (the fuzz target's seeds) goes the whole road and ends.
TEST(RenderRoad, MalformedMarkupEnds) {
    const char* seeds[] = {"template.xml", "unterminated.xml", "hostile.xml", "misplaced.xml",
                           "style.xml"};
    for (const char* seed : seeds) {
        std::string markup = ReadFile(std::string(LETTORA_TEST_DATA) + "../fuzz/corpus/" + seed);
        ASSERT_FALSE(markup.empty()) << seed;
        Job job(markup);
        DibCanvas page(200, 280);
        DrawAll(job, {&page});
        EXPECT_LE(Folvane_GetPageCount(job.handle()), 20u) << seed;
    }
}

} // namespace
