// Parsing speed of the XML library on generated markup of about 10 MB: a renderer-like document,
// a flat one (one root, very many children) and a deep one (nesting at the depth limit, over and
// over). Time must grow linearly with the size whatever the shape.
#include "xml/xml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

std::string markupDocument(std::size_t size) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<document><head><title>"
                       "Bench</title></head><body>\r\n";
    for (int i = 0; text.size() < size; ++i) {
        text += "\t<p fontsize=\"12pt\" textalign=\"center\" class=\"c" + std::to_string(i % 7) +
                "\">Line " + std::to_string(i) +
                " &amp; more &#x105;<span fontbold=\"on\">x</span>"
                "<!-- note --><line x1=\"1mm\" y1=\"2mm\"/></p>\r\n";
    }
    return text + "</body></document>\r\n";
}

std::string flatDocument(std::size_t size) {
    std::string text = "<?xml version=\"1.0\"?><r>";
    while (text.size() < size)
        text += "<i a=\"1\">t</i>";
    return text + "</r>";
}

std::string deepDocument(std::size_t size) {
    std::string text = "<?xml version=\"1.0\"?><r>";
    const int depth = XML::kMaxDepth - 1;
    while (text.size() < size) {
        for (int i = 0; i < depth; ++i)
            text += "<e>";
        for (int i = 0; i < depth; ++i)
            text += "</e>";
    }
    return text + "</r>";
}

void parse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        XML doc(text.c_str(), 1);
        if (doc.ParseStatus() != 0) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.GetRoot());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The argument is the size in megabytes.
void BM_ParseMarkup(benchmark::State& state) {
    parse(state, markupDocument(static_cast<std::size_t>(state.range(0)) * kMegabyte));
}
void BM_ParseFlat(benchmark::State& state) {
    parse(state, flatDocument(static_cast<std::size_t>(state.range(0)) * kMegabyte));
}
void BM_ParseDeep(benchmark::State& state) {
    parse(state, deepDocument(static_cast<std::size_t>(state.range(0)) * kMegabyte));
}

} // namespace

BENCHMARK(BM_ParseMarkup)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFlat)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDeep)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
