// The printed template is only useful at 1:1: the generator's tiled markup is drawn at printer
// resolution and every mounting mark must land where its millimetre numbers put it.
#include "renderer/tests/render_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int kDpi = 600;
constexpr double kToleranceMm = 0.2;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kRed = 0xFF0000;
// 0.1 mm at 600 dpi is 2.36 pixels, resolved to 2.
constexpr int kPenPixels = 2;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A number of millimetres written as "12.5mm".
double MmAttribute(const std::string& element, const std::string& name) {
    std::smatch match;
    std::regex pattern(" " + name + "=\"(-?[0-9.]+)mm\"");
    if (!std::regex_search(element, match, pattern)) ADD_FAILURE() << name << " in " << element;
    return match.empty() ? 0 : std::stod(match[1]);
}

struct Mark {
    int page;
    double centreXMm, centreYMm, radiusMm;
};

// The circles of the mounting marks with their centres worked out from the markup alone: the
// page has no padding and the sheet's column starts at its top left corner, so an absolute
// ellipse's box starts at (left, top) and its circle fills x1..x2, y1..y2 inside it.
std::vector<Mark> MarksOf(const std::string& markup) {
    std::vector<Mark> marks;
    int page = 0;
    std::regex element("<(ellipse|pagebreak)[^>]*>");
    for (auto it = std::sregex_iterator(markup.begin(), markup.end(), element);
         it != std::sregex_iterator(); ++it) {
        std::string text = it->str();
        if ((*it)[1] == "pagebreak") {
            ++page;
            continue;
        }
        double x1 = MmAttribute(text, "x1"), x2 = MmAttribute(text, "x2");
        double y1 = MmAttribute(text, "y1"), y2 = MmAttribute(text, "y2");
        marks.push_back({page, MmAttribute(text, "left") + (x1 + x2) / 2,
                         MmAttribute(text, "top") + (y1 + y2) / 2, (x2 - x1) / 2});
    }
    return marks;
}

double PxToMm(double px) {
    return px * 25.4 / kDpi;
}
double MmToExactPx(double mm) {
    return mm * kDpi / 25.4;
}

struct Circle {
    double x, y, r; // pixels, continuous coordinates (pixel i covers [i, i + 1))
    int points;
};

// Finds the red rim around a guessed centre along rays between the arms of the cross, so that
// the cross lines never count as rim, and fits a circle to the rim points by least squares. A
// rim cut off by the paper's edge still gives its centre from the part that is on the paper.
Circle FitRim(const DibCanvas& page, int width, int height, double guessX, double guessY,
              double radius) {
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, n = 0, sxz = 0, syz = 0, sz = 0;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        for (int degrees = 15; degrees <= 75; degrees += 3) {
            double angle = (quadrant * 90 + degrees) * kPi / 180;
            double dx = std::cos(angle), dy = std::sin(angle);
            double first = -1, last = -1;
            bool offPaper = false;
            for (double r = radius * 0.5; r <= radius * 1.5; r += 0.25) {
                double x = guessX + dx * r, y = guessY + dy * r;
                int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
                if (px < 0 || py < 0 || px >= width || py >= height) {
                    offPaper = true;
                    break;
                }
                if (page.Pixel(px, py) == kRed) {
                    if (first < 0) first = r;
                    last = r;
                }
            }
            if (offPaper || first < 0) continue;
            double r = (first + last) / 2;
            double x = guessX + dx * r, y = guessY + dy * r, z = x * x + y * y;
            sxx += x * x, sxy += x * y, syy += y * y, sx += x, sy += y, n += 1;
            sxz += x * z, syz += y * z, sz += z;
        }
    }
    // x^2 + y^2 + D x + E y + F = 0, solved by Cramer's rule.
    std::array<std::array<double, 3>, 3> a{{{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, n}}};
    std::array<double, 3> b{-sxz, -syz, -sz};
    auto det = [](const std::array<std::array<double, 3>, 3>& m) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    double d = det(a);
    if (n < 10 || std::fabs(d) < 1e-9) return {0, 0, 0, static_cast<int>(n)};
    std::array<double, 3> solution{};
    for (int column = 0; column < 3; ++column) {
        auto m = a;
        for (int row = 0; row < 3; ++row)
            m[row][column] = b[row];
        solution[column] = det(m) / d;
    }
    double cx = -solution[0] / 2, cy = -solution[1] / 2;
    return {cx, cy, std::sqrt(cx * cx + cy * cy - solution[2]), static_cast<int>(n)};
}

std::vector<DibCanvas*>* sheets = nullptr;
std::size_t nextSheet = 1;

uint8_t STDCALL NextSheet(PAGEBREAKPARAMS* params) {
    if (nextSheet >= sheets->size()) return 0;
    params->hCanvas = (*sheets)[nextSheet++]->dc();
    return 1;
}

const int kSheetWidth = MmToPx(210, kDpi), kSheetHeight = MmToPx(297, kDpi);

std::string TiledMarkup() {
    return ReadFile(std::string(LETTORA_TEST_DATA) + "../../model/markup/tests/golden/tiled.txt");
}

// The tiled markup counted and drawn once, a sheet per canvas, for every test of this file.
struct Sheets {
    Sheets() : first(kSheetWidth, kSheetHeight), second(kSheetWidth, kSheetHeight) {
        std::vector<DibCanvas*> pages{&first, &second};
        sheets = &pages;
        Job job(TiledMarkup());
        built = job.built;
        job.params.hCanvas = first.dc();
        job.params.uResolution = kDpi;
        job.params.bCountPages = 1;
        job.params.lpPageBreakProc = &NextSheet;
        nextSheet = 1;
        bool counted = Folvane_Paginate(job.handle(), &job.params) != 0;
        pageCount = Folvane_GetPageCount(job.handle());
        nextSheet = 1;
        drawn = counted && Folvane_Render(job.handle(), &job.params) != 0;
        sheets = nullptr;
    }
    const DibCanvas& operator[](int page) const { return page == 0 ? first : second; }

    DibCanvas first, second;
    bool built = false, drawn = false;
    uint32_t pageCount = 0;
};

const Sheets& TiledSheets() {
    static const Sheets drawn;
    return drawn;
}

TEST(TemplateAccuracy, TiledSheetsPutEveryMarkWithinAFifthOfAMillimetre) {
    std::string markup = TiledMarkup();
    ASSERT_FALSE(markup.empty());
    std::vector<Mark> marks = MarksOf(markup);
    // Each sheet carries only the marks that show on it.
    ASSERT_EQ(marks.size(), 5u);
    const Sheets& pages = TiledSheets();
    ASSERT_TRUE(pages.built && pages.drawn);
    ASSERT_EQ(pages.pageCount, 2u);
    const int width = kSheetWidth, height = kSheetHeight;
    // The sheet's frame is its printable area, and the renderer clips to it.
    const double frameRight =
        MmToExactPx(MmAttribute(markup.substr(markup.find("<div ")), "width"));

    int checked = 0;
    for (const Mark& mark : marks) {
        SCOPED_TRACE("sheet " + std::to_string(mark.page + 1) + " mark at " +
                     std::to_string(mark.centreXMm) + " mm, " + std::to_string(mark.centreYMm) +
                     " mm");
        double x = MmToExactPx(mark.centreXMm), y = MmToExactPx(mark.centreYMm);
        double r = MmToExactPx(mark.radiusMm);
        const DibCanvas& page = pages[mark.page];
        // Marks of letters on the neighbouring sheet lie wholly beyond the paper's left edge.
        if (x + r < 0) {
            EXPECT_EQ(page.InkIn(0, static_cast<int>(y - r), 2, static_cast<int>(y + r)), 0);
            continue;
        }
        // A mark wholly right of the frame is drawn by the next sheet alone.
        if (x - r > frameRight) {
            EXPECT_EQ(page.InkIn(static_cast<int>(frameRight), static_cast<int>(y - r),
                                 static_cast<int>(x + r) + 2, static_cast<int>(y + r)),
                      0);
            continue;
        }
        Circle rim = FitRim(page, width, height, x, y, r);
        ASSERT_GE(rim.points, 10);
        EXPECT_NEAR(PxToMm(rim.x), mark.centreXMm, kToleranceMm);
        EXPECT_NEAR(PxToMm(rim.y), mark.centreYMm, kToleranceMm);
        EXPECT_NEAR(PxToMm(rim.r), mark.radiusMm, kToleranceMm);
        // The cross lines are drawn with the pen's millimetres at the printer's resolution.
        int crossX = static_cast<int>(x + r / 2), lineRows = 0;
        for (int row = static_cast<int>(y - r / 2); row <= static_cast<int>(y + r / 2); ++row)
            if (page.Pixel(crossX, row) == kRed) ++lineRows;
        EXPECT_EQ(lineRows, kPenPixels);
        // The cross meets at the centre, and the disc inside the rim is white.
        if (x >= 0) {
            EXPECT_EQ(page.Pixel(static_cast<int>(x), static_cast<int>(y)), kRed);
        }
        EXPECT_EQ(page.Pixel(static_cast<int>(x + r / 2), static_cast<int>(y + r / 2)), 0xFFFFFFu);
        ++checked;
    }
    // Three marks on the first sheet, one of them cut by the paper's edge, and the one carried
    // over to the second.
    EXPECT_EQ(checked, 4);
}

} // namespace

namespace {

// The extent of black ink in a rectangle of the sheet, in pixels.
struct Extent {
    int left = -1, top = -1, right = -1, bottom = -1;
};
Extent BlackIn(const DibCanvas& page, int left, int top, int right, int bottom) {
    Extent e;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (page.Pixel(x, y) == 0x000000) {
                if (e.left < 0 || x < e.left) e.left = x;
                if (e.right < 0 || x > e.right) e.right = x;
                if (e.top < 0) e.top = y;
                e.bottom = y;
            }
    return e;
}

// The first letter's outline fills its box: 20 mm wide, 30 mm high, at (0 mm, 25 mm). Nothing else
// is black around it; the mark inside it is red.
TEST(TemplateAccuracy, LetterOutlineFillsItsBoxToAFifthOfAMillimetre) {
    const Sheets& pages = TiledSheets();
    ASSERT_TRUE(pages.built && pages.drawn);
    Extent ink = BlackIn(pages[0], 0, MmToPx(22, kDpi), MmToPx(21, kDpi), MmToPx(58, kDpi));
    ASSERT_GE(ink.left, 0);
    EXPECT_NEAR(PxToMm(ink.left), 0, kToleranceMm);
    EXPECT_NEAR(PxToMm(ink.right + 1), 20, kToleranceMm);
    EXPECT_NEAR(PxToMm(ink.top), 25, kToleranceMm);
    EXPECT_NEAR(PxToMm(ink.bottom + 1), 55, kToleranceMm);
}

} // namespace

namespace {

// The header line starts at (25 mm, 8 mm) and the scale's labels at 16 mm; nothing of them above
// their top or left of their left edge.
TEST(TemplateAccuracy, HeaderTextsStartAtTheirMillimetres) {
    const Sheets& pages = TiledSheets();
    ASSERT_TRUE(pages.built && pages.drawn);
    Extent header =
        BlackIn(pages[0], MmToPx(20, kDpi), MmToPx(5, kDpi), MmToPx(59, kDpi), MmToPx(13, kDpi));
    ASSERT_GE(header.left, 0);
    EXPECT_GE(PxToMm(header.left), 25);
    EXPECT_NEAR(PxToMm(header.left), 25, 0.5);
    EXPECT_GE(PxToMm(header.top), 8);
    EXPECT_NEAR(PxToMm(header.top), 8, 1.0);
    // The label "10" of the scale, below its long tick.
    Extent label = BlackIn(pages[0], MmToPx(10.5, kDpi), MmToPx(15.5, kDpi), MmToPx(15, kDpi),
                           MmToPx(21, kDpi));
    ASSERT_GE(label.left, 0);
    EXPECT_NEAR(PxToMm(label.left), 11, 0.5);
    EXPECT_GE(PxToMm(label.top), 16);
}

// A page left at its defaults is A4 with 2.5 cm of padding: an item in the flow starts at the
// padding's corner, at printer resolution.
TEST(TemplateAccuracy, DefaultPaperAndPaddingAtPrinterResolution) {
    Job job("<document><page/><body><rect width=\"10mm\" height=\"10mm\" x2=\"10mm\" y2=\"10mm\" "
            "filled=\"on\"/></body></document>");
    ASSERT_TRUE(job.built);
    DibCanvas corner(900, 900);
    job.params.hCanvas = corner.dc();
    job.params.uResolution = kDpi;
    ASSERT_TRUE(Folvane_Paginate(job.handle(), &job.params));
    ASSERT_TRUE(Folvane_Render(job.handle(), &job.params));
    Extent ink = BlackIn(corner, 0, 0, 899, 899);
    const int padding = 591; // 2.5 cm at 600 dpi, rounded
    EXPECT_EQ(ink.left, padding);
    EXPECT_EQ(ink.top, padding);
    EXPECT_NEAR(PxToMm(ink.right + 1 - ink.left), 10, kToleranceMm);
    EXPECT_NEAR(PxToMm(ink.bottom + 1 - ink.top), 10, kToleranceMm);
}

} // namespace
