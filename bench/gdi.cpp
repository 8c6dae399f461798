// Filling glyph outlines on a raster page: 1000 glyphs 30 mm high on an A4 page at 600 dpi.
#include "platform/gdi.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int dpi = 600;
constexpr int pageWidth = 4961;  // 210 mm
constexpr int pageHeight = 7016; // 297 mm

void GlyphFillsOnA4At600Dpi(benchmark::State& state) {
    win::BITMAPINFO info{};
    info.bmiHeader = {
        sizeof(win::BITMAPINFOHEADER), pageWidth, pageHeight, 1, 24, win::BI_RGB, 0, 0, 0, 0, 0};
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    win::HBITMAP page = win::CreateDIBSection(dc, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    win::HGDIOBJ oldBitmap = win::SelectObject(dc, page);
    // Letters 30 mm high: the cap height of the face is about 0.73 of its em.
    const int em = static_cast<int>(std::lround(30 / 25.4 * dpi / 0.73));
    win::HFONT font =
        win::CreateFontW(-em, 0, 0, 0, win::FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    win::HGDIOBJ oldFont = win::SelectObject(dc, font);
    win::SetBkMode(dc, win::TRANSPARENT);
    const char16_t line[] = u"ABCDEFGHIJ";
    const int lineHeight = static_cast<int>(std::lround(35 / 25.4 * dpi));
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const int y = (i % 8) * lineHeight;
            win::TextOutW(dc, 100, y, line, 10);
        }
        benchmark::DoNotOptimize(bits);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    win::SelectObject(dc, oldFont);
    win::DeleteObject(font);
    win::SelectObject(dc, oldBitmap);
    win::DeleteObject(page);
    win::DeleteDC(dc);
}

} // namespace

BENCHMARK(GlyphFillsOnA4At600Dpi)->Unit(benchmark::kMillisecond)->Iterations(3);
