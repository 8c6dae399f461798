// UTF-8 <-> UTF-16 throughput on 64 MB of mixed text: mostly ASCII with Latin, Greek, Cyrillic,
// CJK and supplementary characters, the mix an inscription or a markup page carries.
#include "textconv/utf8.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kTextBytes = 64u << 20;

const std::string& mixedUtf8() {
    static const std::string text = [] {
        const char* const pieces[] = {
            "The quick brown fox jumps over the lazy dog. ",
            "<p style=\"font-size:12pt\">",
            "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84 ",
            "\xCE\xB1\xCE\xB2\xCE\xB3 ",
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ",
            "\xE2\x82\xAC\xE2\x80\x94\xE6\x96\x87\xE5\xAD\x97 ",
            "\xF0\x9F\x98\x80 ",
            "1984 \xE2\x80\x93 2024\r\n"};
        std::mt19937 random(1);
        std::string built;
        built.reserve(kTextBytes + 64);
        while (built.size() < kTextBytes) {
            // Plain text five times as often as any other piece.
            const size_t pick = random() % 12;
            built += pieces[pick < 5 ? 0 : pick - 4];
        }
        built.resize(kTextBytes);
        // Cut back to a whole character so that both directions see the same text.
        return textconv::utf16ToUtf8(textconv::utf8ToUtf16(built));
    }();
    return text;
}

void Utf8ToUtf16(benchmark::State& state) {
    const std::string& text = mixedUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(textconv::utf8ToUtf16(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Utf8ToUtf16)->Unit(benchmark::kMillisecond);

void Utf16ToUtf8(benchmark::State& state) {
    const std::u16string units = textconv::utf8ToUtf16(mixedUtf8());
    for (auto _ : state)
        benchmark::DoNotOptimize(textconv::utf16ToUtf8(units));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixedUtf8().size()));
}
BENCHMARK(Utf16ToUtf8)->Unit(benchmark::kMillisecond);

void RoundTrip(benchmark::State& state) {
    const std::string& text = mixedUtf8();
    for (auto _ : state) {
        benchmark::DoNotOptimize(textconv::utf16ToUtf8(textconv::utf8ToUtf16(text)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(RoundTrip)->Unit(benchmark::kMillisecond);

// The same text line by line, as the system meets it: markup lines and text nodes of a few
// hundred bytes, whose buffers the allocator reuses.
const std::vector<std::string_view>& lines() {
    static const std::vector<std::string_view> split = [] {
        std::vector<std::string_view> found;
        std::string_view rest = mixedUtf8();
        while (!rest.empty()) {
            const size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
            found.push_back(rest.substr(0, end));
            rest.remove_prefix(end);
        }
        return found;
    }();
    return split;
}

void RoundTripByLines(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string_view line : lines()) {
            benchmark::DoNotOptimize(textconv::utf16ToUtf8(textconv::utf8ToUtf16(line)));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixedUtf8().size()));
}
BENCHMARK(RoundTripByLines)->Unit(benchmark::kMillisecond);

} // namespace
