// Rectangle and point exports, called through libvavazedada.so.
#include "geometry/tests/test_records.h"
#include "geometry/vavazedada.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace geometry {
namespace {

TEST(Rectangles, SizesCountBothEdges) {
    struct Case {
        TRect rect;
        int32_t width, height, diffWidth, diffHeight;
        uint32_t area;
    };
    const Case cases[] = {
        {{5, 0, 2, 0}, 4, 1, 3, 0, 4},
        {{0, 0, 9, 19}, 10, 20, 9, 19, 200},
        {{-3, 7, -3, -2}, 1, 10, 0, 9, 10},
        // The area is a 32-bit product: 65536 x 65537 wraps to 65536.
        {{0, 0, 65535, 65536}, 65536, 65537, 65535, 65536, 65536u},
    };
    for (const Case& c : cases) {
        TRect r = c.rect;
        EXPECT_EQ(Geom_RectWidth(&r), c.width) << c.rect;
        EXPECT_EQ(Geom_RectHeight(&r), c.height) << c.rect;
        EXPECT_EQ(Geom_DiffRectWidth(&r), c.diffWidth) << c.rect;
        EXPECT_EQ(Geom_DiffRectHeight(&r), c.diffHeight) << c.rect;
        EXPECT_EQ(Geom_RectArea(&r), c.area) << c.rect;
        EXPECT_EQ(r, c.rect) << "sizes must not change the rectangle";
    }
}

TEST(Rectangles, NormalizeAndMidPoint) {
    TRect r{5, 6, 1, 2};
    Geom_NormalizeRect(&r);
    EXPECT_EQ(r, (TRect{1, 2, 5, 6}));

    struct Case {
        TRect rect;
        TPoint mid;
    };
    const Case cases[] = {
        {{0, 0, 9, 9}, {5, 5}},
        {{9, 9, 0, 0}, {5, 5}}, // taken from a normalised copy
        {{-10, -10, -1, -1}, {-5, -5}},
        {{0, 0, 10, 0}, {5, 0}},
    };
    for (const Case& c : cases) {
        TRect rect = c.rect;
        TPoint mid{-99, -99};
        Geom_RectMidPoint(&rect, &mid);
        EXPECT_EQ(mid, c.mid) << c.rect;
        EXPECT_EQ(rect, c.rect);
    }
}

TEST(Rectangles, MovesAndInflate) {
    TRect r{10, 20, 30, 40};
    Geom_MoveRect(&r, -5, 7);
    EXPECT_EQ(r, (TRect{5, 27, 25, 47}));
    Geom_MoveRectTo(&r, 100, 200);
    EXPECT_EQ(r, (TRect{100, 200, 120, 220}));
    Geom_MoveRectByMidPoint(&r, 0, 0); // midpoint (110, 210)
    EXPECT_EQ(r, (TRect{-10, -10, 10, 10}));

    TPoint p{3, 4};
    Geom_MovePoint(&p, -3, 6);
    EXPECT_EQ(p, (TPoint{0, 10}));

    TRect grown{10, 10, 20, 20};
    Geom_InflateRect(&grown, -1, -2, 3, 4); // signs taken as they are
    EXPECT_EQ(grown, (TRect{9, 8, 23, 24}));
}

TEST(Rectangles, EnsureNoOutsidesClampsToTheNormalisedArea) {
    TRect area{100, 100, 0, 0};
    TRect inside{-5, 10, 120, 50};
    Geom_RectEnsureNoOutsides(&area, &inside);
    EXPECT_EQ(inside, (TRect{0, 10, 100, 50}));
    EXPECT_EQ(area, (TRect{100, 100, 0, 0}));
}

TEST(Rectangles, CenterRectangleRoundsHalfOfTheSpare) {
    struct Case {
        uint32_t width, height;
        TRect rect, expected;
    };
    const Case cases[] = {
        {50, 50, {0, 0, 49, 24}, {0, 13, 49, 37}},       // 12.5 rounds up
        {10, 10, {0, 0, 14, 14}, {-2, -2, 12, 12}},      // -2.5 gives -2
        {10, 10, {0, 0, 19, 19}, {-4, -4, 15, 15}},      // -5 + 0.5 truncates to -4
        {0xFFFFFFF6u, 20, {0, 0, 9, 9}, {-9, 5, 0, 14}}, // the area width -10 as signed
    };
    for (const Case& c : cases) {
        TRect r = c.rect;
        Geom_CenterRectangle(c.width, c.height, &r);
        EXPECT_EQ(r, c.expected) << c.rect;
    }

    TRect area{100, 100, 199, 199};
    TRect fit{0, 0, 9, 9};
    Geom_CenterRectangleIntoRectangle(&area, &fit);
    EXPECT_EQ(fit, (TRect{145, 145, 154, 154}));
}

TEST(Rectangles, ScaleRect) {
    struct Case {
        TRect rect;
        double scale;
        uint8_t scaleCoordinates;
        TRect expected;
    };
    const Case cases[] = {
        {{1, 1, 10, 10}, 2.0, 1, {2, 2, 22, 22}},
        {{1, 1, 10, 10}, 2.0, 0, {1, 1, 21, 21}},
        {{1, 1, 10, 10}, 2.0, 0x40, {2, 2, 22, 22}}, // any non-zero byte is true
        {{3, 3, 12, 12}, 0.5, 1, {2, 2, 7, 7}},
        {{-5, -5, 4, 4}, 0.5, 1, {-2, -2, 3, 3}}, // -2.5 rounds to -2
    };
    for (const Case& c : cases) {
        TRect r = c.rect;
        Geom_ScaleRect(&r, c.scale, c.scaleCoordinates);
        EXPECT_EQ(r, c.expected) << c.rect << " x " << c.scale;
    }
}

TEST(Rectangles, ScaleAreaKeepsTheRatioAndMultipliesTheArea) {
    double x = 4.0, y = 2.0;
    Geom_ScaleAreaByPerCent(&x, &y, 2.0);
    EXPECT_DOUBLE_EQ(x * y, 16.0);
    EXPECT_DOUBLE_EQ(y / x, 0.5);
    EXPECT_DOUBLE_EQ(x, std::sqrt(32.0));

    x = 4.0, y = 2.0;
    Geom_ScaleAreaByPerCent(&x, &y, 1.0);
    EXPECT_DOUBLE_EQ(x, 4.0);
    EXPECT_DOUBLE_EQ(y, 2.0);

    // Both would divide by zero: the values stay as they were.
    x = 0.0, y = 5.0;
    Geom_ScaleAreaByPerCent(&x, &y, 2.0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 5.0);
    x = 5.0, y = 0.0;
    Geom_ScaleAreaByPerCent(&x, &y, 2.0);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 0.0);
}

TEST(Rectangles, NormalizeDoublePrecisionSet) {
    struct Case {
        double set[2];
        uint32_t count;
        double total;
        double expected[2];
    };
    const Case cases[] = {
        {{1, 3}, 2, 8, {2, 6}},   {{1, 3}, 2, 0, {1, 3}}, // total not above 0
        {{1, 3}, 2, -4, {1, 3}},  {{1, 3}, 0, 8, {1, 3}}, // no elements
        {{1, 3}, 1, 8, {8, 3}},                           // only the counted elements
        {{0, 0}, 2, 8, {0, 0}}, // the sum is 0: unchanged rather than not-a-number
        {{-1, 1}, 2, 8, {-1, 1}},
    };
    for (const Case& c : cases) {
        double set[2] = {c.set[0], c.set[1]};
        Geom_NormalizeDoublePrecisionSet(set, c.count, c.total);
        EXPECT_EQ(set[0], c.expected[0]) << c.set[0] << ", " << c.set[1] << " to " << c.total;
        EXPECT_EQ(set[1], c.expected[1]) << c.set[0] << ", " << c.set[1] << " to " << c.total;
    }
}

TEST(Rectangles, RotateRect2ExchangesWidthAndHeightAboutTheMidPoint) {
    for (TRect r : {TRect{0, 0, 19, 9}, TRect{19, 9, 0, 0}}) {
        Geom_RotateRect2(&r);
        EXPECT_EQ(r, (TRect{5, -5, 14, 14}));
    }
}

TEST(Rectangles, FitRectangleIntoArea) {
    struct Case {
        uint32_t width, height;
        TRect rect;
        uint8_t center;
        TRect expected;
    };
    const Case cases[] = {
        {50, 50, {0, 0, 99, 49}, 0, {0, 0, 49, 24}},
        {50, 50, {0, 0, 99, 49}, 1, {0, 13, 49, 37}},
        {50, 50, {0, 0, 99, 49}, 0x80, {0, 13, 49, 37}},
        {50, 50, {99, 49, 0, 0}, 0, {0, 0, 49, 24}},   // normalised first
        {50, 50, {0, 0, 49, 99}, 0, {0, 0, 24, 49}},   // tall: the height decides
        {100, 100, {10, 10, 19, 19}, 0, {0, 0, 9, 9}}, // fits: moved, never enlarged
        {100, 100, {10, 10, 19, 19}, 1, {45, 45, 54, 54}},
        {0, 0, {0, 0, 9, 9}, 0, {0, 0, 1, 1}},     // an area of 0 counts as 1
        {100, 100, {5, 5, 5, 5}, 0, {0, 0, 1, 1}}, // at least 2 x 2
        // Compared as unsigned: an area width of -1 is huge, so only the height shrinks it.
        {0xFFFFFFFFu, 10, {0, 0, 39, 19}, 0, {0, 0, 19, 9}},
    };
    for (const Case& c : cases) {
        TRect r = c.rect;
        Geom_FitRectangleIntoArea(c.width, c.height, &r, c.center);
        EXPECT_EQ(r, c.expected) << c.width << " x " << c.height << " " << c.rect;
    }
}

TEST(Rectangles, FitRectangleIntoRectangleMovesToTheAreaCorner) {
    TRect area{100, 200, 199, 299};
    TRect fit{0, 0, 9, 9};
    Geom_FitRectangleIntoRectangle(&area, &fit, 1);
    EXPECT_EQ(fit, (TRect{145, 245, 154, 254}));

    fit = TRect{0, 0, 399, 199};
    Geom_FitRectangleIntoRectangle(&area, &fit, 0);
    EXPECT_EQ(fit, (TRect{100, 200, 199, 249}));

    // The same record as area and fit: the area is read before the fit changes it.
    TRect self{10, 10, 29, 19};
    Geom_FitRectangleIntoRectangle(&self, &self, 1);
    EXPECT_EQ(self, (TRect{10, 10, 29, 19}));
}

TEST(Rectangles, StretchDoublesByWidthThenFits) {
    TRect r{0, 0, 9, 9};
    Geom_StretchRectangleIntoArea(100, 100, &r, 0);
    EXPECT_EQ(r, (TRect{0, 0, 99, 99}));

    // Only the width decides: a flat rectangle doubles to 175 x 47, then fits by its width.
    r = TRect{0, 0, 9, 1};
    Geom_StretchRectangleIntoArea(100, 100, &r, 1);
    EXPECT_EQ(r, (TRect{0, 37, 99, 63}));

    TRect area{50, 50, 149, 149};
    TRect fit{0, 0, 9, 9};
    Geom_StretchRectangleIntoRectangle(&area, &fit, 0);
    EXPECT_EQ(fit, (TRect{50, 50, 149, 149}));

    fit = TRect{0, 0, 199, 9}; // already wider: only fitted
    Geom_StretchRectangleIntoRectangle(&area, &fit, 0);
    EXPECT_EQ(fit, (TRect{50, 50, 149, 54}));
}

TEST(Rectangles, StretchEndsWhenTheAreaIsTooWideToReach) {
    // A negative width passed as unsigned once doubled the rectangle into overflow forever.
    // Doubling now stops at the 32-bit limit and the fit keeps the shape: height 100 decides.
    struct Case {
        uint32_t width;
        TRect rect;
        TRect expected;
    };
    const Case cases[] = {
        {0xFFFFFFFBu, {0, 0, 9, 9}, {0, 0, 99, 99}},
        {0xFFFFFFFBu, {0, 0, 19, 9}, {0, 0, 190, 99}},
        {0x80000000u, {-1000, -1000, -991, -991}, {0, 0, 99, 99}},
    };
    for (const Case& c : cases) {
        TRect r = c.rect;
        Geom_StretchRectangleIntoArea(c.width, 100, &r, 0);
        EXPECT_EQ(r, c.expected) << c.width << " " << c.rect;
    }

    // The signed variant could spin the same way once the doubled width saturated.
    TRect area{0, 0, 2000000000, 99};
    TRect fit{0, 0, 1, 0};
    Geom_StretchRectangleIntoRectangle(&area, &fit, 0);
    EXPECT_EQ(fit, (TRect{0, 0, 149, 99}));
}

TEST(Rectangles, AlignRectangleIntoRectangle) {
    struct Case {
        TRect area, fit;
        uint32_t horz, vert;
        TRect expected;
    };
    const Case cases[] = {
        {{0, 0, 99, 49}, {0, 0, 9, 9}, 1, 4, {45, 20, 54, 29}},
        {{0, 0, 99, 49}, {10, 10, 19, 19}, 0, 0, {0, 0, 9, 9}},
        {{0, 0, 99, 49}, {10, 10, 19, 19}, 2, 8, {90, 40, 99, 49}},
        {{0, 0, 99, 49}, {10, 10, 19, 19}, 3, 16, {10, 10, 19, 19}}, // other values: stay
        {{0, 0, 99, 49}, {10, 10, 19, 19}, 2, 16, {90, 10, 99, 19}},
        // Empty by the platform's rule (R <= L or B <= T), so a one-pixel-wide area does nothing.
        {{0, 0, 0, 49}, {10, 10, 19, 19}, 0, 0, {10, 10, 19, 19}},
        {{0, 0, 99, 49}, {5, 5, 5, 9}, 0, 0, {5, 5, 5, 9}},
        {{0, 0, 99, 49}, {19, 19, 10, 10}, 0, 0, {19, 19, 10, 10}},
    };
    for (const Case& c : cases) {
        TRect area = c.area;
        TRect fit = c.fit;
        Geom_AlignRectangleIntoRectangle(&area, &fit, c.horz, c.vert);
        EXPECT_EQ(fit, c.expected) << c.fit << " in " << c.area << " " << c.horz << "/" << c.vert;
    }
}

TEST(Rectangles, IsOnRectBorderTestsTopBottomLeftRightAsUnsigned) {
    struct Case {
        TPoint point;
        TRect rect;
        uint32_t margin;
        uint8_t expected;
    };
    const Case cases[] = {
        {{10, 10}, {10, 10, 50, 50}, 2, 1}, // top before left
        {{30, 52}, {10, 10, 50, 50}, 2, 3},
        {{50, 50}, {10, 10, 50, 50}, 2, 3}, // bottom before right
        {{8, 30}, {10, 10, 50, 50}, 2, 4},
        {{51, 30}, {10, 10, 50, 50}, 2, 2},
        {{30, 30}, {10, 10, 50, 50}, 2, 0},
        {{30, 7}, {10, 10, 50, 50}, 2, 0},
        {{53, 10}, {10, 10, 50, 50}, 2, 0},
        // 0 - 2 as unsigned is larger than every coordinate: nothing near 0 is on the border.
        {{0, 0}, {0, 0, 10, 10}, 2, 0},
        {{0, 0}, {0, 0, 10, 10}, 0, 1},
    };
    for (const Case& c : cases) {
        TPoint point = c.point;
        TRect rect = c.rect;
        EXPECT_EQ(Geom_IsOnRectBorder(&point, &rect, c.margin), c.expected)
            << c.point << " on " << c.rect << " margin " << c.margin;
    }
}

TEST(Rectangles, FitIn) {
    struct Case {
        TRect pattern, trans, expected;
    };
    const Case cases[] = {
        // Wider than the pattern's ratio: full width, centred vertically.
        {{0, 0, 200, 100}, {0, 0, 400, 100}, {0, 25, 200, 75}},
        // Narrower: full height, centred horizontally; trans first moves to the origin.
        {{0, 0, 200, 100}, {10, 10, 310, 210}, {25, 0, 175, 100}},
        // Opposite orientation: sides exchanged, the span is the old width and the ratio is
        // the one taken before the exchange.
        {{0, 0, 200, 100}, {0, 0, 150, 400}, {57, 0, 94, 100}},
        {{0, 0, 100, 200}, {0, 0, 50, 20}, {0, 0, 20, 50}},
        // Flat pattern or trans: the ratios would divide by zero, so trans stays as it was.
        {{0, 5, 100, 5}, {3, 4, 50, 60}, {3, 4, 50, 60}},
        {{0, 0, 200, 100}, {3, 4, 50, 4}, {3, 4, 50, 4}},
    };
    for (const Case& c : cases) {
        TRect pattern = c.pattern;
        TRect trans = c.trans;
        Geom_FitIn(&pattern, &trans);
        EXPECT_EQ(trans, c.expected) << c.trans << " into " << c.pattern;
    }
}

} // namespace
} // namespace geometry
