// Print markup of a full inscription: eight lines of 60 letters at size 30, each letter with two
// drilling marks, tiled over the printable area of A4 at 600 dpi. The printer and the texts are
// fixed, so the figure does not depend on the machine's printer or language library.
#include "bench/inscription.h"
#include "model/markup/printer_metrics.h"
#include "model/markup/quorin_script.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLines = 8;
constexpr int kLettersPerLine = 60;

void BM_TiledPrintMarkup(benchmark::State& state) {
    SetPrinterMetricsSource([] { return TPrinterMetrics{4961, 7016, 4724, 6778, 600, 600}; });
    bench::UseFixedMarkupTexts();
    TScriptProject project;
    bench::FillInscription(project, bench::AddFace(424242, "Bench Serif"), kLines, kLettersPerLine);
    TQuorinScript script;
    script.Project = &project;
    script.Tile = true;
    script.PrintSymmetryAxis = true;
    vcl::TStringList output;
    std::size_t bytes = 0;
    for (auto _ : state) {
        script.Make(output);
        bytes = output.GetText().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["lines"] = output.Count();
    state.counters["bytes"] = static_cast<double>(bytes);
    int sheets = 0;
    for (int i = 0; i < output.Count(); ++i)
        sheets += output.Get(i).starts_with("<div ") ? 1 : 0;
    state.counters["sheets"] = sheets;
}
BENCHMARK(BM_TiledPrintMarkup)->Unit(benchmark::kMillisecond);

} // namespace
