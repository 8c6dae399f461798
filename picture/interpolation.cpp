// Colours at fractional positions: what lies outside the picture, point reads through the
// kernels and averages over an area.
#include "picture/kernels.h"
#include "picture/picture.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The default outside colour when no replacement is given: white, with rgbReserved 0.
constexpr PictureColour kDefaultReplacement = {255, 255, 255, 0};

// Float to int, truncated toward zero; positions far outside any picture stay far outside.
int truncated(float v) {
    // A NaN fails the first test and lands at the low bound; the bounds keep the float-to-int cast
    // defined.
    if (!(v > -1e9f)) return -1000000000;
    if (v > 1e9f) return 1000000000;
    return static_cast<int>(v);
}

// Truncation toward zero, one less for negative values (-1.0 gives -2, as the sampling expects).
int cellOf(float v) {
    // Examples: 2.7 gives 2, and -0.5 gives 0 - 1 = -1.
    return truncated(v) - (v < 0 ? 1 : 0);
}

// A NaN or negative value gives 0; values from 255 up give 255.
uint8_t clampedByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(v);
}

// Weighted channel sums; Clamped divides by the total weight and keeps alpha only when asked,
// otherwise 0.
struct Sums {
    float red = 0, green = 0, blue = 0, alpha = 0;
    void Add(const PictureColour& c, float weight) {
        CPicture::AddAveragedPixel(c, weight, red, green, blue, alpha);
    }
    PictureColour Clamped(float divisor, bool withAlpha) const {
        return {clampedByte(blue / divisor), clampedByte(green / divisor),
                clampedByte(red / divisor), withAlpha ? clampedByte(alpha / divisor) : uint8_t(0)};
    }
};

} // namespace

// Wrap, clamp and mirror bring the coordinates inside; any other kind leaves them as they are.
// With width 10, wrap maps -1 to 9, while mirror maps -3 to 3 and 12 to 10 - 2 - 1 = 7.
void CPicture::OverflowCoordinates(int& x, int& y, int kind) const {
    const int width = GetWidth(), height = GetHeight();
    // Coordinates already inside, or a picture with no pixels, are left unchanged.
    if (IsInside(x, y) || width <= 0 || height <= 0) return;
    auto apply = [kind](int& v, int size) {
        switch (kind) {
        case OVERFLOW_WRAP:
            v %= size;
            if (v < 0) v += size;
            break;
        case OVERFLOW_CLAMP:
            v = std::clamp(v, 0, size - 1);
            break;
        case OVERFLOW_MIRROR:
            if (v < 0)
                v = static_cast<int>((-static_cast<int64_t>(v)) % size);
            else if (v >= size)
                v = size - (v % size) - 1;
            break;
        default:
            break;
        }
    };
    apply(x, width);
    apply(y, height);
}

// The float version of the same mapping. Any non-finite result, such as fmod of an infinity, is
// reset to 0.
void CPicture::OverflowCoordinatesF(float& x, float& y, int kind) const {
    const int width = GetWidth(), height = GetHeight();
    if (width <= 0 || height <= 0) return;
    if (x >= 0 && x < width && y >= 0 && y < height) return;
    auto apply = [kind](float& v, int size) {
        const float s = static_cast<float>(size);
        switch (kind) {
        case OVERFLOW_WRAP:
            v = std::fmod(v, s);
            if (v < 0) v += s;
            break;
        case OVERFLOW_CLAMP:
            v = std::clamp(v, 0.0f, s - 1);
            break;
        case OVERFLOW_MIRROR:
            if (v < 0)
                v = std::fmod(-v, s);
            else if (v >= s)
                v = s - std::fmod(v, s) - 1;
            break;
        default:
            break;
        }
        if (!std::isfinite(v)) v = 0;
    };
    apply(x, width);
    apply(y, height);
}

PictureColour CPicture::OverflowColourAt(int x, int y, int kind,
                                         const PictureColour* replacement) const {
    const PictureColour other = replacement != nullptr ? *replacement : kDefaultReplacement;
    // Without pixel data the replacement colour is returned for every position.
    if (dib_ == nullptr) return other;
    if (IsInside(x, y)) return ColourAt(x, y, true);
    switch (kind) {
    case OVERFLOW_BACKGROUND:
        return IsTransparent() ? TransparentColour() : other;
    case OVERFLOW_TRANSPARENT:
        // With an alpha plane, a transparent outside pixel is the replacement with alpha 0;
        // without one, it is the transparent key colour or the replacement.
        if (alpha_ != nullptr) {
            PictureColour c = other;
            c.rgbReserved = 0;
            return c;
        }
        return IsTransparent() ? TransparentColour() : other;
    case OVERFLOW_WRAP:
    case OVERFLOW_CLAMP:
    case OVERFLOW_MIRROR:
        // The coordinates are mapped inside and the pixel there is read.
        OverflowCoordinates(x, y, kind);
        return ColourAt(x, y, true);
    default:
        return other;
    }
}

PictureColour CPicture::InterpolatedColourAt(float x, float y, int kind, int overflow,
                                             const PictureColour* replacement) const {
    // Nearest adds 0.5 and truncates toward zero, so 2.6 reads pixel 3 and -0.7 reads pixel 0.
    if (kind == INTERPOLATE_NEAREST)
        return OverflowColourAt(truncated(x + 0.5f), truncated(y + 0.5f), overflow, replacement);
    if (kind == INTERPOLATE_LANCZOS) return LanczosColourAt(x, y, overflow, replacement);
    // The two kernel ranges go to the 4x4 kernel path; any kind not named here falls back to
    // bilinear.
    if ((kind >= INTERPOLATE_BSPLINE && kind <= INTERPOLATE_KEYS_CUBIC) ||
        (kind >= INTERPOLATE_BOX && kind <= INTERPOLATE_POWER))
        return KernelColourAt(x, y, kind, overflow, replacement);
    return BilinearColourAt(x, y, overflow, replacement);
}

PictureColour CPicture::BilinearColourAt(float x, float y, int overflow,
                                         const PictureColour* replacement) const {
    const int width = GetWidth(), height = GetHeight();
    int xi = cellOf(x), yi = cellOf(y);
    // The 2x2 taps lie wholly outside here. Constant-colour overflow kinds return their colour at
    // once through a point that is always outside, while the others map the position inside and
    // recompute the cell.
    if (xi < -1 || xi >= width || yi < -1 || yi >= height) {
        if (overflow >= OVERFLOW_COLOUR && overflow <= OVERFLOW_TRANSPARENT)
            return OverflowColourAt(-999, -999, overflow, replacement);
        OverflowCoordinatesF(x, y, overflow);
        xi = cellOf(x);
        yi = cellOf(y);
    }
    const bool withAlpha = alpha_ != nullptr;
    // Near the borders, for indexed pictures or without pixel data, four guarded reads are
    // weighted by the fractions t and u.
    if (xi + 1 >= width || xi < 0 || yi + 1 >= height || yi < 0 || IsIndexed() || dib_ == nullptr) {
        const float t = x - xi, u = y - yi;
        Sums s;
        s.Add(OverflowColourAt(xi, yi, overflow, replacement), (1 - t) * (1 - u));
        s.Add(OverflowColourAt(xi + 1, yi, overflow, replacement), t * (1 - u));
        s.Add(OverflowColourAt(xi, yi + 1, overflow, replacement), u * (1 - t));
        s.Add(OverflowColourAt(xi + 1, yi + 1, overflow, replacement), t * u);
        return s.Clamped(1, withAlpha);
    }
    // The fast path uses weights in 1/256 steps that always sum to 256. For example, ax = 64 and
    // ay = 128 give w4 = 32, w2 = 32, w3 = 96 and w1 = 96.
    const int ax = static_cast<int>((x - xi) * 256), ay = static_cast<int>((y - yi) * 256);
    const int w4 = (ax * ay) >> 8, w2 = ax - w4, w3 = ay - w4, w1 = 256 - ax - ay + w4;
    // Pixels are 3 bytes each, and p12 and p22 come from row yi + 1.
    const uint8_t* p11 = RowAddress(static_cast<uint32_t>(yi)) + 3 * xi;
    const uint8_t* p12 = RowAddress(static_cast<uint32_t>(yi + 1)) + 3 * xi;
    const uint8_t* p21 = p11 + 3;
    const uint8_t* p22 = p12 + 3;
    auto mix = [&](int a, int b, int c, int d) {
        return static_cast<uint8_t>((w1 * a + w2 * b + w3 * c + w4 * d) >> 8);
    };
    PictureColour result{mix(p11[0], p21[0], p12[0], p22[0]), mix(p11[1], p21[1], p12[1], p22[1]),
                         mix(p11[2], p21[2], p12[2], p22[2]), 0};
    // Alpha is mixed from the plane with the same four weights.
    if (withAlpha)
        result.rgbReserved = mix(AlphaAtUnchecked(xi, yi), AlphaAtUnchecked(xi + 1, yi),
                                 AlphaAtUnchecked(xi, yi + 1), AlphaAtUnchecked(xi + 1, yi + 1));
    return result;
}

PictureColour CPicture::KernelColourAt(float x, float y, int kind, int overflow,
                                       const PictureColour* replacement) const {
    const int width = GetWidth(), height = GetHeight();
    int xi = cellOf(x), yi = cellOf(y);
    // The 4x4 taps cover columns xi - 1 to xi + 2 and rows yi - 1 to yi + 2; this test catches
    // positions where all of them are outside.
    if (xi + 2 < 0 || xi - 1 >= width || yi + 2 < 0 || yi - 1 >= height) {
        if (overflow >= OVERFLOW_COLOUR && overflow <= OVERFLOW_TRANSPARENT)
            return OverflowColourAt(-999, -999, overflow, replacement);
        OverflowCoordinatesF(x, y, overflow);
        xi = cellOf(x);
        yi = cellOf(y);
    }
    float wx[4], wy[4];
    for (int i = 0; i < 4; ++i) {
        // Each tap is weighted by its signed distance from the sample position.
        wx[i] = KernelWeight(kind, static_cast<float>(xi - 1 + i) - x);
        wy[i] = KernelWeight(kind, static_cast<float>(yi - 1 + i) - y);
    }
    const bool withAlpha = alpha_ != nullptr;
    // Guarded reads are needed when any tap is off the picture or the picture is indexed;
    // otherwise pixels are read unchecked.
    const bool guarded =
        xi + 2 >= width || xi < 1 || yi + 2 >= height || yi < 1 || IsIndexed() || dib_ == nullptr;
    Sums s;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const int px = xi - 1 + i, py = yi - 1 + j;
            s.Add(guarded ? OverflowColourAt(px, py, overflow, replacement)
                          : ColourAtUnchecked(px, py, true),
                  wy[j] * wx[i]);
        }
    return s.Clamped(1, withAlpha);
}

// Lanczos uses 12 taps per axis, from xi - 5 to xi + 6.
PictureColour CPicture::LanczosColourAt(float x, float y, int overflow,
                                        const PictureColour* replacement) const {
    constexpr int kRadius = 6;
    const int width = GetWidth(), height = GetHeight();
    int xi = cellOf(x), yi = cellOf(y);
    if (xi + kRadius < 0 || xi - (kRadius - 1) >= width || yi + kRadius < 0 ||
        yi - (kRadius - 1) >= height) {
        if (overflow >= OVERFLOW_COLOUR && overflow <= OVERFLOW_TRANSPARENT)
            return OverflowColourAt(-999, -999, overflow, replacement);
        OverflowCoordinatesF(x, y, overflow);
        xi = cellOf(x);
        yi = cellOf(y);
    }
    // Direct reads are used only when all 144 taps are inside a non-indexed picture.
    const bool direct = xi - (kRadius - 1) >= 0 && xi + kRadius < width &&
                        yi - (kRadius - 1) >= 0 && yi + kRadius < height && !IsIndexed() &&
                        dib_ != nullptr;
    Sums s;
    for (int j = yi - (kRadius - 1); j <= yi + kRadius; ++j) {
        const float wy = WeightLanczos(static_cast<float>(j) - y, kRadius);
        for (int i = xi - (kRadius - 1); i <= xi + kRadius; ++i) {
            const float w = wy * WeightLanczos(static_cast<float>(i) - x, kRadius);
            s.Add(direct ? ColourAtUnchecked(i, j, true)
                         : OverflowColourAt(i, j, overflow, replacement),
                  w);
        }
    }
    return s.Clamped(1, alpha_ != nullptr);
}

// Averages a width by height box centred on x and y. A box no larger than one pixel each way falls
// back to a point read.
PictureColour CPicture::AreaAveragedColourAt(float x, float y, float width, float height, int kind,
                                             int overflow, const PictureColour* replacement) const {
    if (width <= 1 && height <= 1) return InterpolatedColourAt(x, y, kind, overflow, replacement);
    const float left = x - width / 2, right = x + width / 2;
    const float bottom = y - height / 2, top = y + height / 2;
    // x1 to x2 and y1 to y2 are the pixels whose cells the box touches, found by rounding the box
    // edges.
    const int x1 = truncated(left + 0.5f), x2 = truncated(right + 0.5f);
    const int y1 = truncated(bottom + 0.5f), y2 = truncated(top + 0.5f);
    Sums s;
    if (width > 1 && height > 1) {
        // Edge pixels count by the fraction the box covers: left = 2.2 gives x1 = 2 and tx1 = 2.5
        // - 2.2 = 0.3. Inner pixels count fully.
        const float tx1 = (x1 + 0.5f) - left, tx2 = right - (x2 - 0.5f);
        const float ty1 = (y1 + 0.5f) - bottom, ty2 = top - (y2 - 0.5f);
        auto add = [&](int px, int py, float w) {
            s.Add(OverflowColourAt(px, py, overflow, replacement), w);
        };
        add(x1, y1, tx1 * ty1);
        add(x2, y1, tx2 * ty1);
        add(x1, y2, tx1 * ty2);
        add(x2, y2, tx2 * ty2);
        for (int i = x1 + 1; i < x2; ++i) {
            add(i, y1, ty1);
            add(i, y2, ty2);
        }
        for (int j = y1 + 1; j < y2; ++j) {
            add(x1, j, tx1);
            add(x2, j, tx2);
            for (int i = x1 + 1; i < x2; ++i)
                add(i, j, 1);
        }
    } else {
        // When one side is at most 1, each touched cell adds a point read at the centre of its
        // overlap with the box, weighted by the overlap's area.
        const FloatRect area(left, bottom, right, top);
        for (int j = y1; j <= y2; ++j)
            for (int i = x1; i <= x2; ++i) {
                const FloatRect cell(i - 0.5f, j - 0.5f, i + 0.5f, j + 0.5f);
                const FloatRect overlap = FloatRect::Intersection(area, cell);
                const float weight = overlap.Area();
                if (weight <= 0) continue;
                const FloatPoint centre = overlap.Centre();
                s.Add(InterpolatedColourAt(centre.x, centre.y, kind, overflow, replacement),
                      weight);
            }
    }
    // Dividing by the box area turns the weighted sum into an average.
    return s.Clamped(width * height, alpha_ != nullptr);
}

// rgbReserved is summed as the alpha channel.
void CPicture::AddAveragedPixel(PictureColour colour, float weight, float& red, float& green,
                                float& blue, float& alpha) {
    red += weight * colour.rgbRed;
    green += weight * colour.rgbGreen;
    blue += weight * colour.rgbBlue;
    alpha += weight * colour.rgbReserved;
}
