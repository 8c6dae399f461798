// Layout over physical pages, worked out by hand in device pixels: lengths are given in px and
// every page is drawn into a bitmap of its own, so where each block landed shows in its pixels.
#include "renderer/tests/page_ranges.h"
#include "testsupport/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

struct Drawn {
    std::vector<std::unique_ptr<DibCanvas>> pages;
    uint32_t counted = 0;
    int breakCalls = 0;
};
Drawn* drawing = nullptr;
int pageWidth = 0, pageHeight = 0;

uint8_t STDCALL NewPageCanvas(PAGEBREAKPARAMS* params) {
    ++drawing->breakCalls;
    drawing->pages.push_back(std::make_unique<DibCanvas>(pageWidth, pageHeight));
    params->hCanvas = drawing->pages.back()->dc();
    return 1;
}

// A page of the current size without padding, its delimiters and the body.
std::string Doc(const std::string& body, const std::string& delimiters = "") {
    return "<document><page width=\"" + std::to_string(pageWidth) + "px\" height=\"" +
           std::to_string(pageHeight) + "px\" padding=\"0px\">" + delimiters + "</page><body>" +
           body + "</body></document>";
}

// Counts the pages (without a procedure), then draws them all, each on a canvas of its own.
Drawn DrawPages(Job& job) {
    Drawn result;
    job.params.uResolution = 96;
    job.params.bCountPages = 1;
    job.params.lpPageBreakProc = nullptr;
    Folvane_Paginate(job.handle(), &job.params);
    result.counted = Folvane_GetPageCount(job.handle());
    result.pages.push_back(std::make_unique<DibCanvas>(pageWidth, pageHeight));
    job.params.hCanvas = result.pages[0]->dc();
    job.params.lpPageBreakProc = &NewPageCanvas;
    drawing = &result;
    Folvane_Render(job.handle(), &job.params);
    drawing = nullptr;
    // The procedure adds a canvas at every break: the last one added is for the page after.
    return result;
}

Drawn Draw(const std::string& body, int width = 100, int height = 100,
           const std::string& delimiters = "") {
    pageWidth = width;
    pageHeight = height;
    std::string markup = Doc(body, delimiters);
    Job job(markup);
    EXPECT_TRUE(job.built) << markup;
    return DrawPages(job);
}

// The rows of column x that have the colour, as "first-last" runs. The page background leaves
// out its bottom row, so the last row of a page-sized canvas is not looked at.
std::string Rows(const DibCanvas& canvas, int x, uint32_t color, int canvasHeight) {
    int height = canvasHeight - 1;
    std::string runs;
    int start = -1;
    for (int y = 0; y <= height; ++y) {
        bool in = y < height && canvas.Pixel(x, y) == color;
        if (in && start < 0) start = y;
        if (!in && start >= 0) {
            if (!runs.empty()) runs += ',';
            runs += std::to_string(start);
            runs += '-';
            runs += std::to_string(y - 1);
            start = -1;
        }
    }
    return runs;
}

TEST(Pagination, UnbreakableBlocksMoveWholeToTheNextPage) {
    Drawn d = Draw("<div height=\"60px\" breakable=\"off\" bcgcolor=\"black\"/>"
                   "<div height=\"60px\" breakable=\"off\" bcgcolor=\"blue\"/>");
    ASSERT_EQ(d.counted, 2u);
    ASSERT_GE(d.pages.size(), 2u);
    EXPECT_EQ(Rows(*d.pages[0], 50, kBlack, 100), "0-59");
    EXPECT_EQ(Rows(*d.pages[0], 50, kBlue, 100), "");
    EXPECT_EQ(Rows(*d.pages[1], 50, kBlue, 100), "0-59");
}

TEST(Pagination, BlockTallerThanAnyPageIsSkippedAndEndsItsPage) {
    Drawn d = Draw("<div height=\"20px\" bcgcolor=\"blue\"/>"
                   "<div height=\"150px\" breakable=\"off\" bcgcolor=\"black\"/>"
                   "<div height=\"30px\" bcgcolor=\"red\"/>");
    ASSERT_EQ(d.counted, 2u);
    EXPECT_EQ(Rows(*d.pages[0], 50, kBlue, 100), "0-19");
    EXPECT_EQ(Rows(*d.pages[0], 50, kBlack, 100), "");
    EXPECT_EQ(Rows(*d.pages[1], 50, kRed, 100), "0-29");
}

TEST(Pagination, LastSliceAfterAChildLeftOutOrForcedEndsWithTheBottomMargin) {
    // The outer block's last slice is its 20 row yellow child and its 10 row bottom margin
    // (blue), even though a child before it took no room (left out for being taller than any
    // page) or more than its fit (laid out whole on an empty page after all).
    constexpr uint32_t kYellow = 0xFFFF00;
    const std::string tail = "<div height=\"20px\" bcgcolor=\"yellow\"/></div>";
    const std::string open = "<div margin-bottom=\"10px\" margincolor=\"blue\" bcgcolor=\"black\">";
    struct Case {
        std::string body, delimiters;
        uint32_t lastPage;
    } cases[] = {
        {open +
             "<div height=\"20px\" bcgcolor=\"red\"/>"
             "<div height=\"150px\" breakable=\"off\" bcgcolor=\"red\"/>" +
             tail,
         "", 2},
        {open + "<div height=\"90px\" breakable=\"off\" bcgcolor=\"red\"/>" + tail,
         "<pageend height=\"30px\" bcgcolor=\"white\"/>", 3},
        {"<table margin-bottom=\"10px\" margincolor=\"blue\" bcgcolor=\"black\"><columns><col "
         "width=\"1\"/></columns><trow><tcell height=\"150px\" bcgcolor=\"red\"/></trow><trow>"
         "<tcell height=\"20px\" bcgcolor=\"yellow\"/></trow></table>",
         "", 2},
    };
    pageWidth = 100;
    pageHeight = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Job job(Doc(c.body, c.delimiters));
        ASSERT_TRUE(job.built);
        Drawn d = DrawPages(job);
        ASSERT_EQ(d.counted, c.lastPage);
        const DibCanvas& last = *d.pages[c.lastPage - 1];
        EXPECT_EQ(Rows(last, 50, kYellow, 100), "0-19");
        EXPECT_EQ(Rows(last, 50, kBlue, 100), "20-29");
        EXPECT_EQ(Rows(last, 50, kBlack, 100), "");
        ExpectEachPageAloneMatches(job, d.pages, d.counted, pageWidth, pageHeight);
    }
}

TEST(Pagination, BreakableBlockContinuesWithoutItsTopMargin) {
    // margin 10 (white), border-top 5 and border-bottom 3 (red), height 150: the first page cuts
    // the block one row above its content bottom, after 89 rows; the other 61 come at the top of
    // the second, without margin. Each slice has all its border sides.
    Drawn d = Draw("<div height=\"150px\" margin-top=\"10px\" border-top=\"5px\" "
                   "border-bottom=\"3px\" bordercolor=\"red\" bcgcolor=\"black\"/>");
    ASSERT_EQ(d.counted, 2u);
    EXPECT_EQ(Rows(*d.pages[0], 50, kRed, 100), "10-14,96-98");
    EXPECT_EQ(Rows(*d.pages[0], 50, kBlack, 100), "15-95");
    EXPECT_EQ(Rows(*d.pages[1], 50, kRed, 100), "0-4,58-60");
    EXPECT_EQ(Rows(*d.pages[1], 50, kBlack, 100), "5-57");
}

TEST(Pagination, TrailingPageBreakAddsAnEmptyPage) {
    Drawn fits = Draw("<div height=\"40px\"/>");
    EXPECT_EQ(fits.counted, 1u);
    EXPECT_EQ(fits.breakCalls, 0);
    Drawn trailing = Draw("<div height=\"40px\"/><pagebreak/>");
    EXPECT_EQ(trailing.counted, 2u);
    Drawn leading = Draw("<pagebreak/><div height=\"40px\" bcgcolor=\"red\"/>");
    ASSERT_EQ(leading.counted, 2u);
    EXPECT_EQ(Rows(*leading.pages[1], 50, kRed, 100), "0-39");
}

TEST(Layout, SingleRelativeChildIsAlignedVertically) {
    // Content height 100, child 41: middle moves it down by 59 / 2 = 29.
    Drawn d = Draw("<div height=\"100px\"><div height=\"41px\" valign=\"middle\" "
                   "bcgcolor=\"black\"/></div>",
                   100, 200);
    EXPECT_EQ(Rows(*d.pages[0], 50, kBlack, 200), "29-69");
    Drawn two = Draw("<div height=\"100px\"><div height=\"41px\" valign=\"bottom\" "
                     "bcgcolor=\"black\"/><div height=\"10px\"/></div>",
                     100, 200);
    EXPECT_EQ(Rows(*two.pages[0], 50, kBlack, 200), "0-40");
}

TEST(Layout, HeightGrowsToItsChildren) {
    Drawn d = Draw("<div height=\"10px\" padding=\"5px\" bcgcolor=\"blue\">"
                   "<div height=\"30px\"/><div height=\"40px\"/></div>"
                   "<div height=\"5px\" bcgcolor=\"red\"/>"
                   "<div height=\"50px\" bcgcolor=\"black\"><div height=\"10px\"/></div>",
                   100, 300);
    EXPECT_EQ(Rows(*d.pages[0], 2, kBlue, 300), "0-79");
    EXPECT_EQ(Rows(*d.pages[0], 2, kRed, 300), "80-84");
    EXPECT_EQ(Rows(*d.pages[0], 2, kBlack, 300), "85-134");
}

std::string Value(uint32_t handle, uint32_t node, const char* name) {
    char buffer[64];
    Folvane_GetPropertyValue(handle, node,
                             static_cast<uint32_t>(Folvane_FindPropertyIndex(handle, node, name)),
                             buffer, sizeof buffer);
    return buffer;
}

TEST(Layout, NegativeCoordinatesAndRightAlignment) {
    pageWidth = 300;
    pageHeight = 400;
    Job job(Doc("<div height=\"200px\"><div position=\"absolute\" top=\"-10px\" left=\"-10px\" "
                "width=\"5px\" height=\"5px\"/><div position=\"absolute\" top=\"-10px\" "
                "negativecoordinatesmode=\"crossing\" width=\"5px\" height=\"5px\"/></div>"
                "<div width=\"100px\" margin-right=\"10px\" align=\"right\"/>"
                "<div width=\"100px\" align=\"center\"/>"));
    ASSERT_TRUE(job.built);
    job.params.uResolution = 96;
    Folvane_Paginate(job.handle(), &job.params);
    // Nodes: 1 document, 2 page, 3 the block, 4 and 5 its children, 6 and 7 the aligned ones.
    EXPECT_EQ(Value(job.handle(), 4, "top"), "190px");
    EXPECT_EQ(Value(job.handle(), 4, "left"), "290px");
    EXPECT_EQ(Value(job.handle(), 5, "top"), "-10px");
    EXPECT_EQ(Value(job.handle(), 6, "left"), "189px");
    EXPECT_EQ(Value(job.handle(), 7, "left"), "100px");
}

TEST(Layout, AbsoluteChildrenClippedToTheirBlock) {
    Drawn d = Draw("<div height=\"50px\" width=\"50px\"><rect position=\"absolute\" "
                   "left=\"30px\" top=\"30px\" width=\"60px\" height=\"60px\" filled=\"on\" "
                   "x2=\"60px\" y2=\"60px\"/></div>");
    EXPECT_EQ(d.pages[0]->Pixel(40, 40), kBlack);
    EXPECT_EQ(d.pages[0]->Pixel(60, 40), kWhite);
    EXPECT_EQ(d.pages[0]->Pixel(40, 60), kWhite);
}

TEST(Delimiters, OnBreakOnlySkipsTheFirstBeginAndTheLastEnd) {
    std::string delimiters = "<pagebegin onbreakonly=\"on\" height=\"10px\" bcgcolor=\"blue\"/>"
                             "<pageend onbreakonly=\"on\" height=\"10px\" bcgcolor=\"red\"/>";
    std::string body;
    for (int i = 0; i < 3; ++i)
        body += "<div height=\"50px\" breakable=\"off\" bcgcolor=\"black\"/>";
    Drawn d = Draw(body, 100, 100, delimiters);
    // The end takes 10 rows from the flow: 80 rows hold one block of 50 each page.
    ASSERT_EQ(d.counted, 3u);
    EXPECT_EQ(Rows(*d.pages[0], 50, kBlue, 100), "");
    EXPECT_EQ(Rows(*d.pages[0], 50, kBlack, 100), "0-49");
    EXPECT_EQ(Rows(*d.pages[0], 50, kRed, 100), "50-59");
    EXPECT_EQ(Rows(*d.pages[1], 50, kBlue, 100), "0-9");
    EXPECT_EQ(Rows(*d.pages[1], 50, kBlack, 100), "10-59");
    EXPECT_EQ(Rows(*d.pages[1], 50, kRed, 100), "60-69");
    EXPECT_EQ(Rows(*d.pages[2], 50, kBlue, 100), "0-9");
    EXPECT_EQ(Rows(*d.pages[2], 50, kRed, 100), "");
}

TEST(Delimiters, TheirContentIsDrawnOnEveryPageAlsoInARange) {
    // The begin takes 10 rows with a blue square in it, the end 30 with a red band and a text
    // under the flow: 60 rows between them hold one block a page.
    pageWidth = 100;
    pageHeight = 100;
    std::string delimiters =
        "<pagebegin height=\"10px\"><rect position=\"absolute\" left=\"80px\" width=\"10px\" "
        "height=\"10px\" filled=\"on\" fillcolor=\"blue\" pencolor=\"blue\" x2=\"9px\" "
        "y2=\"9px\"/></pagebegin>"
        "<pageend height=\"30px\"><div height=\"8px\" bcgcolor=\"red\"/><text>Footer</text>"
        "</pageend>";
    std::string body;
    for (int i = 0; i < 3; ++i)
        body += "<div height=\"60px\" breakable=\"off\" bcgcolor=\"black\"/>";
    Job job(Doc(body, delimiters));
    ASSERT_TRUE(job.built);
    Drawn d = DrawPages(job);
    ASSERT_EQ(d.counted, 3u);
    ASSERT_GE(d.pages.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const DibCanvas& page = *d.pages[static_cast<std::size_t>(k)];
        EXPECT_EQ(page.Pixel(84, 4), kBlue);
        EXPECT_EQ(Rows(page, 50, kBlack, 100), "10-69");
        EXPECT_EQ(Rows(page, 50, kRed, 100), "70-77");
        EXPECT_GT(page.InkIn(0, 78, 99, 98), 0);
    }
    ExpectEachPageAloneMatches(job, d.pages, d.counted, pageWidth, pageHeight);
}

TEST(Progress, ForcedFitPlacesOnlyTheItemThatDidNotFit) {
    // A page end takes 30 of 100 rows, so the 90 row block fits no flow area: the page after its
    // first try lays it out anyway, with the page end below the flow area. Its siblings go on
    // as many a page as fit.
    pageWidth = 100;
    pageHeight = 100;
    Job job(Doc("<div><div height=\"90px\" breakable=\"off\" bcgcolor=\"black\"/>"
                "<div height=\"30px\" breakable=\"off\" bcgcolor=\"blue\"/>"
                "<div height=\"30px\" breakable=\"off\" bcgcolor=\"yellow\"/>"
                "<div height=\"30px\" breakable=\"off\" bcgcolor=\"blue\"/></div>",
                "<pageend height=\"30px\" bcgcolor=\"red\"/>"));
    ASSERT_TRUE(job.built);
    Drawn d = DrawPages(job);
    ASSERT_EQ(d.counted, 4u);
    ASSERT_GE(d.pages.size(), 4u);
    EXPECT_EQ(Rows(*d.pages[0], 50, kRed, 100), "0-29");
    EXPECT_EQ(Rows(*d.pages[1], 50, kBlack, 100), "0-69");
    EXPECT_EQ(Rows(*d.pages[1], 50, kRed, 100), "70-98");
    EXPECT_EQ(Rows(*d.pages[1], 50, kBlue, 100), "");
    EXPECT_EQ(Rows(*d.pages[2], 50, kBlue, 100), "0-29");
    EXPECT_EQ(Rows(*d.pages[2], 50, 0xFFFF00, 100), "30-59");
    EXPECT_EQ(Rows(*d.pages[2], 50, kRed, 100), "60-89");
    EXPECT_EQ(Rows(*d.pages[3], 50, kBlue, 100), "0-29");
    EXPECT_EQ(Rows(*d.pages[3], 50, kRed, 100), "30-59");
    ExpectEachPageAloneMatches(job, d.pages, d.counted, pageWidth, pageHeight);
}

TEST(Layout, PaginatingAgainGivesTheSameLayout) {
    pageWidth = 200;
    pageHeight = 100;
    Job job(Doc("<div margin-left=\"20px\" height=\"60px\"><rect position=\"absolute\" "
                "left=\"10px\" top=\"-10px\" width=\"5px\" height=\"5px\" filled=\"on\" "
                "x2=\"4px\" y2=\"4px\"/><div position=\"absolute\" left=\"-30px\" top=\"5px\" "
                "width=\"10px\" height=\"10px\" bcgcolor=\"red\"/></div>"
                "<table>"
                "<columns><col width=\"1\"/><col width=\"2\"/></columns><trow><tcell "
                "rowspan=\"2\" height=\"70px\"/><tcell/></trow><trow><tcell/></trow></table>"));
    ASSERT_TRUE(job.built);
    job.params.uResolution = 96;
    job.params.bCountPages = 1;
    auto layout = [&] {
        std::string values;
        for (uint32_t node = 2; node <= 12; ++node)
            for (const char* name : {"left", "top", "width", "height"})
                values += Value(job.handle(), node, name) + " ";
        return values;
    };
    Folvane_Paginate(job.handle(), &job.params);
    std::string first = layout();
    Drawn once = DrawPages(job);
    job.params.lpPageBreakProc = nullptr;
    Folvane_Paginate(job.handle(), &job.params);
    EXPECT_EQ(layout(), first);
    Drawn again = DrawPages(job);
    ASSERT_EQ(again.counted, once.counted);
    for (int y = 0; y < pageHeight; ++y)
        for (int x = 0; x < pageWidth; ++x)
            ASSERT_EQ(again.pages[0]->Pixel(x, y), once.pages[0]->Pixel(x, y)) << x << "," << y;
}

TEST(Decoration, BordersInsideTheBoxAndTransparency) {
    Drawn d = Draw("<div height=\"30px\" margin=\"5px\" margincolor=\"blue\" border=\"3px\" "
                   "bordercolor=\"red\" bcgcolor=\"black\"/>"
                   "<div height=\"20px\" border-top=\"2px\" bordercolor=\"red\" "
                   "bcgcolor=\"black\" transparent=\"on\"/>"
                   "<pagebreak border=\"4px\" bordercolor=\"red\" bcgcolor=\"black\"/>");
    const DibCanvas& page = *d.pages[0];
    EXPECT_EQ(Rows(page, 50, kBlue, 100), "0-4,35-39");
    EXPECT_EQ(Rows(page, 50, kRed, 100), "5-7,32-34,40-41");
    EXPECT_EQ(Rows(page, 50, kBlack, 100), "8-31");
    EXPECT_EQ(Rows(page, 6, kRed, 100), "5-34,40-41"); // the left side over the box's height
    EXPECT_EQ(Rows(page, 2, kBlue, 100), "0-39");
    // The page break paints nothing on the page it ends.
    EXPECT_EQ(Rows(page, 50, kRed, 100).find("60"), std::string::npos);
}

// A border wider than the page covers what is seen of it and ends; a border of width 1 keeps its
// style, a wider one is solid.
TEST(Decoration, BorderWiderThanThePage) {
    pageWidth = 100;
    pageHeight = 100;
    Job job(Doc("<div height=\"50px\" border=\"100000000px\" bordercolor=\"red\"/>"));
    ASSERT_TRUE(job.built);
    DibCanvas canvas(100, 100);
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = 96;
    ASSERT_TRUE(Folvane_Paginate(job.handle(), &job.params));
    ASSERT_TRUE(Folvane_Render(job.handle(), &job.params));
    EXPECT_EQ(Rows(canvas, 0, kRed, 100), "0-98");
    EXPECT_EQ(Rows(canvas, 50, kRed, 100), "0-98");
    EXPECT_EQ(Rows(canvas, 98, kRed, 100), "0-98");

    Drawn d = Draw("<div height=\"10px\" border-top=\"1px\" borderstyle-top=\"dash\" "
                   "bordercolor=\"red\"/><div height=\"10px\" border-top=\"2px\" "
                   "borderstyle-top=\"dash\" bordercolor=\"red\"/>");
    const DibCanvas& page = *d.pages[0];
    int dashed = 0, solid = 0;
    for (int x = 0; x < 99; ++x) {
        dashed += page.Pixel(x, 0) == kRed;
        solid += page.Pixel(x, 10) == kRed && page.Pixel(x, 11) == kRed;
    }
    EXPECT_GT(dashed, 30);
    EXPECT_LT(dashed, 99);
    EXPECT_EQ(solid, 99);
}

TEST(Decoration, RotatedAbsoluteItemTurnsAroundItsCentre) {
    // A 100 x 40 filled rectangle at (50, 100) turned by 90 degrees covers 40 x 100 at (80, 70).
    Drawn d = Draw("<div height=\"300px\"><rect position=\"absolute\" left=\"50px\" top=\"100px\" "
                   "width=\"100px\" height=\"40px\" filled=\"on\" fillcolor=\"black\" "
                   "pencolor=\"black\" x2=\"100px\" y2=\"40px\" rotation=\"90deg\"/></div>",
                   300, 300);
    const DibCanvas& page = *d.pages[0];
    EXPECT_EQ(page.Pixel(100, 75), kBlack);
    EXPECT_EQ(page.Pixel(100, 165), kBlack);
    EXPECT_EQ(page.Pixel(60, 120), kWhite);
    EXPECT_EQ(page.Pixel(140, 120), kWhite);
}

TEST(Progress, ItemsThatFitNoPageStillEnd) {
    // A page end takes 30 of 100 rows, so a 90 row block never fits the flow; a relative shape
    // exactly as tall as the flow area fits it; a line spacing of 0 % has no line pitch; a text
    // whose line is taller than the page has no line that fits.
    pageWidth = 100;
    pageHeight = 100;
    const std::string cases[] = {
        Doc("<div height=\"90px\" breakable=\"off\"/>", "<pageend height=\"30px\"/>"),
        Doc("<rect height=\"100px\" x2=\"10px\" y2=\"100px\"/><rect height=\"100px\"/>"),
        Doc("<text interln=\"0%\">a b c d e f g</text>"),
        Doc("<text fontsize=\"300px\">line one and line two</text>"),
        Doc("<p interln=\"900%\">one two three four five six</p>"),
    };
    for (const std::string& markup : cases) {
        Job job(markup);
        ASSERT_TRUE(job.built);
        Drawn d = DrawPages(job);
        EXPECT_GE(d.counted, 1u) << markup;
        EXPECT_LE(d.counted, 10u) << markup;
    }
    Job exact(cases[1]);
    EXPECT_EQ(DrawPages(exact).counted, 2u);
}

TEST(Ranges, EachPageDrawnAloneMatchesTheSamePageOfTheWholeJob) {
    pageWidth = 120;
    pageHeight = 100;
    std::string body;
    const char* colors[] = {"black", "blue", "red"};
    for (int i = 0; i < 9; ++i)
        body += "<div height=\"" + std::to_string(35 + i * 7) + "px\" breakable=\"" +
                (i % 2 ? "on" : "off") + "\" bcgcolor=\"" + colors[i % 3] +
                "\"><div height=\"12px\"/></div>";
    body += "<pagebreak/><div height=\"250px\" bcgcolor=\"blue\"/>";
    Job job(Doc(body));
    ASSERT_TRUE(job.built);
    Drawn whole = DrawPages(job);
    ASSERT_GE(whole.counted, 5u);
    ExpectEachPageAloneMatches(job, whole.pages, whole.counted, pageWidth, pageHeight);
}

TEST(Ranges, SavedFilesListOnlyTheRangeDrawn) {
    pageWidth = 40;
    pageHeight = 40;
    std::string body;
    for (int i = 0; i < 5; ++i)
        body += "<div height=\"30px\" breakable=\"off\"/>";
    Job job(Doc(body));
    ASSERT_TRUE(job.built);
    DibCanvas canvas(pageWidth, pageHeight);
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = 96;
    job.params.bCountPages = 1;
    Folvane_Paginate(job.handle(), &job.params);
    ASSERT_EQ(Folvane_GetPageCount(job.handle()), 5u);
    const ScratchFolder scratch;
    const std::string dir = scratch.path().string() + "/";
    job.params.bSavePagesToFiles = 1;
    job.params.bPageFileFormat = 1;
    job.params.lpPageSaveDir = dir.c_str();
    job.params.lpPageBreakProc = [](PAGEBREAKPARAMS*) -> uint8_t { return 1; };
    job.params.uFirstPage = 2;
    job.params.uLastPage = 3;
    ASSERT_EQ(Folvane_RenderRange(job.handle(), &job.params), 1);
    ASSERT_EQ(Folvane_GetSavedPagesFileCount(job.handle()), 2u);
    char name[512];
    ASSERT_EQ(Folvane_GetSavedPagesFiles(job.handle(), 0, name, sizeof name), 1);
    EXPECT_EQ(std::string(name), dir + "Document (2).bmp");
    ASSERT_EQ(Folvane_GetSavedPagesFiles(job.handle(), 1, name, sizeof name), 1);
    EXPECT_EQ(std::string(name), dir + "Document (3).bmp");
    EXPECT_TRUE(std::filesystem::exists(name));
    // A range past the end is cut at the last page; one from past the end draws the last page.
    job.params.uFirstPage = 4;
    job.params.uLastPage = 9;
    Folvane_RenderRange(job.handle(), &job.params);
    EXPECT_EQ(Folvane_GetSavedPagesFileCount(job.handle()), 2u);
    job.params.uFirstPage = 7;
    job.params.uLastPage = 9;
    Folvane_RenderRange(job.handle(), &job.params);
    ASSERT_EQ(Folvane_GetSavedPagesFileCount(job.handle()), 1u);
    Folvane_GetSavedPagesFiles(job.handle(), 0, name, sizeof name);
    EXPECT_EQ(std::string(name), dir + "Document (5).bmp");
}

} // namespace
