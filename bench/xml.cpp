// Speed of the XML library on generated markup of about 10 MB: a renderer-like document (elements
// with attributes and text, line breaks between tags), a flat one (one root, very many children)
// and a deep one (nesting at the depth limit, over and over). Parsing, freeing and writing are
// measured beside pugixml on the same texts in the same run. Time must grow linearly with the
// size whatever the shape.
#include "xml/xml.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <memory>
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

std::string document(bool markup, benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0)) * kMegabyte;
    return markup ? markupDocument(size) : flatDocument(size);
}

// The resident size and its high-water mark in bytes, from /proc/self/status.
std::size_t statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stoul(line.substr(field.size() + 1)) * 1024;
    return 0;
}

// Peak memory of one step: the heap handed back first, the high-water mark reset (writing 5 to
// clear_refs), so that the peak counts only what the step itself takes.
class PeakMemory {
public:
    void start() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        base_ = statusBytes("VmRSS");
    }
    void stop() { peak_ = std::max(peak_, statusBytes("VmHWM") - base_); }
    double perTextByte(std::size_t textSize) const {
        return static_cast<double>(peak_) / static_cast<double>(textSize);
    }

private:
    std::size_t base_ = 0;
    std::size_t peak_ = 0;
};

void countBytes(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void parse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        XML doc(text.c_str(), 1);
        if (doc.ParseStatus() != 0) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.GetRoot());
    }
    countBytes(state, text.size());
}

// Parsing without freeing; the heap the tree holds afterwards, per byte of text, is reported.
void parseOurs(benchmark::State& state, bool markup) {
    const std::string text = document(markup, state);
    std::unique_ptr<XML> doc;
    std::size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.reset();
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        doc = std::make_unique<XML>(text.c_str(), 1);
        state.PauseTiming();
        held = mallinfo2().uordblks - before;
        if (doc->ParseStatus() != 0) state.SkipWithError("parse failed");
        state.ResumeTiming();
    }
    state.counters["heap/text"] = static_cast<double>(held) / static_cast<double>(text.size());
    countBytes(state, text.size());
}

void parsePugi(benchmark::State& state, bool markup) {
    const std::string text = document(markup, state);
    std::unique_ptr<pugi::xml_document> doc;
    for (auto _ : state) {
        state.PauseTiming();
        doc = std::make_unique<pugi::xml_document>();
        state.ResumeTiming();
        if (!doc->load_buffer(text.data(), text.size())) state.SkipWithError("parse failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    countBytes(state, text.size());
}

// The peak resident memory a parse takes, per byte of text (the text itself not counted: it
// exists before). Measured apart from the times, since handing the heap back to the system
// before each parse makes the parse pay for its page faults again.
template <typename Parse> void peakOfParse(benchmark::State& state, bool markup, Parse parse) {
    const std::string text = document(markup, state);
    PeakMemory peak;
    for (auto _ : state) {
        peak.start();
        parse(text);
        peak.stop();
    }
    state.counters["peak/text"] = peak.perTextByte(text.size());
}

void peakOurs(benchmark::State& state, bool markup) {
    peakOfParse(state, markup, [&](const std::string& text) {
        XML doc(text.c_str(), 1);
        if (doc.ParseStatus() != 0) state.SkipWithError("parse failed");
    });
}

void peakPugi(benchmark::State& state, bool markup) {
    peakOfParse(state, markup, [&](const std::string& text) {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size())) state.SkipWithError("parse failed");
    });
}

// A fixed number of rounds: each one parses untimed first, which takes far longer than freeing.
void freeOurs(benchmark::State& state, bool markup) {
    const std::string text = document(markup, state);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<XML>(text.c_str(), 1);
        state.ResumeTiming();
        doc.reset();
    }
}

void freePugi(benchmark::State& state, bool markup) {
    const std::string text = document(markup, state);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_buffer(text.data(), text.size());
        state.ResumeTiming();
        doc.reset();
    }
}

void writeOurs(benchmark::State& state, bool markup) {
    const std::string text = document(markup, state);
    XML doc(text.c_str(), 1);
    std::string written;
    for (auto _ : state)
        doc.Save(&written, true, 1, nullptr, false);
    countBytes(state, written.size());
}

class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
    std::string text;
};

void writePugi(benchmark::State& state, bool markup) {
    const std::string text = document(markup, state);
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    std::size_t size = 0;
    for (auto _ : state) {
        StringWriter writer;
        doc.save(writer);
        size = writer.text.size();
    }
    countBytes(state, size);
}

// The argument is the size in megabytes.
void BM_ParseMarkup(benchmark::State& state) {
    parseOurs(state, true);
}
void BM_ParseMarkupPugi(benchmark::State& state) {
    parsePugi(state, true);
}
void BM_ParseFlat(benchmark::State& state) {
    parseOurs(state, false);
}
void BM_ParseFlatPugi(benchmark::State& state) {
    parsePugi(state, false);
}
void BM_PeakMarkup(benchmark::State& state) {
    peakOurs(state, true);
}
void BM_PeakMarkupPugi(benchmark::State& state) {
    peakPugi(state, true);
}
void BM_PeakFlat(benchmark::State& state) {
    peakOurs(state, false);
}
void BM_PeakFlatPugi(benchmark::State& state) {
    peakPugi(state, false);
}
void BM_ParseDeep(benchmark::State& state) {
    parse(state, deepDocument(static_cast<std::size_t>(state.range(0)) * kMegabyte));
}
void BM_FreeMarkup(benchmark::State& state) {
    freeOurs(state, true);
}
void BM_FreeMarkupPugi(benchmark::State& state) {
    freePugi(state, true);
}
void BM_FreeFlat(benchmark::State& state) {
    freeOurs(state, false);
}
void BM_FreeFlatPugi(benchmark::State& state) {
    freePugi(state, false);
}
void BM_WriteMarkup(benchmark::State& state) {
    writeOurs(state, true);
}
void BM_WriteMarkupPugi(benchmark::State& state) {
    writePugi(state, true);
}
void BM_WriteFlat(benchmark::State& state) {
    writeOurs(state, false);
}
void BM_WriteFlatPugi(benchmark::State& state) {
    writePugi(state, false);
}

} // namespace

BENCHMARK(BM_ParseMarkup)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMarkupPugi)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFlat)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFlatPugi)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMarkup)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMarkupPugi)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakFlat)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakFlatPugi)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDeep)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeMarkup)->Arg(10)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeMarkupPugi)->Arg(10)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeFlat)->Arg(10)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeFlatPugi)->Arg(10)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMarkup)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMarkupPugi)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFlat)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFlatPugi)->Arg(10)->Unit(benchmark::kMillisecond);
