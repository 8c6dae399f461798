// Building the renderer's document tree from the markup of a tiled print: eight lines of 60
// letters, each letter a glyph with two red cross-circles (an ellipse and two lines each), on 18
// sheets. Parsing alone is measured beside it, so the share of reading the properties shows.
#include "renderer/exports.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLetters = 8 * 60;
constexpr int kSheets = 18;

std::string Mark(double left, double top) {
    const std::string l = std::to_string(left), t = std::to_string(top);
    return "<ellipse negativecoordinatesmode=\"crossing\" position=\"absolute\" left=\"" + l +
           "mm\" top=\"" + t +
           "mm\" width=\"5mm\" height=\"5mm\" pensize=\"0.1mm\" pencolor=\"red\" filled=\"on\" "
           "fillcolor=\"white\" x1=\"0mm\" x2=\"4.5mm\" y1=\"0mm\" y2=\"4.5mm\" />\n"
           "<line negativecoordinatesmode=\"crossing\" position=\"absolute\" left=\"" +
           l + "mm\" top=\"" + t +
           "mm\" width=\"5mm\" height=\"1mm\" pensize=\"0.1mm\" pencolor=\"red\" x1=\"0mm\" "
           "x2=\"4.5mm\" y1=\"0mm\" y2=\"0mm\" />\n"
           "<line negativecoordinatesmode=\"crossing\" position=\"absolute\" left=\"" +
           l + "mm\" top=\"" + t +
           "mm\" width=\"1mm\" height=\"5mm\" pensize=\"0.1mm\" pencolor=\"red\" x1=\"0mm\" "
           "x2=\"0mm\" y1=\"0mm\" y2=\"4.5mm\" />\n";
}

std::string TiledPrintMarkup() {
    std::string markup =
        "<document><head><title></title></head><page autodimensions=\"off\" "
        "adjustpadding=\"off\" width=\"210mm\" height=\"297mm\" padding=\"0mm\" interln=\"100%\" "
        "fontface=\"DejaVu Sans\" fontsize=\"8\" fontcolor=\"#000000\"/><body>\n";
    const int perSheet = (kLetters + kSheets - 1) / kSheets;
    for (int sheet = 0, letter = 0; sheet < kSheets; ++sheet) {
        markup += "<div width=\"190mm\" height=\"100%\" breakable=\"off\">\n";
        for (int i = 0; i < perSheet && letter < kLetters; ++i, ++letter) {
            const double left = (i % 9) * 20.0, top = 25.0 + (i / 9) * 40.0;
            markup += "<glyph negativecoordinatesmode=\"crossing\" char=\"" +
                      std::string(1, char('A' + letter % 26)) +
                      "\" outline=\"on\" pensize=\"0.1mm\" position=\"absolute\" width=\"20mm\" "
                      "height=\"30mm\" left=\"" +
                      std::to_string(left) + "mm\" top=\"" + std::to_string(top) + "mm\" />\n";
            markup += Mark(left + 5, top + 20) + Mark(left + 12, top + 20);
        }
        markup += "</div>\n<pagebreak/>\n";
    }
    return markup + "</body></document>";
}

// A renderer with the markup loaded; the caller frees it.
uint32_t LoadMarkup(std::string& markup, FOLVANE& params) {
    uint32_t handle = Folvane_CreateObject();
    params.lpXMLBuffer = markup.data();
    params.nXMLBufferSize = static_cast<uint32_t>(markup.size());
    benchmark::DoNotOptimize(Folvane_LoadXML(handle, &params));
    return handle;
}

void BM_ParseTiledPrint(benchmark::State& state) {
    std::string markup = TiledPrintMarkup();
    for (auto _ : state) {
        FOLVANE params{};
        Folvane_FreeObject(LoadMarkup(markup, params));
    }
    state.counters["bytes"] = static_cast<double>(markup.size());
}
BENCHMARK(BM_ParseTiledPrint)->Unit(benchmark::kMillisecond);

void BM_BuildTiledPrintTree(benchmark::State& state) {
    std::string markup = TiledPrintMarkup();
    for (auto _ : state) {
        FOLVANE params{};
        uint32_t handle = LoadMarkup(markup, params);
        benchmark::DoNotOptimize(Folvane_BuildTree(handle, &params));
        Folvane_FreeObject(handle);
    }
}
BENCHMARK(BM_BuildTiledPrintTree)->Unit(benchmark::kMillisecond);

} // namespace
