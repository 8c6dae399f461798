// Whole-picture transforms: flips, inversion, interpolated reads, resampling and rotation.
#include "picture/kernels.h"
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Compares only blue, green and red and ignores rgbReserved, so any check on the reserved byte has
// to be made separately.
bool sameRgb(PictureColour a, PictureColour b) {
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

PictureColour grey(int v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 0};
}

// A 24-bit picture whose pixel (x, y) has blue x, green y and red x + 10 y.
void fillGradient(CPicture& p) {
    // For every picture this is used on (at most 7 wide and 5 high), each channel stays below 256,
    // so nothing wraps in uint8_t. Red, x + 10 y, is also different for each pixel, so one pixel's
    // colour shows which source pixel it came from.
    for (int y = 0; y < p.GetHeight(); ++y)
        for (int x = 0; x < p.GetWidth(); ++x)
            p.SetColourAt(x, y, {uint8_t(x), uint8_t(y), uint8_t(x + 10 * y), 0}, false);
}

// The size check comes first so the loop never reads past the smaller picture. Only colours are
// compared, not alpha planes or palettes.
bool samePixels(const CPicture& a, const CPicture& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (!sameRgb(a.ColourAt(x, y, false), b.ColourAt(x, y, false))) return false;
    return true;
}

} // namespace

TEST(PictureFlip, RowsColumnsAndPlanes) {
    CPicture p(3, 3, 24, IMAGE_BMP);
    fillGradient(p);
    p.CreateAlphaPlane();
    p.SetAlphaAt(0, 0, 9);
    // After the vertical flip, rows 0 and 2 swap. The alpha 9 set at (0, 0) is expected to move
    // with its pixel to (0, 2).
    ASSERT_TRUE(p.FlipVertical(false, true));
    EXPECT_TRUE(sameRgb(p.ColourAt(2, 1, false), {2, 1, 12, 0})); // the middle row stays
    // Row 2 now holds the old row 0, so (0, 2) is the black origin pixel.
    EXPECT_TRUE(sameRgb(p.ColourAt(0, 2, false), {0, 0, 0, 0}));
    EXPECT_EQ(p.AlphaAt(0, 2), 9);

    // This swaps columns 0 and 2 of the already flipped picture. So (0, 2) now holds the original
    // (2, 0) = {2, 0, 2}, and the alpha 9 moves from (0, 2) to (2, 2).
    ASSERT_TRUE(p.FlipHorizontal(false, true));
    EXPECT_TRUE(sameRgb(p.ColourAt(0, 2, false), {2, 0, 2, 0}));
    EXPECT_TRUE(sameRgb(p.ColourAt(1, 2, false), {1, 0, 1, 0}));
    EXPECT_EQ(p.AlphaAt(2, 2), 9);

    // Ten 1-bit pixels fill two bytes. Reversing both bytes' bits would put pixel 0 at position
    // 15, outside the width, but the set pixel is expected to land at 9 with the other nine pixels
    // still 0.
    CPicture mono(10, 1, 1, IMAGE_BMP);
    mono.SetIndexAt(0, 0, 1);
    ASSERT_TRUE(mono.FlipHorizontal(false, false));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(mono.IndexAt(x, 0), x == 9 ? 1 : 0);

    // A default-constructed picture has no pixels, and both flips report failure on it.
    CPicture empty;
    EXPECT_FALSE(empty.FlipVertical(false, false));
    EXPECT_FALSE(empty.FlipHorizontal(false, false));
}

TEST(PictureInvert, TrueColourPaletteAndGrey) {
    CPicture rgb(2, 1, 24, IMAGE_BMP);
    rgb.SetColourAt(0, 0, {30, 20, 10, 0}, false);
    rgb.SetTransparentColour({1, 2, 3, 0});
    // Each true-colour channel becomes 255 - v: 30, 20, 10 turn into 225, 235, 245.
    ASSERT_TRUE(rgb.InvertColours());
    EXPECT_TRUE(sameRgb(rgb.ColourAt(0, 0, false), {225, 235, 245, 0}));
    // The transparent colour is inverted along with the pixels, so it still picks out the same
    // pixels afterwards.
    EXPECT_TRUE(sameRgb(rgb.TransparentColour(), {254, 253, 252, 0}));

    CPicture colours(2, 1, 4, IMAGE_BMP);
    colours.SetPaletteEntry(3, 200, 100, 50, 0);
    colours.SetIndexAt(0, 0, 3);
    // In the 4-bit picture the index stays 3 and the palette entry is inverted instead. The loose
    // arguments are taken as red 200, green 100, blue 50, so the blue-green-red result is {255 -
    // 50, 255 - 100, 255 - 200}.
    ASSERT_TRUE(colours.InvertColours());
    EXPECT_EQ(colours.IndexAt(0, 0), 3);
    EXPECT_TRUE(sameRgb(colours.PaletteEntry(3), {205, 155, 55, 0}));

    CPicture greys(2, 1, 8, IMAGE_BMP);
    for (int i = 0; i < 256; ++i)
        greys.SetPaletteEntry(uint8_t(i), grey(i));
    // With a grey palette (entry i is grey i), inversion remaps indices instead: index 0 becomes
    // 255, and the palette stays grey.
    ASSERT_TRUE(greys.InvertColours());
    EXPECT_EQ(greys.IndexAt(0, 0), 255);
    EXPECT_TRUE(greys.HasGreyPalette());
}

TEST(PictureInterpolation, KernelValues) {
    // Each kernel is checked at its centre and, where it has one, at the edge of its support.
    EXPECT_FLOAT_EQ(WeightSinc(0), 1);
    EXPECT_FLOAT_EQ(WeightHanningSinc(0), 1);
    // A distance of 6.5 lies beyond radius 6, so the weight is zero.
    EXPECT_FLOAT_EQ(WeightLanczos(6.5f, 6), 0);
    EXPECT_FLOAT_EQ(WeightLanczos(0, 6), 1);
    EXPECT_NEAR(WeightBSpline(0), 2.0f / 3, 1e-6);
    EXPECT_NEAR(WeightBSpline(1), 1.0f / 6, 1e-6);
    EXPECT_FLOAT_EQ(WeightBSpline(2.5f), 0);
    EXPECT_FLOAT_EQ(WeightCatmullRom(0), 1);
    EXPECT_FLOAT_EQ(WeightCatmullRom(1), 0);
    EXPECT_FLOAT_EQ(WeightKeysCubic(0, -0.5f), 1);
    EXPECT_FLOAT_EQ(WeightQuadratic(0), 0.75f);
    // 0.8888889 is 8 / 9, the Mitchell kernel's centre value with B = C = 1/3: (6 - 2 B) / 6.
    EXPECT_NEAR(WeightMitchell(0), 0.8888889f, 1e-6);
    EXPECT_FLOAT_EQ(WeightBessel(0), 0.7853982f);
    EXPECT_NEAR(BesselJ1(1.0), 0.4400505857, 1e-9);
    // J1 is an odd function, so J1(-10) = -J1(10).
    EXPECT_NEAR(BesselJ1(-10.0), -0.0434727462, 1e-9);
    EXPECT_FLOAT_EQ(WeightPower(0.5f, 2), 0.75f);
}

TEST(PictureInterpolation, OverflowCoordinates) {
    CPicture p(10, 10, 24, IMAGE_BMP);
    struct Case {
        int x, kind, expected;
    };
    // Width 10, so valid columns are 0 to 9. Wrap takes -1 to 9 and 23 to 3, mirror takes 10 to 9
    // and -3 to 3, and clamp pins -7 to 0 and 99 to 9.
    for (const Case& c :
         {Case{-1, OVERFLOW_WRAP, 9}, Case{23, OVERFLOW_WRAP, 3}, Case{10, OVERFLOW_MIRROR, 9},
          Case{-3, OVERFLOW_MIRROR, 3}, Case{-7, OVERFLOW_CLAMP, 0}, Case{99, OVERFLOW_CLAMP, 9}}) {
        // Row 4 is already inside, so y must come back unchanged.
        int x = c.x, y = 4;
        p.OverflowCoordinates(x, y, c.kind);
        EXPECT_EQ(x, c.expected) << c.x << " kind " << c.kind;
        EXPECT_EQ(y, 4);
    }
}

TEST(PictureInterpolation, PointReads) {
    CPicture p(6, 5, 24, IMAGE_BMP);
    fillGradient(p);
    // Exact pixel centres give the pixel.
    EXPECT_TRUE(sameRgb(p.InterpolatedColourAt(2, 3, INTERPOLATE_BILINEAR, OVERFLOW_CLAMP, nullptr),
                        p.ColourAt(2, 3, false)));
    // Half way between columns 1 and 2 of row 1.
    const PictureColour mid =
        p.InterpolatedColourAt(1.5f, 1, INTERPOLATE_BILINEAR, OVERFLOW_CLAMP, nullptr);
    EXPECT_EQ(mid.rgbBlue, 1); // (1 + 2) / 2 truncated
    EXPECT_EQ(mid.rgbRed, 11);
    const PictureColour quarter =
        p.InterpolatedColourAt(2.25f, 2.75f, INTERPOLATE_BILINEAR, OVERFLOW_CLAMP, nullptr);
    EXPECT_EQ(quarter.rgbGreen, 2); // 2 * 0.25 + 3 * 0.75 = 2.75, truncated
    EXPECT_EQ(quarter.rgbRed, 29);  // 2.25 + 27.5 = 29.75

    // Outside: the replacement (white, alpha 0) for kind 3, the edge for kind 5.
    const PictureColour outside =
        p.InterpolatedColourAt(-5, 3, INTERPOLATE_BILINEAR, OVERFLOW_TRANSPARENT, nullptr);
    EXPECT_TRUE(sameRgb(outside, {255, 255, 255, 0}));
    // Checked separately because sameRgb ignores the reserved byte, which holds 0 for the
    // transparent replacement.
    EXPECT_EQ(outside.rgbReserved, 0);
    // Under clamp, column -5 reads column 0 of the same row.
    EXPECT_TRUE(
        sameRgb(p.InterpolatedColourAt(-5, 3, INTERPOLATE_BILINEAR, OVERFLOW_CLAMP, nullptr),
                p.ColourAt(0, 3, false)));

    // Nearest rounds half up, -0.4 to 0.
    EXPECT_TRUE(
        sameRgb(p.InterpolatedColourAt(2.5f, 0, INTERPOLATE_NEAREST, OVERFLOW_CLAMP, nullptr),
                p.ColourAt(3, 0, false)));
    // -0.4 rounds to column 0, which is inside, so the overflow kind never comes into play.
    EXPECT_TRUE(
        sameRgb(p.InterpolatedColourAt(-0.4f, 0, INTERPOLATE_NEAREST, OVERFLOW_COLOUR, nullptr),
                p.ColourAt(0, 0, false)));

    // A sharp edge overshoots under Catmull-Rom and is clamped.
    CPicture edge(8, 1, 24, IMAGE_BMP);
    // Columns 0 to 3 are black and 4 to 7 white. At 4.25 the Catmull-Rom taps 3 to 6 have weights
    // about -0.070, 0.867, 0.227 and -0.023, so the three white taps sum to 1.07.
    for (int x = 4; x < 8; ++x)
        edge.SetColourAt(x, 0, grey(255), false);
    // Beyond the edge the weights sum to 1.07 of white (would wrap to 17) and -0.07 of it.
    EXPECT_EQ(edge.InterpolatedColourAt(4.25f, 0, INTERPOLATE_CATMULL_ROM, OVERFLOW_CLAMP, nullptr)
                  .rgbRed,
              255);
    // At 2.75 the taps are columns 1 to 4, and only column 4 is white, with weight about -0.070.
    // The negative result clamps to 0.
    EXPECT_EQ(edge.InterpolatedColourAt(2.75f, 0, INTERPOLATE_CATMULL_ROM, OVERFLOW_CLAMP, nullptr)
                  .rgbRed,
              0);
    // At 3.5 the weights are symmetric: -0.0625, 0.5625, 0.5625, -0.0625. The white taps sum to
    // 0.5, giving 127.5, truncated to 127.
    EXPECT_EQ(
        edge.InterpolatedColourAt(3.5f, 0, INTERPOLATE_CATMULL_ROM, OVERFLOW_CLAMP, nullptr).rgbRed,
        127);
    // Every kind reads a uniform picture as its colour.
    CPicture flat(12, 12, 24, IMAGE_BMP);
    // Clear(100) gives every channel 100, which makes an exact uniform colour for every kernel.
    flat.Clear(100);
    // Every kind from 1 to 18 is read before the skip, so even skipped kinds must run without
    // failing.
    for (int kind = 1; kind <= 18; ++kind) {
        const PictureColour c =
            flat.InterpolatedColourAt(5.3f, 6.6f, kind, OVERFLOW_CLAMP, nullptr);
        if (kind == INTERPOLATE_BLACKMAN || kind == INTERPOLATE_BESSEL ||
            kind == INTERPOLATE_GAUSSIAN || kind == INTERPOLATE_POWER ||
            kind == INTERPOLATE_HAMMING || kind == INTERPOLATE_SINC ||
            kind == INTERPOLATE_HANNING || kind == INTERPOLATE_BOX || kind == INTERPOLATE_LANCZOS)
            continue; // kernels whose weights do not sum to one
        // A tolerance of 1 allows for sums such as 99.99 being truncated to 99.
        EXPECT_NEAR(c.rgbRed, 100, 1) << "kind " << kind;
    }
}

TEST(PictureInterpolation, AreaAverageWeightsEdgesAndCorners) {
    // 3.5 x 3.5 around pixel (5, 5) covers 5 x 5 pixels: inner 1, edges 0.25, corners 0.0625.
    CPicture p(11, 11, 24, IMAGE_BMP);
    p.Clear(0);
    p.SetColourAt(3, 3, grey(196), false); // a corner: 196 * 0.0625 / 12.25 = 1
    p.SetColourAt(5, 3, grey(245), false); // an edge: 245 * 0.25 / 12.25 = 5
    p.SetColourAt(5, 5, grey(245), false); // inner: 245 / 12.25 = 20
    // The three kinds must give the same area mean.
    for (int kind : {1, 2, 16}) {
        const PictureColour c =
            p.AreaAveragedColourAt(5, 5, 3.5f, 3.5f, kind, OVERFLOW_CLAMP, nullptr);
        // The three contributions add up: 1 + 5 + 20 = 26.
        EXPECT_NEAR(c.rgbRed, 26, 1) << kind;
    }
}

TEST(PictureScale, BoxAveragingBilinearAndNearest) {
    CPicture p(4, 4, 24, IMAGE_BMP);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p.SetColourAt(x, y, grey(10 * x + 40 * y), false);
    CPicture half;
    // With a target given, the result goes to half. With nullptr, as further down, the picture
    // itself is resized.
    ASSERT_TRUE(p.ScaleTo(2, 2, RESAMPLE_DEFAULT, &half));
    ASSERT_EQ(half.GetWidth(), 2);
    // Each result pixel is the mean of a 2 x 2 block. Mean x is 2u + 0.5 and mean y is 2v + 0.5,
    // so grey is 10 (2u + 0.5) + 40 (2v + 0.5) = 20u + 80v + 25.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(half.ColourAt(x, y, false).rgbRed, 20 * x + 80 * y + 25) << x << "," << y;

    CPicture small(2, 2, 24, IMAGE_BMP);
    small.SetColourAt(0, 0, grey(10), false);
    small.SetColourAt(1, 0, grey(21), false);
    small.SetColourAt(0, 1, grey(10), false);
    small.SetColourAt(1, 1, grey(21), false);
    ASSERT_TRUE(small.ScaleTo(4, 4, RESAMPLE_DEFAULT, nullptr));
    EXPECT_EQ(small.ColourAt(0, 0, false).rgbRed, 10);
    EXPECT_EQ(small.ColourAt(1, 0, false).rgbRed, 15); // truncated mean
    // After enlarging, columns 0 to 3 read 10, 15, 21, 21: the first and last columns keep source
    // values, and column 1 lies between them.
    EXPECT_EQ(small.ColourAt(2, 3, false).rgbRed, 21);
    EXPECT_EQ(small.ColourAt(3, 3, false).rgbRed, 21);

    CPicture row(3, 1, 24, IMAGE_BMP);
    for (int x = 0; x < 3; ++x)
        row.SetColourAt(x, 0, grey(50 * x + 1), false);
    // Nearest doubling repeats each source pixel twice, so result x reads source x / 2.
    ASSERT_TRUE(row.ScaleTo(6, 1, RESAMPLE_NEAREST, nullptr));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(row.ColourAt(x, 0, false).rgbRed, 50 * (x / 2) + 1);
}

TEST(PictureScale, LargeShrinkKeepsAUniformColour) {
    // 1000 x 1000 to 3 x 3 sums far more than 2^31 thousandths per result pixel.
    CPicture p(1000, 1000, 24, IMAGE_BMP);
    uint8_t* rows = p.RowAddress(0);
    // 1000 pixels of 3 bytes make 3000 bytes a row, a multiple of 4, so there is no row padding
    // and the whole buffer is plain blue-green-red triples.
    for (uint32_t i = 0; i < p.Header().biSizeImage; i += 3) {
        rows[i] = 200;
        rows[i + 1] = 150;
        rows[i + 2] = 250;
    }
    // Each result pixel covers about 333 x 333 source pixels: roughly 111,000 x 250 x 1000, or
    // about 2.8e10 thousandths of red, far above 2^31.
    ASSERT_TRUE(p.ScaleTo(3, 3, RESAMPLE_DEFAULT, nullptr));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const PictureColour c = p.ColourAt(x, y, false);
            EXPECT_NEAR(c.rgbBlue, 200, 1) << x << "," << y;
            EXPECT_NEAR(c.rgbGreen, 150, 1);
            EXPECT_NEAR(c.rgbRed, 250, 1);
        }
}

TEST(PictureScale, PalettesAlphaSameSizeAndFailures) {
    CPicture p(4, 4, 8, IMAGE_BMP);
    p.SetPaletteEntry(0, 0, 0, 0, 0);
    p.SetPaletteEntry(1, 255, 255, 255, 0);
    p.SetPaletteEntry(2, 128, 128, 128, 0);
    // Only the first three entries count as used: black, white and grey.
    p.SetImportantColours(3);
    for (int x = 2; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            p.SetIndexAt(x, y, 1);
    p.CreateAlphaPlane();
    p.SetAlphaAt(3, 3, 7);
    CPicture half;
    // Columns 0 to 1 are index 0 and columns 2 to 3 are index 1. Each 2 x 2 mean is exactly black
    // or white, so the half-size picture stays 8-bit and keeps those indices.
    ASSERT_TRUE(p.ScaleTo(2, 2, RESAMPLE_DEFAULT, &half));
    EXPECT_EQ(half.BitCount(), 8);
    EXPECT_EQ(half.IndexAt(0, 0), 0);
    EXPECT_EQ(half.IndexAt(1, 0), 1);
    EXPECT_EQ(half.AlphaAt(1, 1), 255);
    // In each of the three modes the alpha plane is carried along, and source corner (3, 3) maps
    // to result corner (7, 7).
    for (int mode : {0, 1, 2}) {
        CPicture scaled;
        ASSERT_TRUE(p.ScaleTo(8, 8, mode, &scaled)) << mode;
        EXPECT_TRUE(scaled.HasAlphaPlane()) << mode;
        EXPECT_EQ(scaled.AlphaAt(7, 7), 7) << mode;
    }

    CPicture same;
    // Scaling to the same size gives a pixel-for-pixel copy.
    ASSERT_TRUE(p.ScaleTo(4, 4, RESAMPLE_DEFAULT, &same));
    EXPECT_TRUE(samePixels(same, p));
    EXPECT_FALSE(p.ScaleTo(0, 4, RESAMPLE_DEFAULT, nullptr));
    // 100000 x 100000 x 3 bytes is about 3e10, which is refused with the memory-limit message.
    EXPECT_FALSE(p.ScaleTo(100000, 100000, RESAMPLE_DEFAULT, nullptr));
    EXPECT_STREQ(p.LastError(), "PICTURE_MAX_MEMORY exceeded");
    // A failed scale leaves the source at its old size.
    EXPECT_EQ(p.GetWidth(), 4);

    // Bicubic on a uniform picture keeps the colour.
    CPicture flat(5, 5, 24, IMAGE_BMP);
    flat.Clear(90);
    ASSERT_TRUE(flat.ScaleTo(9, 7, RESAMPLE_BICUBIC, nullptr));
    EXPECT_NEAR(flat.ColourAt(4, 3, false).rgbRed, 90, 1);
}

TEST(PictureRotate, RightAnglesMatchTheTurns) {
    CPicture source(7, 4, 24, IMAGE_BMP);
    fillGradient(source);
    // Each call rotates a fresh copy of source, so one angle's result never feeds into the next.
    auto turned = [&](float angle) {
        auto p = std::make_unique<CPicture>(source, true, true, true);
        EXPECT_TRUE(p->RotateByAngle(angle, nullptr, INTERPOLATE_BILINEAR, OVERFLOW_TRANSPARENT,
                                     nullptr, true, false));
        return p;
    };
    CPicture right(source, true, true, true), left(source, true, true, true),
        half(source, true, true, true);
    ASSERT_TRUE(right.TurnRight(nullptr));
    ASSERT_TRUE(left.TurnLeft(nullptr));
    ASSERT_TRUE(half.TurnHalf(nullptr));
    // A right turn swaps width and height: 7 x 4 becomes 4 x 7.
    ASSERT_EQ(right.GetWidth(), 4);
    ASSERT_EQ(right.GetHeight(), 7);
    // The source's top edge becomes the right edge: result (x, y) = source (h' - 1 - y, x).
    EXPECT_TRUE(sameRgb(right.ColourAt(3, 0, false), source.ColourAt(6, 3, false)));
    EXPECT_TRUE(sameRgb(left.ColourAt(0, 0, false), source.ColourAt(0, 3, false)));
    EXPECT_TRUE(sameRgb(half.ColourAt(0, 0, false), source.ColourAt(6, 3, false)));
    // On the shortcut path, each multiple of 90 degrees must match the matching turn exactly.
    EXPECT_TRUE(samePixels(*turned(90), right));
    EXPECT_TRUE(samePixels(*turned(-90), left));
    // 270 and -90 both give the left turn, and 360 gives the source unchanged, so angles are taken
    // modulo a full turn.
    EXPECT_TRUE(samePixels(*turned(270), left));
    EXPECT_TRUE(samePixels(*turned(180), half));
    EXPECT_TRUE(samePixels(*turned(-180), half));
    EXPECT_TRUE(samePixels(*turned(0), source));
    EXPECT_TRUE(samePixels(*turned(360), source));
    CPicture copy;
    CPicture original(source, true, true, true);
    // A zero angle with a target writes an unrotated copy into the target.
    ASSERT_TRUE(original.RotateByAngle(0, &copy, 2, 3, nullptr, true, false));
    EXPECT_TRUE(samePixels(copy, source));

    // Without the shortcut, 90 degrees interpolates into height x width.
    CPicture interpolated(source, true, true, true);
    // Without the shortcut, 90 degrees goes through interpolation but still yields a 4 x 7
    // picture.
    ASSERT_TRUE(interpolated.RotateByAngle(90, nullptr, 2, 5, nullptr, false, false));
    EXPECT_EQ(interpolated.GetWidth(), 4);
    EXPECT_EQ(interpolated.GetHeight(), 7);
}

TEST(PictureRotate, OneBitTurnsAndPlanes) {
    CPicture mono(10, 3, 1, IMAGE_BMP);
    mono.SetPaletteEntry(1, 255, 255, 255, 0);
    mono.SetIndexAt(0, 2, 1); // top-left
    mono.CreateAlphaPlane();
    mono.SetAlphaAt(0, 2, 3);
    // If y = 0 is the bottom row, as the top-left note implies, then a left turn carries the
    // top-left pixel to the bottom-left, (0, 0).
    ASSERT_TRUE(mono.TurnLeft(nullptr));
    ASSERT_EQ(mono.GetWidth(), 3);
    ASSERT_EQ(mono.GetHeight(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(mono.IndexAt(x, y), x == 0 && y == 0 ? 1 : 0);
    // The alpha plane and the palette turn with the bits.
    EXPECT_EQ(mono.AlphaAt(0, 0), 3);
    EXPECT_EQ(mono.PaletteEntry(1).rgbRed, 255);
}

TEST(PictureRotate, FortyFiveDegreesAndEscape) {
    CPicture p(100, 100, 24, IMAGE_BMP);
    p.Clear(200);
    ASSERT_TRUE(p.RotateByAngle(45, nullptr, INTERPOLATE_BILINEAR, OVERFLOW_TRANSPARENT, nullptr,
                                true, false));
    // The 45-degree bounding box is 100 (cos 45 + sin 45) = 141.4, truncated to 141.
    EXPECT_EQ(p.GetWidth(), 141);
    EXPECT_EQ(p.GetHeight(), 141);
    EXPECT_TRUE(sameRgb(p.ColourAt(0, 0, false), {255, 255, 255, 0}));   // a corner: the overflow
    EXPECT_TRUE(sameRgb(p.ColourAt(70, 70, false), {200, 200, 200, 0})); // the middle: the picture

    CPicture kept(100, 100, 24, IMAGE_BMP);
    kept.Clear(200);
    // With the last flag true, the result keeps the source's 100 x 100 size. The corner still
    // falls outside the rotated content and gets the overflow colour.
    ASSERT_TRUE(kept.RotateByAngle(45, nullptr, 2, 3, nullptr, true, true));
    EXPECT_EQ(kept.GetWidth(), 100);
    EXPECT_TRUE(sameRgb(kept.ColourAt(0, 0, false), {255, 255, 255, 0}));
    EXPECT_TRUE(sameRgb(kept.ColourAt(50, 50, false), {200, 200, 200, 0}));

    CPicture cancelled(100, 100, 24, IMAGE_BMP);
    cancelled.Clear(200);
    // Once the escape is set, rotation still reports success and sizes the result to 141. The
    // middle pixel is expected to read black, not the picture's 200.
    cancelled.SetEscape(1);
    ASSERT_TRUE(cancelled.RotateByAngle(45, nullptr, 2, 3, nullptr, true, false));
    EXPECT_EQ(cancelled.GetWidth(), 141);
    EXPECT_TRUE(sameRgb(cancelled.ColourAt(70, 70, false), {0, 0, 0, 0}));

    CPicture empty;
    // An empty picture cannot be rotated or turned.
    EXPECT_FALSE(empty.RotateByAngle(45, nullptr, 2, 3, nullptr, true, false));
    EXPECT_FALSE(empty.TurnLeft(nullptr));
}

TEST(PictureScale, BoxAveragingSplitsPixelsAtFractionalEdges) {
    // 5 x 5 to 2 x 2: the middle row and column are shared half and half between two result
    // pixels, so every result is the area mean of 2.5 x 2.5 source pixels.
    CPicture p(5, 5, 24, IMAGE_BMP);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            p.SetColourAt(x, y, {uint8_t(40 * x), uint8_t(40 * y), uint8_t(9 * x + 45 * y), 0},
                          false);
    // Every channel is linear in x and y, so each area mean equals the channel's value at the mean
    // coordinates mx and my.
    ASSERT_TRUE(p.ScaleTo(2, 2, RESAMPLE_DEFAULT, nullptr));
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 2; ++u) {
            // Pixel x covers [x, x + 1): the mean column over [0, 2.5) is (0 + 1 + 2 / 2) / 2.5,
            // over [2.5, 5) it is (2 / 2 + 3 + 4) / 2.5.
            const double mx = u == 0 ? 0.8 : 3.2, my = v == 0 ? 0.8 : 3.2;
            const PictureColour c = p.ColourAt(u, v, false);
            EXPECT_NEAR(c.rgbBlue, 40 * mx, 1) << u << "," << v;
            EXPECT_NEAR(c.rgbGreen, 40 * my, 1) << u << "," << v;
            // For (0, 0): red = 9 x 0.8 + 45 x 0.8 = 43.2.
            EXPECT_NEAR(c.rgbRed, 9 * mx + 45 * my, 1) << u << "," << v;
        }
}
