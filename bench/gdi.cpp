// Filling glyph outlines on a raster page: 1000 glyphs 30 mm high on an A4 page at 600 dpi; and
// the editor view's picture: eight lines of sixty outlined letters with their marks.
#include "platform/gdi.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

namespace {

constexpr int dpi = 600;
constexpr int pageWidth = 4961;  // 210 mm
constexpr int pageHeight = 7016; // 297 mm

// A 24-bit bottom-up DIB section selected into a memory DC.
struct Picture {
    Picture(int width, int height) {
        win::BITMAPINFO info{};
        info.bmiHeader = {
            sizeof(win::BITMAPINFOHEADER), width, height, 1, 24, win::BI_RGB, 0, 0, 0, 0, 0};
        dc = win::CreateCompatibleDC(nullptr);
        bitmap = win::CreateDIBSection(dc, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
        oldBitmap = win::SelectObject(dc, bitmap);
    }
    ~Picture() {
        win::SelectObject(dc, oldBitmap);
        win::DeleteObject(bitmap);
        win::DeleteDC(dc);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    win::HDC dc = nullptr;
    win::HBITMAP bitmap = nullptr;
    win::HGDIOBJ oldBitmap = nullptr;
    void* bits = nullptr;
};

void GlyphFillsOnA4At600Dpi(benchmark::State& state) {
    Picture page(pageWidth, pageHeight);
    const win::HDC dc = page.dc;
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
        benchmark::DoNotOptimize(page.bits);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    win::SelectObject(dc, oldFont);
    win::DeleteObject(font);
}

// A letter-like figure of two rings (an outer one and its counter), about 60 x 115 pixels.
std::vector<win::POINT> ringLetter(std::vector<win::INT>& counts) {
    std::vector<win::POINT> points;
    for (const auto& [a, b, n] : {std::tuple{30.0, 57.0, 96}, std::tuple{18.0, 44.0, 72}}) {
        for (int i = 0; i < n; ++i) {
            const double t = 2 * std::numbers::pi * (a < 20 ? n - i : i) / n;
            points.push_back({static_cast<int>(std::lround(31 + a * std::cos(t))),
                              static_cast<int>(std::lround(58 + b * std::sin(t)))});
        }
        counts.push_back(n);
    }
    return points;
}

// The drawing of one keystroke on the view's 24-bit bottom-up picture: the background, 480
// letters filled and outlined in one colour, two marks (ellipses of their own pen and fill)
// and a line under each.
void ViewPictureOfEightLines(benchmark::State& state) {
    constexpr int width = 4536, height = 1040;
    Picture picture(width, height);
    const win::HDC dc = picture.dc;
    std::vector<win::INT> counts;
    const std::vector<win::POINT> letter = ringLetter(counts);
    win::HBRUSH white = win::CreateSolidBrush(win::RGB(255, 255, 255));
    win::HPEN letterPen = win::CreatePen(win::PS_SOLID, 0, win::RGB(0, 0, 0));
    win::HBRUSH letterBrush = win::CreateSolidBrush(win::RGB(0, 0, 0));
    win::HPEN markPen = win::CreatePen(win::PS_SOLID, 1, win::RGB(200, 0, 0));
    win::HBRUSH markBrush = win::CreateSolidBrush(win::RGB(255, 220, 0));
    win::SetPolyFillMode(dc, win::WINDING);
    std::vector<win::POINT> placed(letter.size());
    for (auto _ : state) {
        const win::RECT all = {0, 0, width, height};
        win::FillRect(dc, &all, white);
        for (int line = 0; line < 8; ++line)
            for (int column = 0; column < 60; ++column) {
                const int x = 10 + column * 75, y = 5 + line * 130;
                for (size_t i = 0; i < letter.size(); ++i)
                    placed[i] = {letter[i].x + x, letter[i].y + y};
                win::SelectObject(dc, letterPen);
                win::SelectObject(dc, letterBrush);
                win::PolyPolygon(dc, placed.data(), counts.data(), static_cast<int>(counts.size()));
                win::SelectObject(dc, markPen);
                win::SelectObject(dc, markBrush);
                win::Ellipse(dc, x + 5, y + 100, x + 21, y + 119);
                win::Ellipse(dc, x + 40, y + 100, x + 56, y + 119);
                const win::POINT under[2] = {{x, y + 124}, {x + 62, y + 124}};
                win::Polyline(dc, under, 2);
            }
        benchmark::DoNotOptimize(picture.bits);
    }
    win::SelectObject(dc, win::GetStockObject(win::BLACK_PEN));
    win::SelectObject(dc, win::GetStockObject(win::WHITE_BRUSH));
    for (win::HGDIOBJ object :
         {win::HGDIOBJ(white), win::HGDIOBJ(letterPen), win::HGDIOBJ(letterBrush),
          win::HGDIOBJ(markPen), win::HGDIOBJ(markBrush)})
        win::DeleteObject(object);
}

} // namespace

BENCHMARK(GlyphFillsOnA4At600Dpi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ViewPictureOfEightLines)->Unit(benchmark::kMillisecond);
