// Layout and drawing through the renderer's exports, markup in and pixels of a memory DC out:
// N sibling divs and N page breaks over A4 pages at 96 dpi, and what a keystroke costs the
// editor's view, whose markup the model's generator writes for an inscription of one or eight
// lines of 60 letters at size 30.
#include "bench/inscription.h"
#include "model/markup/quorin_script.h"
#include "renderer/tests/render_fixture.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kDpi = 96;
const int kA4Width = MmToPx(210, kDpi);
const int kA4Height = MmToPx(297, kDpi);

uint8_t STDCALL SameCanvas(PAGEBREAKPARAMS*) {
    return 1;
}

std::string A4Document(const std::string& body) {
    return "<document><page width=\"210mm\" height=\"297mm\"/><body>" + body + "</body></document>";
}

// Loads and builds the markup, counts its pages and, when asked, draws every one of them on the
// canvas.
uint32_t LayOut(const std::string& markup, DibCanvas& canvas, bool draw) {
    Job job(markup);
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = kDpi;
    job.params.bCountPages = 1;
    job.params.lpPageBreakProc = &SameCanvas;
    Folvane_Paginate(job.handle(), &job.params);
    if (draw) Folvane_Render(job.handle(), &job.params);
    return Folvane_GetPageCount(job.handle());
}

void RunDocument(benchmark::State& state, const std::string& markup, bool draw = true) {
    DibCanvas canvas(kA4Width, kA4Height);
    uint32_t pages = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pages = LayOut(markup, canvas, draw));
    state.counters["pages"] = pages;
}

void BM_SiblingDivs(benchmark::State& state) {
    std::string body;
    for (int64_t i = 0; i < state.range(0); ++i)
        body += "<div height=\"1px\"/>";
    RunDocument(state, A4Document(body));
}
BENCHMARK(BM_SiblingDivs)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

std::string PageBreaks(int64_t count) {
    std::string body;
    for (int64_t i = 0; i < count; ++i)
        body += "<pagebreak/>";
    return A4Document(body);
}

void BM_PageBreaks(benchmark::State& state) {
    RunDocument(state, PageBreaks(state.range(0)));
}
BENCHMARK(BM_PageBreaks)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The page breaks counted only: what the layout costs without drawing the pages.
void BM_PageBreaksCounted(benchmark::State& state) {
    RunDocument(state, PageBreaks(state.range(0)), false);
}
BENCHMARK(BM_PageBreaksCounted)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A table of range(0) rows, each starting range(1) cells two rows high beside a plain one.
void BM_SpanningTable(benchmark::State& state) {
    const int64_t spanning = state.range(1);
    std::string body = "<table><columns>";
    for (int64_t c = 0; c < 2 * spanning + 1; ++c)
        body += "<col width=\"1\"/>";
    body += "</columns>";
    for (int64_t r = 0; r < state.range(0); ++r) {
        body += "<trow>";
        for (int64_t c = 0; c < spanning; ++c)
            body += "<tcell rowspan=\"2\"/>";
        body += "<tcell height=\"1px\"/></trow>";
    }
    RunDocument(state, A4Document(body + "</table>"));
}
BENCHMARK(BM_SpanningTable)
    ->ArgsProduct({{4096, 8192, 16384}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

// A table of range(0) rows of three columns, each row starting two cells that span far below
// the last row beside a plain one: every row lies under the spanning cells of all rows above.
void BM_FarSpanningTable(benchmark::State& state) {
    std::string body = "<table><columns><col/><col/><col/></columns>";
    for (int64_t r = 0; r < state.range(0); ++r)
        body += "<trow><tcell rowspan=\"99999\"/><tcell rowspan=\"99999\"/><tcell/></trow>";
    RunDocument(state, A4Document(body + "</table>"));
}
BENCHMARK(BM_FarSpanningTable)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond);

constexpr int kLettersPerLine = 60;

// The view's markup for the inscription, as the editor makes it: one sheet of the
// inscription's size, glyphs and marks only.
std::string ScreenMarkup(TScriptProject& project, int lines) {
    static TFontFace* face = bench::AddFace(434343, "DejaVu Sans");
    bench::UseFixedMarkupTexts();
    bench::FillInscription(project, face, lines, kLettersPerLine);
    return bench::ScreenMarkup(project);
}

// Load, build, paginate and draw the view's one page, as the view does after every keystroke.
void BM_KeystrokeLayout(benchmark::State& state) {
    TScriptProject project;
    const std::string markup = ScreenMarkup(project, static_cast<int>(state.range(0)));
    DibCanvas canvas(MmToPx(project.Lines->GetWidth(), kDpi) + 1,
                     MmToPx(project.Lines->GetHeight(), kDpi) + 1);
    uint32_t pages = 0;
    for (auto _ : state) {
        Job job(markup);
        job.params.hCanvas = canvas.dc();
        job.params.uResolution = kDpi;
        Folvane_Paginate(job.handle(), &job.params);
        Folvane_Render(job.handle(), &job.params);
        benchmark::DoNotOptimize(pages = job.built ? 1 : 0);
    }
    state.counters["built"] = pages;
    state.counters["bytes"] = static_cast<double>(markup.size());
}
BENCHMARK(BM_KeystrokeLayout)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace
