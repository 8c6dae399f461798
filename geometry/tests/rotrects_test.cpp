// Rotatable rectangle exports, called through libvavazedada.so.
#include "geometry/tests/test_records.h"
#include "geometry/vavazedada.h"

#include <gtest/gtest.h>

namespace geometry {
namespace {

// Angles given to the rotation exports are in radians, so kPi / 2 is a quarter turn.
constexpr double kPi = 3.141592653589793;

// Builds the rotatable form through the export itself, so expected values pass through the same
// conversion as the code under test. The first check below shows that corners given out of order,
// as (10, 20, 0, 0), come back normalised.
TRotRect Square(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    TRect rect{left, top, right, bottom};
    TRotRect rotRect{};
    Geom_RectToRotable(&rect, &rotRect);
    return rotRect;
}

// A square standing on a corner, bounding box (0, 0, 10, 10).
const TRotRect kDiamond{{5, 0}, {10, 5}, {5, 10}, {0, 5}};

TEST(RotRects, ConvertBothWays) {
    EXPECT_EQ(Square(10, 20, 0, 0), (TRotRect{{0, 0}, {10, 0}, {10, 20}, {0, 20}}));

    TRotRect diamond = kDiamond;
    TRect box{};
    Geom_RotableToRect(&diamond, &box);
    EXPECT_EQ(box, (TRect{0, 0, 10, 10}));

    TPoint mid{};
    Geom_RotRectMidPoint(&diamond, &mid);
    EXPECT_EQ(mid, (TPoint{5, 5}));
}

TEST(RotRects, Moves) {
    TRotRect diamond = kDiamond;
    // Every corner moves by the same offset, so (5, 0) becomes (0, 2).
    Geom_MoveRotRect(&diamond, -5, 2);
    EXPECT_EQ(diamond, (TRotRect{{0, 2}, {5, 7}, {0, 12}, {-5, 7}}));
    // The midpoint lands on (100, 100) instead of being shifted by that much: the midpoint (0, 7)
    // moves by (100, 93).
    Geom_MoveRotRectByMidPoint(&diamond, 100, 100);
    EXPECT_EQ(diamond, (TRotRect{{100, 95}, {105, 100}, {100, 105}, {95, 100}}));
}

TEST(RotRects, Rotate) {
    TPoint origin{0, 0};
    TRotRect square = Square(0, 0, 10, 10);
    // A positive quarter turn about the origin takes (x, y) to (-y, x), so (10, 0) becomes (0, 10)
    // and (10, 10) becomes (-10, 10).
    Geom_RotateRect(&square, kPi / 2, &origin);
    EXPECT_EQ(square, (TRotRect{{0, 0}, {0, 10}, {-10, 10}, {-10, 0}}));

    square = Square(0, 0, 10, 10);
    Geom_RotateRect(&square, 0.0, &origin);
    EXPECT_EQ(square, Square(0, 0, 10, 10));

    // A quarter turn about the midpoint (5, 5) moves every corner to the next one's place.
    square = Square(0, 0, 10, 10);
    Geom_RotateRectByMidPoint(&square, kPi / 2);
    EXPECT_EQ(square, (TRotRect{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

TEST(RotRects, PtInRotRect) {
    struct Case {
        TRotRect rect;
        TPoint point;
        uint8_t inside;
    };
    const TRotRect square = Square(0, 0, 10, 10);
    const TRotRect dot{{3, 3}, {3, 3}, {3, 3}, {3, 3}};
    const Case cases[] = {
        {square, {5, 5}, 1},   {square, {10, 10}, 1}, {square, {15, 5}, 0},
        {square, {5, 15}, 0},  {square, {-5, 5}, 0},  {square, {5, -5}, 0},
        {square, {0, 0}, 0}, // the edges are not symmetric: this corner is outside
        {kDiamond, {5, 5}, 1}, {kDiamond, {0, 0}, 0}, {kDiamond, {10, 10}, 0},
        {kDiamond, {5, 1}, 1}, {dot, {3, 3}, 1},      {dot, {3, 4}, 0},
    };
    for (const Case& c : cases) {
        TRotRect rect = c.rect;
        // The rectangle is copied because the export takes a non-const pointer. The streamed point
        // and rectangle use the printers in test_records.h to name a failing case.
        EXPECT_EQ(Geom_PtInRotRect(&rect, c.point), c.inside) << c.point << " in " << c.rect;
    }
}

TEST(RotRects, FitIntoBoundsAppliesHalfTheScaling) {
    struct Case {
        TRotRect rect;
        TRect bounds;
        TRotRect expected;
    };
    const Case cases[] = {
        // Factor 2 moved halfway to 1.5, about the bounds' midpoint (10, 10).
        {Square(0, 0, 9, 9), {0, 0, 19, 19}, {{3, 3}, {16, 3}, {16, 16}, {3, 16}}},
        // Factor 0.5 moved to 0.75: the result sticks out of the bounds.
        {Square(0, 0, 19, 19), {0, 0, 9, 9}, {{-2, -2}, {11, -2}, {11, 11}, {-2, 11}}},
    };
    for (const Case& c : cases) {
        TRotRect rect = c.rect;
        TRect bounds = c.bounds;
        // Both records are copied out of the const table because the export takes each by
        // non-const pointer.
        Geom_FitRotRectIntoBounds(&rect, &bounds);
        EXPECT_EQ(rect, c.expected) << c.rect << " into " << c.bounds;
    }
}

TEST(RotRects, AreaIsAlwaysZero) {
    TRotRect square = Square(0, 0, 10, 10);
    // EXPECT_EQ compares the returned double exactly, so any non-zero area, however small, fails
    // here.
    EXPECT_EQ(Geom_RotRectArea(&square), 0.0);
}

} // namespace
} // namespace geometry
