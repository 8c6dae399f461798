// A tiled template is taped together from its sheets and laid on the stone: every sheet must
// print, over the part of the inscription it stands for and to the device pixel, what the whole
// template holds there, and the sheets must follow on each other without a strip left out. Each
// sheet of the generator's markup goes through the renderer as a print job takes it and is
// compared with the same sheet written as one frame holding the whole inscription, larger than
// the paper; the symmetry axis must show on the sheets where it falls and on no other.
#include "appcommons/folvaneer.h"
#include "model/markup/quorin_script.h"
#include "model/markup/tests/markup_fixture.h"
#include "renderer/tests/dib_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFF0000;
// The top row of sheets starts the inscription this far down, below the header and the scale.
constexpr std::uint32_t kHeaderRoom = 25;

// A4 at 150 dpi with a printable area of about 200 x 287 mm; kA4At600 is the same paper at
// 600 dpi.
constexpr TPrinterMetrics kA4At150{1240, 1754, 1181, 1695, 150, 150};
// Printers that print up to the paper's edges: US Letter (215.9 x 279.4 mm) and A4, whose
// printable area is the whole paper.
constexpr TPrinterMetrics EdgeToEdge(int width, int height, int dpi) {
    return {width, height, width, height, dpi, dpi};
}
constexpr TPrinterMetrics kEdgeToEdgePapers[] = {
    EdgeToEdge(1275, 1650, 150), EdgeToEdge(2550, 3300, 300), EdgeToEdge(5100, 6600, 600),
    EdgeToEdge(1240, 1754, 150), EdgeToEdge(2480, 3508, 300), EdgeToEdge(4961, 7016, 600),
};

// A printed sheet kept as a hash of the pixels of every stretch of 64 pixels of each row, which
// compares two prints pixel for pixel and finds where they differ, in a fraction of the memory
// and time the pixels themselves take at printer resolution; whether anything was printed on it;
// and the columns that the symmetry axis may be in.
constexpr int kStretch = 64;
struct Sheet {
    int stretchesPerRow = 0;
    std::vector<std::size_t> stretches;
    bool inked = false;
    std::vector<int> axisColumns;
};

// The columns of the canvas that are red in rows spread over the sheet below its header and
// scale: the symmetry axis runs from the sheet's top to the paper's bottom and is drawn over the
// letters and marks, while a mark's red lines are 4.5 mm long. `height`: the rows the sheet shows.
std::vector<int> AxisColumns(const DibCanvas& canvas, int width, int height, int dpi) {
    constexpr int kSamples = 32;
    const int top = static_cast<int>(30 * dpi / 25.4);
    std::vector<int> columns;
    for (int x = 0; x < width; ++x) {
        bool red = true;
        for (int k = 0; red && k < kSamples; ++k)
            red = canvas.Pixel(x, top + k * (height - 1 - top) / (kSamples - 1)) == kRed;
        if (red) columns.push_back(x);
    }
    return columns;
}

// The sheets of one print job, drawn on a canvas the size of the printable area as a printer's
// page is. Each sheet is kept over the part of it that stands for its tile of the inscription,
// `shownWidth` x `shownHeight` pixels at its top left: what lies beyond belongs to the next sheet.
struct PrintRun {
    DibCanvas* canvas = nullptr;
    int width = 0, height = 0, dpi = 0;
    int shownWidth = 0, shownHeight = 0;
    std::vector<Sheet> sheets;

    void Clear() const { std::memset(canvas->Bits(), 0xFF, std::size_t(width) * height * 4); }
    void ClearBeyondTile() const {
        char* bits = reinterpret_cast<char*>(canvas->Bits());
        for (int y = 0; y < height; ++y) {
            const int from = y < shownHeight ? shownWidth : 0;
            std::memset(bits + (std::size_t(y) * width + from) * 4, 0xFF,
                        std::size_t(width - from) * 4);
        }
    }
    void TakeSheet() {
        ClearBeyondTile();
        Sheet& sheet = sheets.emplace_back();
        sheet.stretchesPerRow = (width + kStretch - 1) / kStretch;
        const char* bits = reinterpret_cast<const char*>(canvas->Bits());
        const std::string white(std::size_t(width) * 4, '\xFF');
        for (int y = 0; y < height; ++y) {
            const std::string_view row(bits + std::size_t(y) * white.size(), white.size());
            sheet.inked = sheet.inked || row != white;
            for (int x = 0; x < width; x += kStretch) {
                const std::size_t offset = (std::size_t(y) * width + x) * 4;
                const std::size_t length = std::size_t(std::min(kStretch, width - x)) * 4;
                sheet.stretches.push_back(std::hash<std::string_view>{}({bits + offset, length}));
            }
        }
        sheet.axisColumns = AxisColumns(*canvas, width, shownHeight, dpi);
        Clear();
    }
};

PrintRun* printing = nullptr;

uint8_t STDCALL NextPrinterPage(PAGEBREAKPARAMS* params) {
    printing->TakeSheet();
    params->hCanvas = printing->canvas->dc();
    return 1;
}

// The markup laid out and drawn by the renderer library as the print engine has it do: paginated
// without counting, then rendered with a page break handler that turns to a new printer page. The
// canvas is the printer's printable area; each tile is `tile` pixels of it.
std::vector<Sheet> Print(std::string markup, const TPrinterMetrics& printer, win::SIZE tile,
                         DibCanvas& canvas) {
    PrintRun run{&canvas, printer.HorzRes, printer.VertRes, printer.LogPixelsX, tile.cx, tile.cy,
                 {}};
    run.Clear();
    FOLVANE params{};
    params.lpXMLBuffer = markup.data();
    params.nXMLBufferSize = static_cast<uint32_t>(markup.size());
    params.hCanvas = canvas.dc();
    params.uResolution = static_cast<uint32_t>(printer.LogPixelsX);
    const uint32_t renderer = Folvane_CreateObject();
    EXPECT_TRUE(Folvane_LoadXML(renderer, &params) && Folvane_BuildTree(renderer, &params) &&
                Folvane_Paginate(renderer, &params));
    params.lpPageBreakProc = &NextPrinterPage;
    printing = &run;
    EXPECT_TRUE(Folvane_Render(renderer, &params));
    printing = nullptr;
    Folvane_FreeObject(renderer);
    run.TakeSheet();
    return std::move(run.sheets);
}

// Where two prints of a sheet differ, or "" when they are the same pixel for pixel.
std::string Difference(const Sheet& printed, const Sheet& whole) {
    int rows = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < printed.stretches.size(); ++i) {
        if (printed.stretches[i] == whole.stretches[i]) continue;
        if (rows++ == 0) first = i;
        i += printed.stretchesPerRow - 1 - i % printed.stretchesPerRow; // on to the next row
    }
    if (rows == 0) return "";
    const std::size_t x = first % printed.stretchesPerRow * kStretch;
    return std::to_string(rows) + " rows differ, the first is row " +
           std::to_string(first / printed.stretchesPerRow) + " at columns " + std::to_string(x) +
           " to " + std::to_string(x + kStretch - 1);
}

// The whole inscription on every sheet: each sheet written as the generator writes a single
// sheet that is not tiled (every letter, mark and scale tick, and the axis, wherever they fall),
// lowered on the top row as tiling lowers it, in one frame as large as a page larger than the
// paper, so that nothing is cut off before the paper's edges.
class WholeInscriptionScript : public TQuorinScript {
public:
    void GenerateHeader() override {
        constexpr std::uint32_t kBeyondThePaper = 50;
        const std::uint32_t width = PageWidth(), height = PageHeight();
        SetPageWidth(width + kBeyondThePaper);
        SetPageHeight(height + kBeyondThePaper);
        TQuorinScript::GenerateHeader();
        SetPageWidth(width);
        SetPageHeight(height);
    }

    void GenerateSheet(double offsetX, double offsetY) override {
        AddLine("<div width=\"100%\" height=\"100%\" breakable=\"off\" >");
        Tile = false;
        SetMarginTop(offsetY == 0.0 ? kHeaderRoom : 0);
        TQuorinScript::GenerateSheet(offsetX, offsetY);
        SetMarginTop(0);
        Tile = true;
        AddLine("</div>");
    }
};

struct Case {
    const char* name;
    int dpi = 150;
    // The width of the first line's one letter "W", in printable widths.
    double sheetsWide = 1;
    // The height of "W"; 0: 60 mm. Lower-case letters are 40 and 45 mm high.
    double height = 0;
    std::vector<const char*> lines = {"W"};
    // Above every line after the first.
    double lineSpacing = 0;
    int alignment = 0; // 0 left, 1 right, 2 centred
    bool outline = false;
    int fixedSpacing = 0; // 0: off
    bool letters = true;
    bool axis = false;
    int columns = 1, rows = 1;
};

class TiledSheetsTest : public MarkupTest {
protected:
    static void SetUpTestSuite() {
        if (!FolvaneModule) InitFolvaneer(std::string(LETTORA_APP_DIR) + FolvaneFileName);
    }

    void SetUp() override {
        MarkupTest::SetUp();
        for (int i = 0; i < 8; ++i)
            project_.Lines->NewItemT();
    }

    // A face whose "W" spans the given width and height, with marks near its left edge, its
    // middle, its right edge and across the first sheet's right edge; "o" and the descender "g"
    // are narrower than a sheet. Outlines come from an installed TrueType family.
    void UseLetters(double width, double height, double sheetWidth) {
        const std::vector<std::pair<double, double>> marks = {
            {10, 3}, {height / 2, width / 2}, {height - 4, width - 1}, {20, sheetWidth - 1}};
        const std::vector<LetterSpec> letters = {
            {'W', width, height, 2, 0, 0, 0, 0, marks},
            {'o', 30, 40, 3, 0, 0, 0, 0, {{20, 15}}},
            {'g', 25, 45, 3, 0, 0, 0, 30, {{40, 12}}},
        };
        project_.FontFaceId.SetValue(AddFace("DejaVu Sans", "Tiles", 30, letters)->Id.GetValue());
    }

    void Write(const Case& c, TQuorinScript& script) {
        script.Project = &project_;
        script.Tile = true;
        script.PrintCharacters = c.letters;
        script.PrintSymmetryAxis = c.axis;
        output_.Clear();
        script.Make(output_);
    }

    // Prints the case's inscription tiled on `printer` and compares each sheet with the whole
    // inscription printed there.
    void ExpectSheetsAsTheWhole(const Case& c, const TPrinterMetrics& printer) {
        printer_ = printer;
        const double sheetWidth = printer.HorzRes * 25.4 / printer.LogPixelsX;
        const double sheetHeight = printer.VertRes * 25.4 / printer.LogPixelsY;
        // A height below 0 is counted from the printable height.
        const double height = c.height < 0 ? sheetHeight + c.height : c.height == 0 ? 60 : c.height;
        UseLetters(c.sheetsWide * sheetWidth, height, sheetWidth);
        for (int l = 0; l < 8; ++l) {
            TTextLine* line = project_.Lines->ItemT(l);
            line->Characters->Clear();
            const bool written = l < static_cast<int>(c.lines.size());
            line->LineSpacing.SetValue(written && l > 0 ? c.lineSpacing : 0);
            if (written) Type(line, c.lines[l], 30);
        }
        project_.Alignment.SetValue(static_cast<std::uint8_t>(c.alignment));
        project_.Outline.SetValue(c.outline);
        project_.FixedSpacingOn.SetValue(c.fixedSpacing != 0);
        project_.FixedSpacing.SetValue(c.fixedSpacing);

        TQuorinScript perSheet;
        Write(c, perSheet);
        // The tile in device pixels, as the generator steps from sheet to sheet.
        const win::SIZE tile{
            static_cast<win::LONG>(std::lround(perSheet.TileWidth * c.dpi / 25.4)),
            static_cast<win::LONG>(std::lround(perSheet.TileHeight * c.dpi / 25.4))};
        std::unique_ptr<DibCanvas>& canvas = canvases_[{printer.HorzRes, printer.VertRes}];
        if (!canvas) canvas = std::make_unique<DibCanvas>(printer.HorzRes, printer.VertRes);
        const std::vector<Sheet> printed = Print(Stored(output_), printer, tile, *canvas);
        WholeInscriptionScript wholeScript;
        Write(c, wholeScript);
        const std::vector<Sheet> whole = Print(Stored(output_), printer, tile, *canvas);

        EXPECT_EQ(printed.size(), static_cast<std::size_t>(c.columns * c.rows));
        EXPECT_EQ(whole.size(), printed.size());
        if (whole.size() != printed.size()) return;
        // The axis lies at half the inscription's width, in the device pixels of the sheets
        // laid side by side.
        const long axis = std::lround(project_.Lines->GetWidth() * 0.5 * c.dpi / 25.4);
        for (std::size_t s = 0; s < printed.size(); ++s) {
            SCOPED_TRACE("sheet " + std::to_string(s + 1));
            EXPECT_EQ(Difference(printed[s], whole[s]), "");
            // The header texts at least are on every sheet of the top row.
            if (s < static_cast<std::size_t>(c.columns)) {
                EXPECT_TRUE(printed[s].inked);
            }
            const std::vector<int>& axes = printed[s].axisColumns;
            if (c.axis && static_cast<long>(s % c.columns) == axis / tile.cx) {
                EXPECT_EQ(axes.size(), 1u);
                if (!axes.empty()) {
                    EXPECT_NEAR(axes[0], axis % tile.cx, 1);
                }
            } else {
                EXPECT_TRUE(axes.empty()) << "a red axis at x = " << axes.front();
            }
        }
    }

    TScriptProject project_;
    vcl::TStringList output_;
    // A canvas for each printable area: one at printer resolution takes a while to make.
    std::map<std::pair<int, int>, std::unique_ptr<DibCanvas>> canvases_;
};

TEST_F(TiledSheetsTest, EverySheetPrintsWhatTheWholeInscriptionPrintsThere) {
    // A printable area is 199.98 mm wide and 286.9 mm (600 dpi) or 287 mm (150 dpi) high; the
    // first row holds 25 mm less.
    const Case cases[] = {
        {.name = "one sheet", .dpi = 600, .sheetsWide = 0.6, .lines = {"W", "ogo"}, .axis = true},
        {.name = "2 x 2",
         .dpi = 600,
         .sheetsWide = 1.5,
         .lines = {"W", "ogo", "gW"},
         .lineSpacing = 150,
         .axis = true,
         .columns = 2,
         .rows = 2},
        {.name = "1.75 wide", .sheetsWide = 1.75, .axis = true, .columns = 2},
        {.name = "2 wide", .sheetsWide = 2, .axis = true, .columns = 2},
        {.name = "2 wide at 600 dpi", .dpi = 600, .sheetsWide = 2, .axis = true, .columns = 2},
        {.name = "2.01 wide", .sheetsWide = 2.01, .axis = true, .columns = 3},
        {.name = "first row filled exactly", .sheetsWide = 1.2, .height = -25, .columns = 2},
        {.name = "first row and 1 mm",
         .sheetsWide = 1.2,
         .height = -24,
         .axis = true,
         .columns = 2,
         .rows = 2},
        {.name = "3 x 2, outlines, fixed spacing",
         .sheetsWide = 2.6,
         .lines = {"W", "ogo", "Wo"},
         .lineSpacing = 150,
         .outline = true,
         .fixedSpacing = 4,
         .axis = true,
         .columns = 3,
         .rows = 2},
        {.name = "marks only",
         .sheetsWide = 1.5,
         .lines = {"W", "ogo"},
         .letters = false,
         .axis = true,
         .columns = 2},
        {.name = "left", .sheetsWide = 1.9, .lines = {"W", "ogo"}, .columns = 2},
        {.name = "right",
         .sheetsWide = 1.9,
         .lines = {"W", "ogo"},
         .alignment = 1,
         .axis = true,
         .columns = 2},
        {.name = "centred", .sheetsWide = 1.9, .lines = {"W", "ogo"}, .alignment = 2, .columns = 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSheetsAsTheWhole(c, c.dpi == 600 ? kA4At600 : kA4At150);
    }
}

TEST_F(TiledSheetsTest, PaperPrintableToItsEdgesLeavesNoStripOfTheInscriptionOut) {
    // Two sheets wide and two high, with letters and marks across the edges between them.
    for (const TPrinterMetrics& paper : kEdgeToEdgePapers) {
        const Case c{.name = "2 x 2 to the paper's edges",
                     .dpi = paper.LogPixelsX,
                     .sheetsWide = 1.5,
                     .lines = {"W", "ogo", "gW"},
                     .lineSpacing = 150,
                     .axis = true,
                     .columns = 2,
                     .rows = 2};
        SCOPED_TRACE(std::to_string(paper.PhysicalWidth) + " x " +
                     std::to_string(paper.PhysicalHeight) + " pixels at " +
                     std::to_string(paper.LogPixelsX) + " dpi");
        ExpectSheetsAsTheWhole(c, paper);
    }
}

} // namespace
