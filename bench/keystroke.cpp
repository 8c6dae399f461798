// What one keystroke costs the editor's view: the letter typed into the project, then the view's
// whole picture made again through the editor's own road (markup from the project, loaded, built,
// paginated and drawn into the view's bitmap) and painted to the screen, for one to eight lines
// of 60 letters at size 30.
#include "appcommons/folvaneer.h"
#include "bench/inscription.h"
#include "editor/dib_canvas.h"
#include "editor/layout_view.h"
#include "editor/screen_picture.h"
#include "model/markup/quorin_script.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSize>

#include <cmath>
#include <cstdint>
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

} // namespace
