// Printing a full inscription: eight lines of 60 letters at size 30, each letter with two drilling
// marks, tiled by the model's generator over the printable area of A4 (18 sheets), then loaded,
// built, paginated and drawn by the renderer as the print engine does it, into DIB memory at 300
// and 600 dpi and through the PDF printer. Beside each, plain Qt draws the same items (the same
// glyph outlines, marks, lines and texts at the same places) with QPainter into an image and with
// Qt's PDF writer, in the same run. The PDF writer draws the letters twice over: as the polygons
// the renderer hands the device (the same items) and as their native curves.
//
// Counters: pages per second, the peak resident memory of the run (MiB) and, for PDF, the file
// size (MB); for the renderer, the processor seconds of the last job spent drawing and before it.
// Run with --benchmark_repetitions for medians. With LETTORA_PRINT_DUMP=<dir> every DIB page's
// hash goes to <dir>/dib<dpi>.txt and the PDF stays in <dir>/print.pdf, so that two builds can be
// compared pixel for pixel.
#include "bench/inscription.h"
#include "model/markup/printer_metrics.h"
#include "model/markup/quorin_script.h"
#include "platform/font_types.h"
#include "platform/gdi.h"
#include "platform/printing.h"
#include "platform/vcl_streams.h"
#include "renderer/exports.h"
#include "renderer/outline_strokes.h"
#include "renderer/tests/render_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 8;
constexpr int kLettersPerLine = 60;
// A4 at 600 dpi with 5 mm unprintable margins, as the generator tiles it.
constexpr int kPhysicalWidth600 = 4961, kPhysicalHeight600 = 7016;
constexpr int kPrintableWidth600 = 4724, kPrintableHeight600 = 6778;
const char* const kPageFont = "Bench Serif";

// The markup bytes as the print engine hands them to the renderer; made once.
const std::string& printMarkup() {
    static const std::string markup = [] {
        SetPrinterMetricsSource([] {
            return TPrinterMetrics{kPhysicalWidth600,
                                   kPhysicalHeight600,
                                   kPrintableWidth600,
                                   kPrintableHeight600,
                                   600,
                                   600};
        });
        bench::UseFixedMarkupTexts();
        static TScriptProject project;
        // Letters wider than the layout benchmarks' fill the 18 sheets.
        bench::FillInscription(project, bench::AddFace(424242, kPageFont, 25), kLines,
                               kLettersPerLine);
        TQuorinScript script;
        script.Project = &project;
        script.Tile = true;
        script.PrintSymmetryAxis = true;
        vcl::TStringList output;
        script.Make(output);
        vcl::TMemoryStream stream;
        output.SaveToStream(stream);
        return std::string(reinterpret_cast<const char*>(stream.Memory()),
                           static_cast<std::size_t>(stream.GetSize()));
    }();
    return markup;
}

// Peak resident memory since the last reset, in MiB: the whole process (the markup, the fonts and
// the libraries count too). Memory freed by an earlier benchmark stays resident, so the figure
// holds for a benchmark run on its own (--benchmark_filter).
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::string dumpDirectory() {
    const char* dir = std::getenv("LETTORA_PRINT_DUMP");
    return dir ? dir : "";
}

int scaled(int pixels600, int dpi) {
    return static_cast<int>(int64_t(pixels600) * dpi / 600);
}

// ---- The renderer into DIB memory ----

// One 32-bit top-down DIB section of the printable area, cleared to white before every page.
struct DibPage {
    DibCanvas canvas;
    std::size_t bytes;
    std::vector<uint64_t> hashes;
    bool hashing = false;

    DibPage(int width, int height) : canvas(width, height), bytes(std::size_t(width) * height * 4) {
        std::memset(canvas.Bits(), 0xFF, bytes);
    }
    void finishPage() {
        if (hashing) hashes.push_back(bench::Fnv1a(canvas.Bits(), bytes));
        std::memset(canvas.Bits(), 0xFF, bytes);
    }
};

DibPage* currentDibPage = nullptr;
int pageBreaks = 0;

uint8_t STDCALL dibPageBreak(PAGEBREAKPARAMS*) {
    ++pageBreaks;
    currentDibPage->finishPage();
    return 1;
}

// Processor seconds of the last job spent drawing (Folvane_Render) and before it (loading,
// building, paginating), so that the drawing can be set beside the peer on its own; processor
// time, as the machine is shared.
double drawingSeconds = 0, preparingSeconds = 0;

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Loads, builds, paginates and draws the whole job; the number of pages drawn.
int renderJob(FOLVANE& params) {
    const double start = processorSeconds();
    const std::string& markup = printMarkup();
    const uint32_t handle = Folvane_CreateObject();
    params.lpXMLBuffer = markup.data();
    params.nXMLBufferSize = static_cast<uint32_t>(markup.size());
    int pages = 0;
    pageBreaks = 0;
    if (Folvane_LoadXML(handle, &params) && Folvane_BuildTree(handle, &params)) {
        const PAGEBREAKPROC proc = params.lpPageBreakProc;
        params.lpPageBreakProc = nullptr;
        Folvane_Paginate(handle, &params);
        params.lpPageBreakProc = proc;
        const double drawing = processorSeconds();
        preparingSeconds = drawing - start;
        Folvane_Render(handle, &params);
        drawingSeconds = processorSeconds() - drawing;
        pages = pageBreaks + 1;
    }
    Folvane_FreeObject(handle);
    return pages;
}

void BM_PrintToDib(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0));
    printMarkup();
    resetPeakMemory();
    DibPage page(scaled(kPrintableWidth600, dpi), scaled(kPrintableHeight600, dpi));
    page.hashing = !dumpDirectory().empty();
    currentDibPage = &page;
    FOLVANE params{};
    params.uResolution = static_cast<uint32_t>(dpi);
    params.uPhysicalWidth = static_cast<uint32_t>(scaled(kPhysicalWidth600, dpi));
    params.uPhysicalHeight = static_cast<uint32_t>(scaled(kPhysicalHeight600, dpi));
    params.hCanvas = page.canvas.dc();
    params.lpPageBreakProc = &dibPageBreak;
    int pages = 0;
    for (auto _ : state) {
        page.hashes.clear();
        pages = renderJob(params);
        page.finishPage();
    }
    currentDibPage = nullptr;
    if (page.hashing) {
        std::ofstream out(dumpDirectory() + "/dib" + std::to_string(dpi) + ".txt");
        for (uint64_t h : page.hashes)
            out << std::hex << h << "\n";
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = peakMemoryMiB();
    state.counters["draw_s"] = drawingSeconds;
    state.counters["prepare_s"] = preparingSeconds;
}

// ---- The renderer through the PDF printer ----

uint8_t STDCALL printerPageBreak(PAGEBREAKPARAMS* params) {
    platform::TPrinter& printer = platform::Printer();
    ++pageBreaks;
    printer.NewPage();
    params->hCanvas = printer.Handle();
    return 1;
}

std::string pdfPath(const char* name) {
    const std::string dir = dumpDirectory();
    return (dir.empty() ? std::filesystem::temp_directory_path().string() : dir) + "/" + name;
}

double fileMB(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : double(size) / 1e6;
}

void BM_PrintToPdf(benchmark::State& state) {
    printMarkup();
    resetPeakMemory();
    platform::TPrinter& printer = platform::Printer();
    printer.SetPrinterIndex(static_cast<int>(printer.Printers().size()) - 1);
    printer.FileName = pdfPath("print.pdf");
    int pages = 0;
    for (auto _ : state) {
        printer.BeginDoc();
        FOLVANE params{};
        params.hDevice = printer.Handle();
        params.hCanvas = printer.Handle();
        params.lpPageBreakProc = &printerPageBreak;
        pages = renderJob(params);
        printer.EndDoc();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = peakMemoryMiB();
    state.counters["file_MB"] = fileMB(printer.FileName);
    state.counters["draw_s"] = drawingSeconds;
    state.counters["prepare_s"] = preparingSeconds;
}

// ---- The plain Qt peer ----

// The items of the markup, read from the generator's one-element-per-line text.
struct Item {
    enum Kind { Glyph, Ellipse, Line, Text } kind;
    int sheet;
    double left, top, width, height; // mm
    double x1, y1, x2, y2;           // mm
    double penMm;
    bool red;
    std::string text; // the letter, or the text
};

double number(const std::string& element, const std::string& name, double fallback = 0) {
    const std::size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos) return fallback;
    return std::atof(element.c_str() + at + name.size() + 3);
}

std::string value(const std::string& element, const std::string& name) {
    const std::size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos) return "";
    const std::size_t start = at + name.size() + 3;
    return element.substr(start, element.find('"', start) - start);
}

const std::vector<Item>& markupItems(int& sheets) {
    static int sheetCount = 0;
    static const std::vector<Item> items = [] {
        std::vector<Item> all;
        const std::string& markup = printMarkup();
        int sheet = 0;
        std::size_t begin = 0;
        while (begin < markup.size()) {
            std::size_t end = markup.find('\n', begin);
            if (end == std::string::npos) end = markup.size();
            const std::string line = markup.substr(begin, end - begin);
            begin = end + 1;
            Item item{};
            item.sheet = sheet;
            item.left = number(line, "left");
            item.top = number(line, "top");
            item.width = number(line, "width");
            item.height = number(line, "height");
            item.x1 = number(line, "x1");
            item.y1 = number(line, "y1");
            item.x2 = number(line, "x2");
            item.y2 = number(line, "y2");
            item.penMm = number(line, "pensize", 0);
            item.red = value(line, "pencolor") == "red";
            if (line.rfind("<pagebreak", 0) == 0) {
                ++sheet;
            } else if (line.rfind("<glyph", 0) == 0) {
                item.kind = Item::Glyph;
                item.text = value(line, "char");
                all.push_back(item);
            } else if (line.rfind("<ellipse", 0) == 0) {
                item.kind = Item::Ellipse;
                all.push_back(item);
            } else if (line.rfind("<line", 0) == 0) {
                item.kind = Item::Line;
                all.push_back(item);
            } else if (line.rfind("<text", 0) == 0) {
                item.kind = Item::Text;
                const std::size_t open = line.find('>'), close = line.rfind("</text>");
                item.text = line.substr(open + 1, close - open - 1);
                all.push_back(item);
            }
        }
        sheetCount = sheet + 1;
        return all;
    }();
    sheets = sheetCount;
    return items;
}

// The letter's native outline (lines and quadratic splines) from the same face the renderer
// asks, in font units at an em of 1024, y up; made once per letter.
const QPainterPath& letterOutline(const std::string& letter) {
    static std::map<std::string, QPainterPath> cache;
    auto found = cache.find(letter);
    if (found != cache.end()) return found->second;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    win::HFONT font =
        win::CreateFontW(-1024, 0, 0, 0, win::FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Bench Serif");
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ previous = win::SelectObject(dc, font);
    const win::MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    win::GLYPHMETRICS metrics{};
    const win::UINT code = letter.empty() ? 0 : static_cast<uint8_t>(letter[0]);
    const win::DWORD size =
        win::GetGlyphOutlineW(dc, code, win::GGO_NATIVE, &metrics, 0, nullptr, &identity);
    std::vector<uint8_t> records(size == win::GDI_ERROR ? 0 : size);
    if (!records.empty() && win::GetGlyphOutlineW(dc, code, win::GGO_NATIVE, &metrics, size,
                                                  records.data(), &identity) != win::GDI_ERROR) {
        const auto point = [](const win::POINTFX& p) {
            return QPointF(p.x.value + p.x.fract / 65536.0, p.y.value + p.y.fract / 65536.0);
        };
        std::size_t at = 0;
        while (at + sizeof(win::TTPOLYGONHEADER) <= records.size()) {
            win::TTPOLYGONHEADER header;
            std::memcpy(&header, records.data() + at, sizeof header);
            if (header.cb < sizeof header || header.cb > records.size() - at) break;
            const std::size_t end = at + header.cb;
            path.moveTo(point(header.pfxStart));
            for (std::size_t c = at + sizeof header; c + 4 <= end;) {
                win::WORD type = 0, count = 0;
                std::memcpy(&type, records.data() + c, 2);
                std::memcpy(&count, records.data() + c + 2, 2);
                std::vector<QPointF> points(count);
                for (win::WORD i = 0; i < count; ++i) {
                    win::POINTFX fx;
                    std::memcpy(&fx, records.data() + c + 4 + i * sizeof fx, sizeof fx);
                    points[i] = point(fx);
                }
                if (type == win::TT_PRIM_LINE) {
                    for (const QPointF& p : points)
                        path.lineTo(p);
                } else {
                    for (std::size_t i = 0; i + 1 < points.size(); ++i)
                        path.quadTo(points[i], i + 2 == points.size()
                                                   ? points[i + 1]
                                                   : (points[i] + points[i + 1]) / 2);
                }
                c += 4 + count * sizeof(win::POINTFX);
            }
            path.closeSubpath();
            at = end;
        }
    }
    win::SelectObject(dc, previous);
    win::DeleteDC(dc);
    win::DeleteObject(font);
    return cache[letter] = path;
}

// The letter's outline as the renderer hands it to the device: the renderer's own conversion
// (splines flattened at precision 100), mapped into the glyph's box (device pixels) with the same
// truncation, one closed polygon per contour.
QPainterPath letterPolygons(const std::string& letter, const QRect& box) {
    static std::map<std::string, std::unique_ptr<TStrokeCollection>> cache;
    auto& strokes = cache[letter];
    if (!strokes && !letter.empty()) {
        TOutlineStrokeConverter converter;
        TOutlineFont font;
        font.Name = kPageFont;
        converter.SetFont(font);
        converter.SetPrecision(100);
        strokes = converter.GetCharacterGlyphs(static_cast<uint8_t>(letter[0]));
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (!strokes || strokes->Count() == 0) return path;
    const win::RECT b = strokes->GetBounds();
    const double sx = double(box.width()) / (b.right - b.left + 1);
    const double sy = double(box.height()) / (b.bottom - b.top + 1);
    for (int32_t g = 0; g < strokes->NumGlyphs(); ++g) {
        const int start = strokes->StartOfGlyph(g), n = strokes->GlyphNumStrokes(g);
        for (int k = 0; k < n; ++k) {
            const win::POINT p = strokes->GetFontStroke(start + k).Pt1;
            const QPointF device(std::trunc(box.left() + (p.x - b.left) * sx),
                                 std::trunc(box.top() + box.height() - (p.y - b.top) * sy));
            if (k == 0)
                path.moveTo(device);
            else
                path.lineTo(device);
        }
        if (n > 0) path.closeSubpath();
    }
    return path;
}

// Every glyph item's polygons at `dpi` (an empty path for the other items), made before the
// timing as the renderer's are made before it draws.
std::vector<QPainterPath> itemPolygons(const std::vector<Item>& items, int dpi) {
    const double px = dpi / 25.4;
    std::vector<QPainterPath> paths(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.kind != Item::Glyph) continue;
        const QRect box(int(std::trunc(item.left * px)), int(std::trunc(item.top * px)),
                        int(std::trunc(item.width * px)), int(std::trunc(item.height * px)));
        paths[i] = letterPolygons(item.text, box);
    }
    return paths;
}

// Draws one sheet's items with QPainter at `dpi`, clipped to the printable area. Like the
// renderer, it draws every item of the sheet and leaves the cutting to the clip. Letters are
// their native curves, or with `polygons` (one path per item) the renderer's polygons.
void drawSheet(QPainter& p, const std::vector<Item>& items, int sheet, int dpi, QSize area,
               const std::vector<QPainterPath>* polygons = nullptr) {
    const double px = dpi / 25.4;
    p.setClipRect(QRect(QPoint(0, 0), area));
    const QColor red(255, 0, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.sheet != sheet) continue;
        const double left = item.left * px, top = item.top * px;
        const QRectF box(left, top, item.width * px, item.height * px);
        QPen pen(item.red ? red : QColor(Qt::black), std::max(1.0, std::round(item.penMm * px)));
        switch (item.kind) {
        case Item::Glyph: {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::black);
            if (polygons) {
                p.drawPath((*polygons)[i]);
                break;
            }
            const QPainterPath& outline = letterOutline(item.text);
            if (outline.isEmpty()) break;
            // The outline scaled into the glyph's box, y turned to grow downward.
            const QRectF b = outline.boundingRect();
            const QTransform place(box.width() / b.width(), 0, 0, -box.height() / b.height(),
                                   left - b.left() * box.width() / b.width(),
                                   top + b.bottom() * box.height() / b.height());
            p.drawPath(place.map(outline));
            break;
        }
        case Item::Ellipse:
            p.setPen(pen);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(left + item.x1 * px, top + item.y1 * px, (item.x2 - item.x1) * px,
                                 (item.y2 - item.y1) * px));
            break;
        case Item::Line:
            p.setPen(pen);
            p.drawLine(QPointF(left + item.x1 * px, top + item.y1 * px),
                       QPointF(left + item.x2 * px, top + item.y2 * px));
            break;
        case Item::Text: {
            QFont font("Arial");
            font.setPixelSize(static_cast<int>(std::lround(12 * dpi / 72.0)));
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPointF(left, top + font.pixelSize()), QString::fromStdString(item.text));
            break;
        }
        }
    }
}

void BM_QPainterPeerImage(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0));
    int sheets = 0;
    const std::vector<Item>& items = markupItems(sheets);
    resetPeakMemory();
    const QSize area(scaled(kPrintableWidth600, dpi), scaled(kPrintableHeight600, dpi));
    QImage image(area, QImage::Format_RGB32);
    for (auto _ : state) {
        for (int sheet = 0; sheet < sheets; ++sheet) {
            image.fill(Qt::white);
            QPainter p(&image);
            drawSheet(p, items, sheet, dpi, area);
        }
    }
    state.counters["pages"] = sheets;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(sheets) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = peakMemoryMiB();
}

// How the PDF peer draws a letter.
enum class LetterShape { Curves, Polygons };

// Qt's PDF writer drawing the items: with LetterShape::Polygons every letter is the polygons
// the renderer hands the device (the same items as the renderer's PDF), with Curves its native
// outline (a smaller file than any flattened outline can give).
void BM_QtPdfWriterPeer(benchmark::State& state) {
    const auto shape = static_cast<LetterShape>(state.range(0));
    resetPeakMemory();
    int sheets = 0;
    const std::vector<Item>& items = markupItems(sheets);
    const QSize area(kPrintableWidth600, kPrintableHeight600);
    const std::string path =
        pdfPath(shape == LetterShape::Polygons ? "peer_polygons.pdf" : "peer_curves.pdf");
    const std::vector<QPainterPath> polygons =
        shape == LetterShape::Polygons ? itemPolygons(items, 600) : std::vector<QPainterPath>();
    for (auto _ : state) {
        QPdfWriter writer(QString::fromStdString(path));
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
        QPainter p(&writer);
        for (int sheet = 0; sheet < sheets; ++sheet) {
            if (sheet > 0) writer.newPage();
            p.save();
            drawSheet(p, items, sheet, 600, area,
                      shape == LetterShape::Polygons ? &polygons : nullptr);
            p.restore();
        }
    }
    state.counters["pages"] = sheets;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(sheets) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = peakMemoryMiB();
    state.counters["file_MB"] = fileMB(path);
}

BENCHMARK(BM_PrintToDib)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QPainterPeerImage)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QtPdfWriterPeer)
    ->ArgName("polygons")
    ->Arg(int(LetterShape::Polygons))
    ->Arg(int(LetterShape::Curves))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

// Printing needs the GUI application object; the offscreen platform serves when there is no
// display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
