// Tables: columns by weight, cells placed around cells spanning from rows above, rows grown by
// spanning cells, rows moved whole between pages, and markup that misplaces rows and cells.
#include "renderer/folvaneer.h"
#include "renderer/pages.h"
#include "renderer/tables.h"
#include "renderer/tests/page_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A 500 x 300 page without padding whose body is the given markup, built and counted.
class Tables : public ::testing::Test {
protected:
    Tables() : canvas_(500, 300) {}

    TPage* Build(const std::string& body) {
        markup_ = "<document><page width=\"500px\" height=\"300px\" padding=\"0px\"/><body>" +
                  body + "</body></document>";
        EXPECT_TRUE(renderer_.LoadXML(markup_.data(), markup_.size())) << markup_;
        EXPECT_TRUE(renderer_.BuildTree()) << markup_;
        renderer_.SetCanvas(canvas_.dc());
        renderer_.SetResolution(96);
        renderer_.Paginate(true);
        return renderer_.Document() ? renderer_.Document()->GetPage(0) : nullptr;
    }
    TTable* BuildTable(const std::string& body) {
        TPage* page = Build(body);
        return page && page->GetItemCount() > 0 ? dynamic_cast<TTable*>(page->GetItem(0)) : nullptr;
    }
    static TTableCell* Cell(TTable* table, int row, int index) {
        return dynamic_cast<TTableCell*>(table->GetItem(row)->GetItem(index));
    }
    static int Width(TRenderableItem* item) { return folvane::TruncToInt(item->width->GetValue()); }
    static int Left(TRenderableItem* item) { return folvane::TruncToInt(item->left->GetValue()); }
    static int Height(TRenderableItem* item) {
        return folvane::TruncToInt(item->height->GetValue());
    }

    DibCanvas canvas_;
    TFolvaneer renderer_;
    std::string markup_;
};

std::string Columns(const std::vector<std::string>& widths) {
    std::string columns = "<columns>";
    for (const std::string& w : widths)
        columns += "<col width=\"" + w + "\"/>";
    return columns + "</columns>";
}

TEST_F(Tables, ColumnsShareTheContentBoxByWeight) {
    struct Case {
        std::vector<std::string> weights;
        std::vector<int> widths;
    };
    // A 420 px table with 10 px padding: a content box from x 10 to 409. Units do not matter;
    // weights adding up to nothing share equally, and a negative weight counts as none.
    const Case cases[] = {
        {{"1", "1mm", "2"}, {100, 100, 200}},
        {{"0", "0"}, {200, 200}},
        {{"-1", "1", "1"}, {0, 200, 200}},
        {{"1", "1", "1"}, {133, 134, 133}},
    };
    for (const Case& c : cases) {
        std::string cells;
        for (std::size_t i = 0; i < c.weights.size(); ++i)
            cells += "<tcell/>";
        TTable* table = BuildTable("<table width=\"420px\" padding=\"10px\">" + Columns(c.weights) +
                                   "<trow>" + cells + "</trow></table>");
        ASSERT_NE(table, nullptr);
        SCOPED_TRACE(c.weights[0] + "," + c.weights[1]);
        ASSERT_EQ(table->GetColumnCount(), static_cast<int>(c.widths.size()));
        int x = 10;
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            TTableColParams* column = table->GetColumn(static_cast<int>(i));
            EXPECT_EQ(column->left, x);
            EXPECT_EQ(column->right - column->left + 1, c.widths[i]) << i;
            EXPECT_EQ(Left(Cell(table, 0, static_cast<int>(i))), x);
            EXPECT_EQ(Width(Cell(table, 0, static_cast<int>(i))), c.widths[i]);
            x = column->right + 1;
        }
        EXPECT_EQ(table->GetColumn(table->GetColumnCount() - 1)->right, 409);
    }
}

TEST_F(Tables, CellsArePlacedAroundSpanningCells) {
    // Row 0: a cell two rows high, then one asking for five columns from column 1 of three. Row 1
    // finds column 0 taken and starts in column 1.
    TTable* table = BuildTable(
        "<table width=\"300px\"><columns><col width=\"1\" textalign=\"left\"/>"
        "<col width=\"1\" textalign=\"center\"/><col width=\"1\" textalign=\"right\"/></columns>"
        "<trow><tcell rowspan=\"2\"/><tcell colspan=\"5\"/></trow>"
        "<trow><tcell/><tcell/></trow></table>");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetItemCount(), 2);
    TTableCell* tall = Cell(table, 0, 0);
    TTableCell* wide = Cell(table, 0, 1);
    TTableCell* second = Cell(table, 1, 0);
    TTableCell* third = Cell(table, 1, 1);
    EXPECT_EQ(wide->Colspan(), 2);
    EXPECT_EQ(Left(wide), 100);
    EXPECT_EQ(Width(wide), 200);
    EXPECT_EQ(Left(tall), 0);
    EXPECT_EQ(Width(tall), 100);
    EXPECT_EQ(Left(second), 100);
    EXPECT_EQ(Width(second), 100);
    EXPECT_EQ(Left(third), 200);
    EXPECT_TRUE(table->IsCellOccupied(0, 1));
    // Each cell takes the text alignment of the column it starts in, found from the markup.
    EXPECT_EQ(tall->textalign->Code(), folvane::kLeft);
    EXPECT_EQ(wide->textalign->Code(), folvane::kCenter);
    EXPECT_EQ(second->GetColumnIndex(), 1);
    EXPECT_EQ(second->textalign->Code(), folvane::kCenter);
    EXPECT_EQ(third->GetColumnIndex(), 2);
    EXPECT_EQ(third->textalign->Code(), folvane::kRight);
    ASSERT_EQ(table->GetSpanningCellCount(), 1);
    EXPECT_EQ(table->GetSpanningCell(0), tall);
}

TEST_F(Tables, ColumnIndexesSkipOnlyCellsStillSpanningDown) {
    // Row 0 holds cells three and two rows high in columns 0 and 2; row 2 is below the second
    // and row 3 below both.
    TTable* table = BuildTable("<table>" + Columns({"1", "1", "1"}) +
                               "<trow><tcell rowspan=\"3\"/><tcell/><tcell rowspan=\"2\"/></trow>"
                               "<trow><tcell/></trow><trow><tcell/><tcell/></trow>"
                               "<trow><tcell/></trow></table>");
    ASSERT_NE(table, nullptr);
    const int expected[][2] = {{1, 0}, {2, 0}, {2, 1}, {3, 0}};
    const int columns[] = {1, 1, 2, 0};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Cell(table, expected[k][0], expected[k][1])->GetColumnIndex(), columns[k]);
    }
}

// The spans of the cells of a table as its markup gives them, row by row.
using SpanRows = std::vector<std::vector<std::pair<int, int>>>; // colspan, rowspan

// The column indexes as the markup defines them, looked up cell by cell: from the columns of the
// cells before, one more for each cell from a row above, in reading order, that still spans into
// the row and starts at or before the index found so far.
std::vector<std::vector<int64_t>> DefinedColumnIndexes(const SpanRows& rows) {
    struct Spanning {
        int row;
        int rowspan;
        int64_t column;
    };
    std::vector<Spanning> spanning;
    std::vector<std::vector<int64_t>> indexes;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        indexes.emplace_back();
        int64_t before = 0;
        for (const auto& [colspan, rowspan] : rows[static_cast<std::size_t>(r)]) {
            int64_t i = before;
            for (const Spanning& s : spanning)
                if (s.row < r && s.row + s.rowspan > r && s.column <= i) ++i;
            indexes.back().push_back(i);
            if (rowspan > 1) spanning.push_back({r, rowspan, i});
            before += colspan;
        }
    }
    return indexes;
}

std::string SpanMarkup(const SpanRows& rows, int columns) {
    std::string markup = "<table>" + Columns(std::vector<std::string>(columns, "1"));
    for (const auto& row : rows) {
        markup += "<trow>";
        for (const auto& [colspan, rowspan] : row)
            markup += "<tcell colspan=\"" + std::to_string(colspan) + "\" rowspan=\"" +
                      std::to_string(rowspan) + "\"/>";
        markup += "</trow>";
    }
    return markup + "</table>";
}

// Cells spanning from rows above in any order of columns, over rows of any length, and so many
// cells spanning far down that the indexes pass the columns a table can have: every index within
// them is the defined one, and every index beyond them is the count of those columns.
TEST_F(Tables, ColumnIndexesAreTheDefinedOnesWithinTheColumnsATableCanHave) {
    struct Case {
        SpanRows rows;
        int columns;
    };
    // The cells spanning into the last row count in reading order, not in column order: the
    // second cell there is moved once, by the cell in column 1, and so starts where the cell in
    // column 2 from the first row still is.
    std::vector<Case> cases = {{{{{1, 1}, {1, 1}, {1, 3}}, {{1, 1}, {1, 2}}, {{1, 1}, {1, 1}}}, 4}};
    ASSERT_EQ(DefinedColumnIndexes(cases[0].rows)[2][1], 2);
    std::mt19937 random(26);
    for (int t = 0; t < 40; ++t) {
        Case c{{}, 2 + static_cast<int>(random() % 6)};
        const int rowCount = 1 + static_cast<int>(random() % 12);
        for (int r = 0; r < rowCount; ++r) {
            c.rows.emplace_back();
            const int cells = static_cast<int>(random() % (c.columns + 1));
            for (int k = 0; k < cells; ++k)
                c.rows.back().emplace_back(random() % 4 == 0 ? 2 : 1,
                                           random() % 3 == 0 ? 2 + static_cast<int>(random() % 5)
                                                             : 1);
        }
        cases.push_back(c);
    }
    // Two cells spanning far down and a plain one in every row: each row's cells start two
    // columns further right than the row above's.
    Case far{{}, 3};
    for (int r = 0; r < 600; ++r)
        far.rows.push_back({{1, 99999}, {1, 99999}, {1, 1}});
    cases.push_back(far);
    for (std::size_t t = 0; t < cases.size(); ++t) {
        SCOPED_TRACE(t);
        const Case& c = cases[t];
        TTable* table = BuildTable(SpanMarkup(c.rows, c.columns));
        ASSERT_NE(table, nullptr);
        const auto defined = DefinedColumnIndexes(c.rows);
        for (int r = 0; r < static_cast<int>(c.rows.size()); ++r)
            for (int k = 0; k < static_cast<int>(c.rows[static_cast<std::size_t>(r)].size()); ++k) {
                const int64_t expected = std::min<int64_t>(
                    defined[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)],
                    TTable::kMaxColumns);
                ASSERT_EQ(Cell(table, r, k)->GetColumnIndex(), expected) << r << "," << k;
            }
    }
}

TEST_F(Tables, RowsAndCellsTakeTheCellSpacing) {
    TTable* table =
        BuildTable("<table cellpadding=\"4px\" cellborder=\"2px\" cellborder-left=\"5px\">" +
                   Columns({"1"}) + "<trow cellpadding-top=\"7px\"><tcell/></trow></table>");
    ASSERT_NE(table, nullptr);
    auto* row = dynamic_cast<TTableRow*>(table->GetItem(0));
    TTableCell* cell = Cell(table, 0, 0);
    EXPECT_EQ(row->cellpaddingBottom->GetValue(), 4);
    EXPECT_EQ(row->cellborderLeft->GetValue(), 5);
    EXPECT_EQ(cell->paddingTop->GetValue(), 7);
    EXPECT_EQ(cell->paddingLeft->GetValue(), 4);
    EXPECT_EQ(cell->borderLeft->GetValue(), 5);
    EXPECT_EQ(cell->borderRight->GetValue(), 2);
    // The spacing properties follow the block ones; cells add their two spans.
    EXPECT_EQ(table->GetPropertyCount(), 61);
    EXPECT_EQ(row->GetPropertyCount(), 61);
    EXPECT_EQ(cell->GetPropertyCount(), 53);
    EXPECT_EQ(table->GetProperty(51), table->cellpadding);
    EXPECT_EQ(cell->GetProperty(52), cell->rowspan);
}

TEST_F(Tables, SpanningCellSpreadsItsHeightOverItsRows) {
    for (const char* tall : {"100px", "100.5px"}) {
        SCOPED_TRACE(tall);
        // A fraction of a pixel that cannot be spread must not keep the rounds going.
        TTable* table = BuildTable("<table width=\"200px\">" + Columns({"1", "1"}) +
                                   "<trow><tcell rowspan=\"2\" height=\"" + tall +
                                   "\"/><tcell height=\"30px\"/></trow>"
                                   "<trow><tcell height=\"30px\"/></trow></table>");
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(Height(table->GetItem(0)), 50);
        EXPECT_EQ(Height(table->GetItem(1)), 50);
        EXPECT_EQ(Height(Cell(table, 0, 1)), 50);
        EXPECT_EQ(Height(Cell(table, 1, 0)), 50);
        EXPECT_EQ(Height(table), 100);
        EXPECT_EQ(Left(Cell(table, 1, 0)), 100);
        // Counting consumed the rows but laid out no cell.
        EXPECT_EQ(table->GetItem(0)->breakState, 2);
        EXPECT_EQ(Cell(table, 0, 1)->breakState, 0);
    }
}

// A row needs the height of the tallest cell that starts in it and spans rows below; cells
// spanning into it from rows above do not count.
TEST_F(Tables, RowNeedsItsTallestSpanningCell) {
    TTable* table = BuildTable(
        "<table width=\"300px\">" + Columns({"1", "1", "1"}) +
        "<trow><tcell rowspan=\"2\" height=\"60px\"/><tcell rowspan=\"3\" height=\"90px\"/>"
        "<tcell height=\"10px\"/></trow>"
        "<trow><tcell height=\"10px\"/></trow>"
        "<trow><tcell rowspan=\"2\" height=\"80px\"/><tcell height=\"10px\"/></trow>"
        "<trow><tcell height=\"10px\"/></trow><trow><tcell height=\"10px\"/></trow></table>");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetItemCount(), 5);
    auto needed = [&](int r) {
        return static_cast<TTableRow*>(table->GetItem(r))->GetNeededHeight();
    };
    const int first = std::max(Height(Cell(table, 0, 0)), Height(Cell(table, 0, 1)));
    EXPECT_GT(first, Height(table->GetItem(0)));
    EXPECT_EQ(needed(0), first);
    EXPECT_GT(Height(Cell(table, 2, 0)), Height(table->GetItem(2)));
    EXPECT_EQ(needed(2), Height(Cell(table, 2, 0)));
    for (int r : {1, 3, 4})
        EXPECT_EQ(needed(r), Height(table->GetItem(r))) << r;
}

TEST_F(Tables, MisplacedRowsAndCellsAreLeftOut) {
    // Rows and cells outside a table, anything but rows in a table, and contents in a row.
    TPage* page = Build("<trow><tcell/></trow><tcell>x</tcell><div><trow/><tcell/></div>"
                        "<table><p/><text>x</text><tcell/><columns><col/></columns>"
                        "<trow><text>x</text><p/><tcell/></trow></table>");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetItemCount(), 2);
    EXPECT_EQ(page->GetItem(0)->GetItemCount(), 0);
    auto* table = dynamic_cast<TTable*>(page->GetItem(1));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetItemCount(), 1);
    EXPECT_EQ(table->GetItem(0)->GetItemCount(), 1);

    // No more cells than columns; rows before the columns get none.
    table = BuildTable("<table><trow><tcell/></trow>" + Columns({"1", "1"}) +
                       "<trow><tcell/><tcell/><tcell/></trow></table>");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetItem(0)->GetItemCount(), 0);
    EXPECT_EQ(table->GetItem(1)->GetItemCount(), 2);
}

TEST_F(Tables, SizeIsBounded) {
    std::string columns = "<columns>", rows;
    for (int i = 0; i < TTable::kMaxColumns + 5; ++i)
        columns += "<col/>";
    for (int i = 0; i < TTable::kMaxRows + 5; ++i)
        rows += "<trow/>";
    TTable* table = BuildTable("<table>" + columns +
                               "</columns><trow><tcell colspan=\"5000\" "
                               "rowspan=\"99999\"/></trow>" +
                               rows + "</table>");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetColumnCount(), TTable::kMaxColumns);
    EXPECT_EQ(table->GetItemCount(), TTable::kMaxRows);
    EXPECT_EQ(Cell(table, 0, 0)->Colspan(), TTable::kMaxColumns);
    EXPECT_EQ(Cell(table, 0, 0)->Rowspan(), TTable::kMaxRows);
}

TEST_F(Tables, SpansBelowOneCountAsOne) {
    for (const char* span : {"0", "-3", "0.4"}) {
        SCOPED_TRACE(span);
        TTable* table = BuildTable("<table width=\"300px\">" + Columns({"1", "1", "1"}) +
                                   "<trow><tcell/><tcell colspan=\"" + span + "\" rowspan=\"" +
                                   span + "\"/></trow></table>");
        ASSERT_NE(table, nullptr);
        TTableCell* cell = Cell(table, 0, 1);
        EXPECT_EQ(cell->Colspan(), 1);
        EXPECT_EQ(cell->Rowspan(), 1);
        EXPECT_EQ(Left(cell), 100);
        EXPECT_EQ(Width(cell), 100);
        EXPECT_EQ(table->GetSpanningCellCount(), 0);
    }
}

TEST_F(Tables, CellWithoutAPlaceIsInvisibleAndSpansNothing) {
    // One column taken by a cell spanning all three rows (its span cut to them): the cells of the
    // rows below find no place, and the one asking for more rows than exist grows none of them.
    TTable* table = BuildTable("<table width=\"100px\">" + Columns({"1"}) +
                               "<trow><tcell rowspan=\"9\" height=\"60px\"/></trow>"
                               "<trow><tcell rowspan=\"4\" height=\"250px\"/></trow>"
                               "<trow><tcell height=\"5px\"/></trow></table>");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Cell(table, 0, 0)->Rowspan(), 3);
    TTableCell* homeless = Cell(table, 1, 0);
    EXPECT_FALSE(homeless->IsPlaced());
    EXPECT_EQ(Width(homeless), 0);
    EXPECT_EQ(homeless->Rowspan(), 4);
    // The first cell's 60 px go over the three rows: 18, 19 and the rest onto the last row's 5.
    EXPECT_EQ(Height(table->GetItem(0)), 18);
    EXPECT_EQ(Height(table->GetItem(1)), 19);
    EXPECT_EQ(Height(table->GetItem(2)), 23);
    EXPECT_EQ(Height(table), 60);
}

// --- Tables over pages, drawn ------------------------------------------------------------------

constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000FF, kRed = 0xFF0000;
constexpr int kPage = 100;

struct Pages {
    std::vector<std::unique_ptr<DibCanvas>> canvases;
    uint32_t counted = 0;
};
Pages* pages = nullptr;

uint8_t STDCALL NextPage(PAGEBREAKPARAMS* params) {
    pages->canvases.push_back(std::make_unique<DibCanvas>(kPage, kPage));
    params->hCanvas = pages->canvases.back()->dc();
    return 1;
}

std::string OnPage(const std::string& body) {
    return "<document><page width=\"100px\" height=\"100px\" padding=\"0px\"/><body>" + body +
           "</body></document>";
}

// Counts and draws 100 x 100 pages without padding, each physical page on a canvas of its own.
Pages Draw(Job& job) {
    Pages result;
    EXPECT_TRUE(job.built);
    job.params.uResolution = 96;
    job.params.bCountPages = 1;
    Folvane_Paginate(job.handle(), &job.params);
    result.counted = Folvane_GetPageCount(job.handle());
    result.canvases.push_back(std::make_unique<DibCanvas>(kPage, kPage));
    job.params.hCanvas = result.canvases[0]->dc();
    job.params.lpPageBreakProc = &NextPage;
    pages = &result;
    Folvane_Render(job.handle(), &job.params);
    pages = nullptr;
    return result;
}

Pages Draw(const std::string& body) {
    Job job(OnPage(body));
    return Draw(job);
}

// The rows of column 50 in the colour, as "first-last" runs.
std::string Rows(const DibCanvas& canvas, uint32_t color) {
    std::string runs;
    int start = -1;
    for (int y = 0; y <= kPage; ++y) {
        bool in = y < kPage - 1 && canvas.Pixel(50, y) == color;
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

std::string Row(const char* height, const char* color) {
    return std::string("<trow><tcell height=\"") + height + "\" bcgcolor=\"" + color +
           "\"/></trow>";
}

TEST(TablePages, RowThatDoesNotFitMovesWholeToTheNextPage) {
    Pages d = Draw("<table>" + Columns({"1"}) + Row("40px", "black") + Row("40px", "blue") +
                   Row("40px", "red") + "</table>");
    ASSERT_EQ(d.counted, 2u);
    ASSERT_GE(d.canvases.size(), 2u);
    EXPECT_EQ(Rows(*d.canvases[0], kBlack), "0-39");
    EXPECT_EQ(Rows(*d.canvases[0], kBlue), "40-79");
    EXPECT_EQ(Rows(*d.canvases[0], kRed), "");
    EXPECT_EQ(Rows(*d.canvases[1], kRed), "0-39");
}

TEST(TablePages, RowTallerThanAPageIsDropped) {
    Pages d = Draw("<table>" + Columns({"1"}) + Row("30px", "black") + Row("150px", "blue") +
                   Row("30px", "red") + "</table>");
    ASSERT_EQ(d.counted, 2u);
    ASSERT_GE(d.canvases.size(), 2u);
    EXPECT_EQ(Rows(*d.canvases[0], kBlack), "0-29");
    EXPECT_EQ(Rows(*d.canvases[0], kBlue), "");
    EXPECT_EQ(Rows(*d.canvases[1], kBlue), "");
    EXPECT_EQ(Rows(*d.canvases[1], kRed), "0-29");
}

// A spanning cell taller than a page over rows that each fit: the empty page lays its row out
// anyway instead of asking for pages without end, and the next row follows on the next page.
TEST(TablePages, SpanningCellTallerThanAPageEnds) {
    Job job(OnPage("<table>" + Columns({"1", "1"}) +
                   "<trow><tcell rowspan=\"2\" height=\"150px\" bcgcolor=\"black\"/>"
                   "<tcell bcgcolor=\"blue\"/></trow><trow><tcell bcgcolor=\"red\"/></trow>"
                   "</table>"));
    Pages d = Draw(job);
    EXPECT_EQ(d.counted, 3u);
    ASSERT_GE(d.canvases.size(), 3u);
    EXPECT_EQ(Rows(*d.canvases[0], kBlack), "");
    EXPECT_EQ(d.canvases[1]->Pixel(25, 0), kBlack);
    EXPECT_EQ(d.canvases[1]->Pixel(75, 0), kBlue);
    EXPECT_NE(d.canvases[1]->Pixel(75, 80), kRed);
    EXPECT_EQ(d.canvases[2]->Pixel(75, 0), kRed);
    ExpectEachPageAloneMatches(job, d.canvases, d.counted, kPage, kPage);
}

// Where a range starts, rows moved to the next page and a spanning cell's rows are found again
// from the count: each page drawn alone is the page of the whole job.
TEST(TablePages, EachPageDrawnAloneMatchesTheWholeJob) {
    const char* colors[] = {"black", "blue", "red"};
    const int heights[] = {35, 42, 30, 20, 20, 60, 25, 48};
    std::string rows;
    for (int i = 0; i < 8; ++i) {
        std::string h = std::to_string(heights[i]) + "px";
        rows += "<trow><tcell height=\"" + h + "\" bcgcolor=\"" + colors[i % 3] + "\"/>";
        if (i == 3)
            rows += "<tcell rowspan=\"2\" height=\"70px\" bcgcolor=\"black\"/>";
        else if (i != 4)
            rows += "<tcell bcgcolor=\"" + std::string(colors[(i + 1) % 3]) + "\"/>";
        rows += "</trow>";
    }
    Job job(OnPage("<table>" + Columns({"1", "1"}) + rows + "</table>"));
    Pages whole = Draw(job);
    ASSERT_GE(whole.counted, 4u);
    ExpectEachPageAloneMatches(job, whole.canvases, whole.counted, kPage, kPage);
}

// The page after a dropped row goes on with the following rows, as many as fit, and the rest
// follow on further pages; nothing is drawn past the flow area.
TEST(TablePages, RowsAfterADroppedRowGoOnPageByPage) {
    const char* colors[] = {"black", "blue", "red"};
    std::string rows = Row("150px", "black");
    for (int i = 1; i <= 12; ++i)
        rows += Row("20px", colors[i % 3]);
    Job job(OnPage("<table bcgcolor=\"white\">" + Columns({"1"}) + rows + "</table>"));
    Pages d = Draw(job);
    ASSERT_EQ(d.counted, 4u);
    ASSERT_GE(d.canvases.size(), 4u);
    EXPECT_EQ(Rows(*d.canvases[0], kBlack), "");
    EXPECT_EQ(Rows(*d.canvases[1], kBlue), "0-19,60-79");
    EXPECT_EQ(Rows(*d.canvases[1], kRed), "20-39,80-98");
    EXPECT_EQ(Rows(*d.canvases[1], kBlack), "40-59");
    EXPECT_EQ(Rows(*d.canvases[2], kBlack), "0-19,60-79");
    EXPECT_EQ(Rows(*d.canvases[2], kBlue), "20-39,80-98");
    EXPECT_EQ(Rows(*d.canvases[2], kRed), "40-59");
    EXPECT_EQ(Rows(*d.canvases[3], kRed), "0-19");
    EXPECT_EQ(Rows(*d.canvases[3], kBlack), "20-39");
    ExpectEachPageAloneMatches(job, d.canvases, d.counted, kPage, kPage);
}

// Cells paint the spacing they took over as their own border and padding.
TEST(TablePages, CellsDrawTheirCellBorders) {
    Pages d = Draw("<table cellborder=\"3px\" bordercolor=\"red\" bcgcolor=\"blue\">" +
                   Columns({"1", "1"}) + "<trow><tcell height=\"20px\"/><tcell/></trow></table>");
    const DibCanvas& page = *d.canvases[0];
    EXPECT_EQ(page.Pixel(25, 0), kRed);
    EXPECT_EQ(page.Pixel(25, 2), kRed);
    EXPECT_EQ(page.Pixel(25, 10), kBlue);
    EXPECT_EQ(page.Pixel(25, 19), kRed);
    // The second column's cell starts at x 50 with its own left border.
    EXPECT_EQ(page.Pixel(47, 10), kRed);
    EXPECT_EQ(page.Pixel(50, 10), kRed);
    EXPECT_EQ(page.Pixel(53, 10), kBlue);
    EXPECT_EQ(page.Pixel(75, 19), kRed);
    EXPECT_EQ(page.Pixel(75, 25), 0xFFFFFFu);
}

} // namespace
