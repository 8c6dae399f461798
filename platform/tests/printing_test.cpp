// The printer object and page device contexts: metrics of the PDF printer, a printed page read
// back with pdftoppm, and what a page cannot do.
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/printing.h"
#include "platform/printing_qt.h"
#include "platform/tests/gdi_fixture.h"
#include "platform/tests/unprivileged_scope.h"
#include "testsupport/file_content.h"
#include "testsupport/small_disk.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace win;

namespace {

// Page devices need a GUI application object (the offscreen platform in tests).
void ensureApplication() {
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

// Selects the PDF printer and a file of its own for a test.
// A GUI application object starts threads, and a process with threads must not fork: the other
// tests of this executable fork for their death tests. So each printing test runs in a process
// of its own (started afresh, not forked), and this one never makes the application object.
void inOwnProcess(const std::function<void()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ensureApplication();
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

struct ApplicationFirst {
    ApplicationFirst() { ensureApplication(); }
};

struct PdfJob {
    PdfJob() {
        const auto& names = printer.Printers();
        printer.SetPrinterIndex(static_cast<int>(names.size()) - 1);
        file = platform::tempDirectory() + "gdi_printing_" + std::to_string(getpid()) + ".pdf";
        printer.FileName = file;
        printer.Title = "Test page";
    }
    ~PdfJob() {
        std::remove(file.c_str());
        std::remove((file + ".ppm").c_str());
    }
    ApplicationFirst application;
    platform::TPrinter printer;
    std::string file;
};

// A binary PPM as rows of RGB bytes.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool dark(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        return p[0] < 128 && p[1] < 128 && p[2] < 128;
    }
    COLORREF at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        return RGB(p[0], p[1], p[2]);
    }
};

Image readPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    Image img;
    in >> magic >> img.width >> img.height >> max;
    in.get();
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.pixels.data()),
            static_cast<std::streamsize>(img.pixels.size()));
    if (magic != "P6" || !in) img.width = img.height = 0;
    return img;
}

// The first page of a printed file, read back at the printer's 600 dpi (`aliased`: each pixel in
// or out, as a printer puts it); empty when it cannot be.
Image firstPageAt600Dpi(const std::string& pdf, bool aliased = false) {
    const std::string command = std::string("pdftoppm -r 600 -f 1 -l 1 -singlefile ") +
                                (aliased ? "-aa no -aaVector no " : "") + "\"" + pdf + "\" \"" +
                                pdf + "\" 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return readPpm(pdf + ".ppm");
}

// Run in a fresh process: there is no GUI application object there.
TEST(PrintingDeathTest, WithoutAnApplicationOnlyThePagesMetricsAreThere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QCoreApplication::instance() != nullptr) std::exit(2);
            platform::TPrinter printer;
            HDC dc = printer.Handle();
            const bool metrics = printer.Printers().size() == 1 &&
                                 GetDeviceCaps(dc, LOGPIXELSX) == 600 &&
                                 std::abs(GetDeviceCaps(dc, PHYSICALWIDTH) - 4958) <= 3 &&
                                 std::abs(GetDeviceCaps(dc, PHYSICALOFFSETX) - 118) <= 1;
            bool refused = false;
            try {
                printer.BeginDoc();
            } catch (const vcl::EPrinter&) {
                refused = true;
            }
            std::exit(metrics && refused && !printer.Printing() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The process-wide printer is made before any other drawing object and outlives main: ending
// the process must still release its device context cleanly.
TEST(PrintingDeathTest, AProcessThatUsedOnlyTheGlobalPrinterEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QCoreApplication::instance() != nullptr) std::exit(2);
            const bool metrics = GetDeviceCaps(platform::Printer().Handle(), LOGPIXELSX) == 600;
            std::exit(metrics ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

void thePdfPrinterIsAlwaysThereWithA4At600Dpi() {
    PdfJob job;
    const auto& names = job.printer.Printers();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), platform::pdfPrinterName);
    HDC dc = job.printer.Handle();
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    // A4 as the PDF page has it: whole points, 595 x 842.
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH) * 25.4 / 600, 210, 0.2);
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALHEIGHT) * 25.4 / 600, 297, 0.2);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), job.printer.PageWidth());
    // An unprintable margin of 5 mm on each side, as real printers have: the printable area is
    // the rest, and the page's origin lies at its corner.
    const auto mm = [&](int index) { return GetDeviceCaps(dc, index) * 25.4 / 600; };
    EXPECT_NEAR(mm(PHYSICALOFFSETX), 5, 0.05);
    EXPECT_NEAR(mm(PHYSICALOFFSETY), 5, 0.05);
    EXPECT_NEAR(mm(HORZRES), 200, 0.2);
    EXPECT_NEAR(mm(VERTRES), 287, 0.2);
    EXPECT_TRUE(job.printer.PrintsToFile());
    EXPECT_THROW(job.printer.SetPrinterIndex(static_cast<int>(names.size())), vcl::EPrinter);
    EXPECT_THROW(job.printer.NewPage(), vcl::EPrinter);
    EXPECT_THROW(job.printer.EndDoc(), vcl::EPrinter);
    // Outside a job the page cannot be drawn on.
    EXPECT_EQ(LineTo(dc, 100, 100), FALSE);
}

void thePdfPrinterWritesTheFileChosenInItsDialog() {
    PdfJob job;
    // No file chosen: no job.
    job.printer.FileName.clear();
    EXPECT_THROW(job.printer.BeginDoc(), vcl::EPrinter);
    EXPECT_FALSE(job.printer.Printing());
    // A dialog shows the printer's file and hands back the one chosen.
    job.printer.FileName = "/tmp/shown.pdf";
    QPrinter* qt = platform::qtPrinter(job.printer);
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->outputFileName().toStdString(), "/tmp/shown.pdf");
    qt->setOutputFileName(QString::fromStdString(job.file));
    job.printer.Refresh();
    EXPECT_EQ(job.printer.FileName, job.file);
    EXPECT_TRUE(job.printer.PrintsToFile());
    EXPECT_NEAR(GetDeviceCaps(job.printer.Handle(), PHYSICALOFFSETX) * 25.4 / 600, 5, 0.05);
    job.printer.BeginDoc();
    Rectangle(job.printer.Handle(), 10, 10, 100, 100);
    job.printer.EndDoc();
    EXPECT_TRUE(std::ifstream(job.file).good());
}

TEST(PrintingDeathTest, ThePdfPrinterWritesTheFileChosenInItsDialog) {
    inOwnProcess(thePdfPrinterWritesTheFileChosenInItsDialog);
}

TEST(PrintingDeathTest, ThePdfPrinterIsAlwaysThereWithA4At600Dpi) {
    inOwnProcess(thePdfPrinterIsAlwaysThereWithA4At600Dpi);
}

void aLineOf100MillimetresMeasures100MillimetresOnThePrintedPage() {
    PdfJob job;
    job.printer.BeginDoc();
    EXPECT_TRUE(job.printer.Printing());
    EXPECT_THROW(job.printer.BeginDoc(), vcl::EPrinter);
    HDC dc = job.printer.Handle();
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    const int length = static_cast<int>(std::lround(100 / 25.4 * dpi));
    HPEN pen = CreatePen(PS_SOLID, 12, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    // Drawn at 20 mm from the page's corner; the printable area starts at the physical offset.
    const int x0 =
        static_cast<int>(std::lround(20 / 25.4 * dpi)) - GetDeviceCaps(dc, PHYSICALOFFSETX);
    const int y0 =
        static_cast<int>(std::lround(30 / 25.4 * dpi)) - GetDeviceCaps(dc, PHYSICALOFFSETY);
    HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 12,
                             std::array<LOGBRUSH, 1>{LOGBRUSH{BS_SOLID, 0, 0}}.data(), 0, nullptr);
    SelectObject(dc, flat);
    MoveToEx(dc, x0, y0, nullptr);
    ASSERT_EQ(LineTo(dc, x0 + length, y0), TRUE);
    // A page cannot give pixels back.
    gdi_test::Canvas canvas(4, 4);
    EXPECT_EQ(BitBlt(canvas.dc, 0, 0, 4, 4, dc, 0, 0, SRCCOPY), FALSE);
    EXPECT_EQ(GetPixel(dc, x0, y0), CLR_INVALID);
    EXPECT_EQ(BitBlt(dc, 0, 0, 4, 4, canvas.dc, 0, 0, SRCINVERT), FALSE);
    EXPECT_EQ(BitBlt(dc, 0, 0, 4, 4, canvas.dc, 0, 0, SRCCOPY), TRUE);
    job.printer.NewPage();
    EXPECT_EQ(job.printer.PageNumber(), 2);
    SelectObject(dc, old);
    DeleteObject(pen);
    DeleteObject(flat);
    job.printer.EndDoc();
    EXPECT_FALSE(job.printer.Printing());

    const Image page = firstPageAt600Dpi(job.file);
    ASSERT_GT(page.width, 4000);
    const int y = static_cast<int>(std::lround(30 / 25.4 * 600));
    int first = -1, last = -1;
    for (int x = 0; x < page.width; ++x)
        if (page.dark(x, y)) {
            if (first < 0) first = x;
            last = x;
        }
    ASSERT_GE(first, 0);
    const double millimetres = (last - first + 1) * 25.4 / 600;
    EXPECT_NEAR(millimetres, 100.0, 0.2);
    EXPECT_NEAR(first * 25.4 / 600, 20.0, 0.2);
}

TEST(PrintingDeathTest, ALineOf100MillimetresMeasures100MillimetresOnThePrintedPage) {
    inOwnProcess(aLineOf100MillimetresMeasures100MillimetresOnThePrintedPage);
}

// The bounding box of the dark pixels of a picture in [x0, x1) x [y0, y1).
template <class Dark> RECT darkBox(int x0, int y0, int x1, int y1, Dark&& dark) {
    RECT r = {x1, y1, x0, y0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (dark(x, y)) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

void textAndShapesLandWhereTheyDoOnABitmap() {
    auto drawAll = [](HDC dc) {
        HFONT font = CreateFontW(-300, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 100, 100, u"HO", 2);
        HBRUSH brush = CreateSolidBrush(0);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Ellipse(dc, 200, 600, 700, 900);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldFont);
        DeleteObject(brush);
        DeleteObject(font);
    };
    gdi_test::Canvas raster(1000, 1000);
    drawAll(raster.dc);
    PdfJob job;
    job.printer.BeginDoc();
    drawAll(job.printer.Handle());
    job.printer.EndDoc();
    const Image page = firstPageAt600Dpi(job.file);
    ASSERT_GT(page.width, 1000);
    const int ox = GetDeviceCaps(job.printer.Handle(), PHYSICALOFFSETX);
    const int oy = GetDeviceCaps(job.printer.Handle(), PHYSICALOFFSETY);
    for (const RECT area : {RECT{0, 0, 1000, 550}, RECT{0, 550, 1000, 1000}}) {
        const RECT onBitmap = darkBox(area.left, area.top, area.right, area.bottom,
                                      [&](int x, int y) { return raster.at(x, y) == 0; });
        const RECT onPage = darkBox(area.left, area.top, area.right, area.bottom,
                                    [&](int x, int y) { return page.dark(x + ox, y + oy); });
        EXPECT_NEAR(onPage.left, onBitmap.left, 2);
        EXPECT_NEAR(onPage.top, onBitmap.top, 2);
        EXPECT_NEAR(onPage.right, onBitmap.right, 2);
        EXPECT_NEAR(onPage.bottom, onBitmap.bottom, 2);
    }
}

TEST(PrintingDeathTest, TextAndShapesLandWhereTheyDoOnABitmap) {
    inOwnProcess(textAndShapesLandWhereTheyDoOnABitmap);
}

// A page keeps its painter from primitive to primitive: a clip chosen, dropped and chosen again,
// and a text run's own clip rectangle, hold for exactly the primitives they belong to.
void eachPrimitiveOnAPageGetsItsOwnClip() {
    PdfJob job;
    job.printer.BeginDoc();
    HDC dc = job.printer.Handle();
    HBRUSH black = CreateSolidBrush(0);
    HGDIOBJ oldBrush = SelectObject(dc, black);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HRGN left = CreateRectRgn(0, 0, 300, 2000);
    // Cut to x < 300, whole, cut again: three bars 200 px high, each from x = 100 to 500.
    SelectClipRgn(dc, left);
    Rectangle(dc, 100, 100, 500, 300);
    SelectClipRgn(dc, nullptr);
    Rectangle(dc, 100, 400, 500, 600);
    SelectClipRgn(dc, left);
    Rectangle(dc, 100, 700, 500, 900);
    SelectClipRgn(dc, nullptr);
    // A run clipped to its own rectangle, then a bar the rectangle must not reach.
    HFONT font = CreateFontW(-300, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const RECT runClip = {100, 1000, 150, 1400};
    ExtTextOutW(dc, 100, 1000, ETO_CLIPPED, &runClip, u"HH", 2, nullptr);
    Rectangle(dc, 100, 1500, 500, 1700);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(font);
    DeleteObject(left);
    DeleteObject(black);
    job.printer.EndDoc();

    const Image page = firstPageAt600Dpi(job.file);
    ASSERT_GT(page.width, 1000);
    const int ox = GetDeviceCaps(dc, PHYSICALOFFSETX);
    const int oy = GetDeviceCaps(dc, PHYSICALOFFSETY);
    const auto box = [&](int top, int bottom) {
        return darkBox(0, top, 1000, bottom,
                       [&](int x, int y) { return page.dark(x + ox, y + oy); });
    };
    struct Expected {
        int top, bottom, left, right;
    };
    for (const Expected& bar : {Expected{50, 350, 100, 300}, Expected{350, 650, 100, 500},
                                Expected{650, 950, 100, 300}, Expected{1450, 1750, 100, 500}}) {
        const RECT found = box(bar.top, bar.bottom);
        SCOPED_TRACE(bar.top);
        EXPECT_NEAR(found.left, bar.left, 2);
        EXPECT_NEAR(found.right, bar.right, 2);
    }
    const RECT run = box(950, 1450);
    EXPECT_GE(run.left, 99);
    EXPECT_LE(run.right, 151);
    EXPECT_LT(run.left, run.right);
}

TEST(PrintingDeathTest, EachPrimitiveOnAPageGetsItsOwnClip) {
    inOwnProcess(eachPrimitiveOnAPageGetsItsOwnClip);
}

// The drawing operators of a printed file's compressed streams, one a line.
std::vector<std::string> pdfOperations(const std::string& pdf) {
    const std::string data = FileContent(pdf);
    std::vector<std::string> lines;
    for (size_t at = data.find("stream\n"); at != std::string::npos;) {
        const size_t start = at + 7, end = data.find("endstream", start);
        if (end == std::string::npos) break;
        // qUncompress takes the expected size first; it grows its buffer when that is short.
        QByteArray packed("\0\x10\0\0", 4);
        packed.append(data.data() + start, static_cast<qsizetype>(end - start));
        std::istringstream text(qUncompress(packed).toStdString());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        at = data.find("stream\n", end + 9);
    }
    return lines;
}

// Every kind of figure with a red brush and a one-pixel blue pen, within 1000 x 1000 pixels.
constexpr int kFilledFigures = 8;
constexpr COLORREF kBrushColor = RGB(255, 0, 0), kPenColor = RGB(0, 0, 255);
void drawFilledAndOutlinedFigures(HDC dc) {
    HBRUSH brush = CreateSolidBrush(kBrushColor);
    HPEN pen = CreatePen(PS_SOLID, 1, kPenColor);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // A five-pointed star drawn in one stroke: its middle is inside under WINDING only. Its edges
    // run at many slants, as a letter's do.
    for (const int fillMode : {ALTERNATE, WINDING}) {
        const int cx = fillMode == ALTERNATE ? 250 : 750;
        POINT star[5];
        for (int i = 0; i < 5; ++i) {
            const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
            star[i] = {cx + static_cast<LONG>(std::lround(200 * std::cos(angle))),
                       250 + static_cast<LONG>(std::lround(200 * std::sin(angle)))};
        }
        SetPolyFillMode(dc, fillMode);
        Polygon(dc, star, 5);
    }
    Rectangle(dc, 50, 500, 300, 700);
    Ellipse(dc, 350, 500, 600, 700);
    RoundRect(dc, 650, 500, 950, 700, 80, 60);
    Chord(dc, 50, 750, 300, 950, 300, 750, 50, 950);
    Pie(dc, 350, 750, 600, 950, 600, 850, 350, 750);
    BeginPath(dc);
    MoveToEx(dc, 650, 750, nullptr);
    LineTo(dc, 950, 800);
    LineTo(dc, 700, 950);
    CloseFigure(dc);
    EndPath(dc);
    StrokeAndFillPath(dc);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// A figure with a brush and a one-pixel pen goes into the printed file as one path, filled and
// stroked (not its points twice), and the page shows what a bitmap shows: the same colours
// everywhere but within a pixel of the outline, where a printed fill meets its outline exactly
// while a bitmap's may reach a pixel past it.
void figuresWithBrushAndPenPrintAsOnePathThatLooksAsOnABitmap() {
    gdi_test::Canvas raster(1000, 1000);
    drawFilledAndOutlinedFigures(raster.dc);
    PdfJob job;
    job.printer.BeginDoc();
    drawFilledAndOutlinedFigures(job.printer.Handle());
    const int ox = GetDeviceCaps(job.printer.Handle(), PHYSICALOFFSETX);
    const int oy = GetDeviceCaps(job.printer.Handle(), PHYSICALOFFSETY);
    job.printer.EndDoc();

    int filledAndStroked = 0, strokedOnly = 0;
    for (const std::string& op : pdfOperations(job.file)) {
        filledAndStroked += op == "B" || op == "B*";
        strokedOnly += op == "S";
    }
    EXPECT_EQ(filledAndStroked, kFilledFigures);
    EXPECT_EQ(strokedOnly, 0);

    const Image page = firstPageAt600Dpi(job.file, true);
    ASSERT_GT(page.width, 1000 + ox);
    const auto pageAt = [&](int x, int y) { return page.at(x + ox, y + oy); };
    const auto rasterAt = [&](int x, int y) { return COLORREF(raster.at(x, y)); };
    const auto penNear = [](const auto& at, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(std::clamp(x + dx, 0, 999), std::clamp(y + dy, 0, 999)) == kPenColor)
                    return true;
        return false;
    };
    int outsideOutline = 0, outlineAstray = 0, brushPixels = 0;
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) {
            const COLORREF onPage = pageAt(x, y), onBitmap = rasterAt(x, y);
            brushPixels += onBitmap == kBrushColor;
            if ((onPage == kPenColor && !penNear(rasterAt, x, y)) ||
                (onBitmap == kPenColor && !penNear(pageAt, x, y)))
                ++outlineAstray;
            if (onPage != onBitmap && !penNear(rasterAt, x, y)) ++outsideOutline;
        }
    EXPECT_GT(brushPixels, 100000);
    EXPECT_EQ(outlineAstray, 0);
    EXPECT_EQ(outsideOutline, 0);
}

TEST(PrintingDeathTest, FiguresWithBrushAndPenPrintAsOnePathThatLooksAsOnABitmap) {
    inOwnProcess(figuresWithBrushAndPenPrintAsOnePathThatLooksAsOnABitmap);
}

// An aborted job writes nothing, and an earlier file of that name stays as it was.
void abortDiscardsTheJob() {
    PdfJob job;
    for (const bool fileThere : {false, true}) {
        SCOPED_TRACE(fileThere);
        if (fileThere) std::ofstream(job.file, std::ios::binary) << "kept";
        job.printer.BeginDoc();
        Rectangle(job.printer.Handle(), 10, 10, 100, 100);
        job.printer.Abort();
        EXPECT_FALSE(job.printer.Printing());
        EXPECT_TRUE(job.printer.Aborted());
        EXPECT_EQ(std::filesystem::exists(job.file), fileThere);
    }
    EXPECT_EQ(FileContent(job.file), "kept");
}

TEST(PrintingDeathTest, AbortDiscardsTheJob) {
    inOwnProcess(abortDiscardsTheJob);
}

// Pages of text that make a file of some tens of kilobytes.
void drawPagesOfText(platform::TPrinter& printer, int pages) {
    HDC dc = printer.Handle();
    HFONT font = CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(dc, font);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) printer.NewPage();
        for (int row = 0; row < 100; ++row) {
            const std::u16string text = u"Page " + std::u16string(1, char16_t(u'A' + page)) +
                                        u" row " + std::u16string(1, char16_t(u'0' + row % 10));
            TextOutW(dc, 100 + row * 7, 100 + row * 60, text.c_str(), int(text.size()));
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

// A job whose file does not fit on the disk fails at its end, naming the file and the system's
// reason, and leaves the folder as it was: an earlier file of that name whole, no new file and
// no piece of one. The printer is whole for the next job, in a folder with room.
TEST(PrintingDeathTest, APdfThatDoesNotFitFailsAndLeavesTheFolderAsItWas) {
    constexpr std::size_t DiskSize = 16 * 1024;
    if (const SmallDisk probe(DiskSize); !probe.Usable()) GTEST_SKIP() << probe.Why();
    // The disk is made inside the process of the test, which ends without unwinding its caller.
    inOwnProcess([] {
        const SmallDisk disk(DiskSize);
        PdfJob job;
        const std::string kept = (disk / "kept.pdf").string();
        std::ofstream(kept, std::ios::binary) << "kept";
        for (const std::string& file : {kept, (disk / "new.pdf").string()}) {
            SCOPED_TRACE(file);
            job.printer.FileName = file;
            std::string error;
            {
                const SmallDisk::Limit limit(disk);
                job.printer.BeginDoc();
                drawPagesOfText(job.printer, 6);
                try {
                    job.printer.EndDoc();
                } catch (const vcl::EPrinter& failure) {
                    error = failure.what();
                }
            }
            EXPECT_NE(error.find(file), std::string::npos) << error;
            EXPECT_NE(error.find(disk.Reason()), std::string::npos) << error;
            EXPECT_FALSE(job.printer.Printing());
        }
        const std::string keptContent = FileContent(kept);
        EXPECT_TRUE(keptContent == "kept") << keptContent.size() << " bytes";
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"kept.pdf"});

        job.printer.FileName = job.file;
        job.printer.BeginDoc();
        drawPagesOfText(job.printer, 6);
        job.printer.EndDoc();
        const std::string printed = FileContent(job.file);
        EXPECT_GT(printed.size(), 16u * 1024);
        EXPECT_TRUE(printed.ends_with("%%EOF\n")) << printed.size();
        EXPECT_GT(firstPageAt600Dpi(job.file).width, 4000);
    });
}

// A folder that is missing, or that the user may not write, refuses the job before anything is
// drawn, and the message names it.
void aPdfFolderThatCannotTakeTheFileIsNamedAtTheStart() {
    PdfJob job;
    const std::string base = platform::tempDirectory() + "print_folder_" + std::to_string(getpid());
    const std::string missing = base + "_missing/";
    const std::string locked = base + "_locked/";
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    struct Case {
        std::string folder, message;
    } const cases[] = {
        {missing, "The print could not be written to " + missing + "file.pdf: The folder \"" +
                      base + "_missing\" does not exist."},
        {locked, "The print could not be written to " + locked + "file.pdf: The folder \"" + base +
                     "_locked\" does not allow new files. " + std::strerror(EACCES)}};
    for (const Case& c : cases) {
        job.printer.FileName = c.folder + "file.pdf";
        std::string error;
        {
            const UnprivilegedScope unprivileged;
            try {
                job.printer.BeginDoc();
            } catch (const vcl::EPrinter& failure) {
                error = failure.what();
            }
        }
        EXPECT_EQ(error, c.message);
        EXPECT_FALSE(job.printer.Printing());
    }
    ::rmdir(locked.c_str());
}

TEST(PrintingDeathTest, APdfFolderThatCannotTakeTheFileIsNamedAtTheStart) {
    inOwnProcess(aPdfFolderThatCannotTakeTheFileIsNamedAtTheStart);
}

} // namespace
