// What one keystroke costs the editor's view: the letter typed into the project, then the view's
// whole picture made again through the editor's own road (markup from the project, loaded, built,
// paginated and drawn into the view's bitmap) and painted to the screen, for one to eight lines
// of 60 letters at size 30.
//
// With LETTORA_KEYSTROKE_DUMP=<dir>, BM_Dump writes to <dir>/keystroke.txt the hashes of what the
// view shows for 81 keystrokes (letter sizes 12, 30 and 72, one, two and eight lines, zoom 0.5, 1
// and 1.5, three letters typed): the picture, the window it is painted into and the markup; and
// of six tiled print markups, so that two builds can be compared pixel for pixel.
#include "appcommons/folvaneer.h"
#include "bench/inscription.h"
#include "editor/dib_canvas.h"
#include "editor/layout_view.h"
#include "editor/screen_picture.h"
#include "model/markup/printer_metrics.h"
#include "model/markup/quorin_script.h"
#include "platform/vcl_string_list.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kLettersPerLine = 60;

// The view's bitmap size for the project at 100 %, as the layout box is sized.
QSize PictureSize(TScriptProject& project) {
    const double ppi = ScreenPixelsPerInch();
    return {static_cast<int>(std::trunc(project.Lines->GetWidthInches() * ppi)),
            static_cast<int>(std::trunc(project.Lines->GetHeightInches() * ppi))};
}

// The view reaches the renderer through its binding, and draws with Qt's application running
// (its painters keep their helper threads between drawings), as in the program.
void StartAsTheProgram() {
    static int argc = 1;
    static char name[] = "bench_keystroke";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics may go first at exit.
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    const std::string dir = LETTORA_APP_DIR;
    if (!FolvaneModule) InitFolvaneer(dir + FolvaneFileName);
}

// The program started and the project holding `lines` lines of the bench face's letters.
void StartWithInscription(TScriptProject& project, int lines) {
    StartAsTheProgram();
    static TFontFace* face = bench::AddFace(454545, "DejaVu Sans");
    bench::UseFixedMarkupTexts();
    bench::FillInscription(project, face, lines, kLettersPerLine);
}

void BM_Keystroke(benchmark::State& state) {
    TScriptProject project;
    StartWithInscription(project, static_cast<int>(state.range(0)));
    TTextLine* last = project.Lines->ItemT(project.Lines->GetCount() - 1);
    TCharacter* typed = last->Characters->ItemT(last->Characters->GetCount() - 1);
    TDibCanvas canvas;
    canvas.Resize(0, 0);
    TDibCanvas picture(TDibLayout::BottomUp24);
    // The paint box's surface on screen, which the picture is painted to.
    QImage window(PictureSize(project), QImage::Format_RGB32);
    std::uint16_t letter = 'A';
    for (auto _ : state) {
        letter = letter == 'A' ? 'B' : 'A';
        typed->Code.SetValue(letter);
        TQuorinScript script;
        script.Project = &project;
        const QSize size = PictureSize(project);
        DrawScreenPicture(script, 1.0, size, canvas.Handle(), picture);
        QPainter painter(&window);
        PaintScreenPicture(painter, QRect(QPoint(0, 0), size), picture);
    }
}
BENCHMARK(BM_Keystroke)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The last step alone: the view's picture painted to the screen.
void BM_PaintPicture(benchmark::State& state) {
    TScriptProject project;
    StartWithInscription(project, static_cast<int>(state.range(0)));
    TDibCanvas canvas;
    canvas.Resize(0, 0);
    TDibCanvas picture(TDibLayout::BottomUp24);
    TQuorinScript script;
    script.Project = &project;
    const QSize size = PictureSize(project);
    DrawScreenPicture(script, 1.0, size, canvas.Handle(), picture);
    QImage window(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&window);
        PaintScreenPicture(painter, QRect(QPoint(0, 0), size), picture);
    }
}
BENCHMARK(BM_PaintPicture)->Arg(8)->Unit(benchmark::kMillisecond);

std::uint64_t Fnv1a(const QImage& image) {
    return bench::Fnv1a(image.constBits(), static_cast<std::size_t>(image.sizeInBytes()));
}

std::uint64_t Fnv1a(const std::string& text) {
    return bench::Fnv1a(text.data(), text.size());
}

// One keystroke's hashes: the view's picture, the window it is painted into (moved, with a white
// border beyond the picture on a grey window) and the markup.
std::string KeystrokeHashes(TScriptProject& project, double zoom, win::HDC layoutCanvas) {
    const double ppi = ScreenPixelsPerInch();
    const QSize size(static_cast<int>(std::trunc(project.Lines->GetWidthInches() * ppi * zoom)),
                     static_cast<int>(std::trunc(project.Lines->GetHeightInches() * ppi * zoom)));
    TDibCanvas picture(TDibLayout::BottomUp24);
    TQuorinScript script;
    script.Project = &project;
    DrawScreenPicture(script, zoom, size, layoutCanvas, picture);
    const QImage colours = picture.Copy(QRect(0, 0, picture.Width(), picture.Height()));
    const QPoint offset(7, 5);
    const int border = 11;
    QImage window(size + QSize(offset.x() + 2 * border, offset.y() + 2 * border),
                  QImage::Format_RGB32);
    window.fill(QColor(128, 128, 128));
    {
        QPainter painter(&window);
        painter.translate(offset);
        PaintScreenPicture(painter, QRect(QPoint(0, 0), size + QSize(border, border)), picture);
    }
    return std::to_string(Fnv1a(colours)) + " " + std::to_string(Fnv1a(window)) + " " +
           std::to_string(Fnv1a(bench::ScreenMarkup(project)));
}

// A tiled print markup as the print engine makes it.
std::string PrintMarkup(TScriptProject& project, bool characters, bool axis) {
    TQuorinScript script;
    script.Project = &project;
    script.Tile = true;
    script.PrintCharacters = characters;
    script.PrintSymmetryAxis = axis;
    vcl::TStringList markup;
    script.Make(markup);
    return markup.GetText();
}

void BM_Dump(benchmark::State& state) {
    const char* dir = std::getenv("LETTORA_KEYSTROKE_DUMP");
    for (auto _ : state) {
        if (!dir) continue;
        StartAsTheProgram();
        bench::UseFixedMarkupTexts();
        std::ofstream out(std::string(dir) + "/keystroke.txt");
        TDibCanvas layoutCanvas;
        layoutCanvas.Resize(0, 0);
        std::int32_t faceId = 464600;
        for (int letterSize : {12, 30, 72}) {
            TFontFace* face = bench::AddFace(++faceId, "DejaVu Sans", letterSize / 2.0, letterSize);
            for (int lines : {1, 2, 8})
                for (double zoom : {0.5, 1.0, 1.5}) {
                    TScriptProject project;
                    bench::FillInscription(project, face, lines, kLettersPerLine, letterSize);
                    TTextLine* last = project.Lines->ItemT(project.Lines->GetCount() - 1);
                    TCharacter* typed = last->Characters->ItemT(last->Characters->GetCount() - 1);
                    for (char letter : {'B', 'M', 'W'}) {
                        typed->Code.SetValue(static_cast<std::uint16_t>(letter));
                        out << "size " << letterSize << " lines " << lines << " zoom " << zoom
                            << " letter " << letter << ": "
                            << KeystrokeHashes(project, zoom, layoutCanvas.Handle()) << "\n";
                    }
                }
        }
        // A4 at 600 dpi with 5 mm unprintable margins, and a letter-size page at 300 dpi.
        struct PrintCase {
            int letterSize, lines, letters;
            bool characters, axis, a4;
        };
        const PrintCase prints[] = {
            {30, 8, 60, true, true, true},   {72, 2, 40, true, false, true},
            {12, 8, 60, true, true, false},  {72, 8, 30, false, true, true},
            {30, 3, 60, true, false, false}, {72, 4, 24, true, true, false}};
        for (const PrintCase& print : prints) {
            if (print.a4)
                SetPrinterMetricsSource(
                    [] { return TPrinterMetrics{4961, 7016, 4724, 6778, 600, 600}; });
            else
                SetPrinterMetricsSource(
                    [] { return TPrinterMetrics{2550, 3300, 2400, 3150, 300, 300}; });
            TFontFace* face =
                bench::AddFace(++faceId, "Bench Serif", print.letterSize * 0.8, print.letterSize);
            TScriptProject project;
            bench::FillInscription(project, face, print.lines, print.letters, print.letterSize);
            const std::string markup = PrintMarkup(project, print.characters, print.axis);
            out << "print size " << print.letterSize << " lines " << print.lines << " letters "
                << print.letters << " characters " << print.characters << " axis " << print.axis
                << " a4 " << print.a4 << ": " << markup.size() << " bytes, "
                << std::count(markup.begin(), markup.end(), '\n') << " lines, " << Fnv1a(markup)
                << "\n";
        }
    }
    if (!dir) state.SkipWithError("LETTORA_KEYSTROKE_DUMP is not set");
}
BENCHMARK(BM_Dump)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
