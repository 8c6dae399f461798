// Giving a picture a new width and height: nearest pixel, bicubic B-spline, box averaging for
// 24-bit shrinking, bilinear otherwise.
#include "picture/kernels.h"
#include "picture/picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Weights are kept in thousandths of a pixel. A source pixel lying wholly inside one result pixel
// adds its channel times 1000, and a split pixel adds its share of the 1000 to each side.
constexpr int64_t kAccuracy = 1000;

// Truncates i * factor and clamps it to the last index, so float rounding cannot step past the
// edge. Shrinking 10 columns to 4 gives a factor of 2.5, and result column 3 reads source column
// 7.
int sourceIndex(int i, float factor, int size) {
    return std::min(size - 1, static_cast<int>(static_cast<float>(i) * factor));
}

// One pass over the source rows with two accumulator rows in thousandths: the current result row
// and the carry into the next one. Accumulators are 64-bit, because a large shrink sums more
// than 2^31 thousandths of a channel.
void boxAverage(CPicture& source, CPicture& result, float xs, float ys) {
    const int width = source.GetWidth(), height = source.GetHeight();
    const int newWidth = result.GetWidth(), newHeight = result.GetHeight();
    // Each result column gets three slots, plus one spare pixel at the end. The split of a
    // straddling pixel writes into the next column at i + 3, which for the last column is the
    // spare slot.
    const size_t length = 3 * static_cast<size_t>(newWidth) + 3;
    std::vector<int64_t> current(length, 0), carry(length, 0);
    // The divisor is the box area xs * ys in thousandths, so a box of one flat colour returns that
    // colour. Shrinking 10 by 10 to 4 by 4 gives scale 6250, and 6.25 white pixels sum to 6250 *
    // 255. The floor of 1 keeps the division defined.
    const int64_t scale = std::max<int64_t>(1, static_cast<int64_t>(xs * 1000 * ys));
    // A source row y lies wholly inside the current result row while y < endY. The row at or past
    // endY straddles the edge, and its share y - endY goes to the next row. With ys = 2.5, rows 0
    // and 1 are whole, row 2 splits 500 to 500, and endY then becomes 4.0.
    float endY = ys - 1;
    int resultRow = 0;
    // Writes a finished sum as an average. The bounds check drops any columns and rows that
    // rounding pushes past the result.
    auto put = [&](int column, int channel, int64_t sum) {
        if (resultRow < newHeight && column < newWidth)
            result.RowAddress(static_cast<uint32_t>(resultRow))[3 * column + channel] =
                static_cast<uint8_t>(sum / scale);
    };
    for (int y = 0; y < height; ++y) {
        source.SetProgress(y * 100 / height);
        if (source.Escape() != 0) break;
        const uint8_t* in = source.RowAddress(static_cast<uint32_t>(y));
        float endX = xs - 1;
        int u = 0;
        size_t i = 0;
        // The whole source row belongs to the current result row, so only the horizontal split is
        // needed and carry is left untouched.
        if (y < endY) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = in + 3 * x;
                // Pixels before the column edge, and any past the last result column, go whole
                // into slot i. Past the last column, i stays on the spare slot, which put never
                // writes.
                if (x < endX || u >= newWidth) {
                    for (int c = 0; c < 3; ++c)
                        current[i + c] += kAccuracy * p[c];
                    continue;
                }
                // wx is this pixel's share of the next column in thousandths, found by the same
                // rule as wy.
                const int64_t wx = static_cast<int64_t>((x - endX) * 1000);
                for (int c = 0; c < 3; ++c) {
                    current[i + c] += (kAccuracy - wx) * p[c];
                    current[i + 3 + c] += wx * p[c];
                }
                i += 3;
                endX += xs;
                ++u;
            }
            continue;
        }
        const int64_t wy = static_cast<int64_t>((y - endY) * 1000);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = in + 3 * x;
            // Pixels inside one column are split only between this result row and the next one.
            if (x < endX || u >= newWidth) {
                for (int c = 0; c < 3; ++c) {
                    current[i + c] += (kAccuracy - wy) * p[c];
                    carry[i + c] += wy * p[c];
                }
                continue;
            }
            // The corner pixel is shared four ways. Once its own share is added, the current
            // column is complete, so it is written before i moves on.
            const int64_t wx = static_cast<int64_t>((x - endX) * 1000);
            for (int c = 0; c < 3; ++c) {
                const int64_t v = p[c];
                current[i] += (kAccuracy - wy) * (kAccuracy - wx) * v / kAccuracy;
                put(u, c, current[i]);
                carry[i] += wy * (kAccuracy - wx) * v / kAccuracy;
                current[i + 3] += (kAccuracy - wy) * wx * v / kAccuracy;
                // This is an assignment, not an addition. After the swap below, carry still holds
                // the finished row's sums, and this corner is this row's first write into the next
                // column's carry slot.
                carry[i + 3] = wy * wx * v / kAccuracy;
                ++i;
            }
            endX += xs;
            ++u;
        }
        // If float rounding puts the last column's edge beyond the final source pixel, the loop
        // ends without writing that column, so it is written here from what it has gathered.
        if (u < newWidth)
            for (int c = 0; c < 3; ++c)
                put(u, c, current[i + c]);
        // The carried shares become the next row's starting sums, and only the first column's
        // carry is cleared, since each later one is assigned at its corner.
        std::swap(current, carry);
        carry[0] = carry[1] = carry[2] = 0;
        ++resultRow;
        endY += ys;
    }
    // After the last source row, or after a cancel, a result row whose lower edge was never
    // reached is written from its partial sums.
    if (resultRow < newHeight)
        for (int u = 0; u < newWidth; ++u)
            for (int c = 0; c < 3; ++c)
                put(u, c, current[3 * u + c]);
}

// Packs red into the low byte, followed by green and blue, which is the Windows COLORREF layout.
// Each channel is masked to one byte so it cannot spill into the next.
win::COLORREF colourref(int red, int green, int blue) {
    return static_cast<win::COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

} // namespace

bool CPicture::ScaleTo(int newWidth, int newHeight, int mode, CPicture* target) {
    // A zero size, or a picture without pixel data, fails without touching target.
    if (newWidth == 0 || newHeight == 0 || dib_ == nullptr) return false;
    const int width = GetWidth(), height = GetHeight();
    // When the size is unchanged, target (if given) receives a copy and this picture stays as it
    // is.
    if (newWidth == width && newHeight == height) {
        if (target != nullptr) target->Copy(*this, true, true, true);
        return true;
    }
    CPicture result;
    if (!PrepareResult(result, newWidth, newHeight)) {
        SetLastError(result.LastError());
        return false;
    }
    // Source pixels per result pixel; a value above 1 means shrinking on that axis.
    const float xs = static_cast<float>(width) / newWidth;
    const float ys = static_cast<float>(height) / newHeight;
    const bool palette = IsIndexed();

    if (mode == RESAMPLE_NEAREST) {
        for (int y = 0; y < newHeight; ++y) {
            SetProgress(y * 100 / newHeight);
            if (Escape() != 0) break;
            const int sy = sourceIndex(y, ys, height);
            for (int x = 0; x < newWidth; ++x)
                result.SetColourAt(x, y, ColourAt(sourceIndex(x, xs, width), sy, false), false);
        }
    } else if (mode == RESAMPLE_BICUBIC) {
        for (int y = 0; y < newHeight; ++y) {
            SetProgress(y * 100 / newHeight);
            if (Escape() != 0) break;
            // The 4 by 4 neighbourhood starts one pixel before floor(fy), and a is the fraction
            // past that point that drives the B-spline weights. The clamps below repeat the edge
            // rows and columns.
            const float fy = y * ys - 0.5f;
            const int iy = static_cast<int>(std::floor(fy));
            const float a = fy - std::floor(fy);
            for (int x = 0; x < newWidth; ++x) {
                const float fx = x * xs - 0.5f;
                const int ix = static_cast<int>(std::floor(fx));
                const float b = fx - std::floor(fx);
                float sum[3] = {0, 0, 0};
                for (int m = -1; m <= 2; ++m) {
                    const int sy = std::clamp(iy + m, 0, height - 1);
                    const float wy = WeightBSpline(static_cast<float>(m) - a);
                    for (int n = -1; n <= 2; ++n) {
                        const int sx = std::clamp(ix + n, 0, width - 1);
                        const float w = wy * WeightBSpline(b - static_cast<float>(n));
                        const PictureColour c = ColourAtUnchecked(sx, sy, false);
                        sum[0] += w * c.rgbBlue;
                        sum[1] += w * c.rgbGreen;
                        sum[2] += w * c.rgbRed;
                    }
                }
                const int blue = static_cast<int>(sum[0]), green = static_cast<int>(sum[1]),
                          red = static_cast<int>(sum[2]);
                // Indexed results take the colour through SetColourAtRef, while 24-bit results get
                // blue, green and red written straight into the row.
                if (palette) {
                    result.SetColourAtRef(x, y, colourref(red, green, blue));
                } else {
                    uint8_t* p = result.RowAddress(static_cast<uint32_t>(y)) + 3 * x;
                    p[0] = static_cast<uint8_t>(blue);
                    p[1] = static_cast<uint8_t>(green);
                    p[2] = static_cast<uint8_t>(red);
                }
            }
        }
    } else if (!palette && newWidth < width && newHeight < height) {
        // Box averaging is used only for 24-bit pictures shrinking on both axes. Indexed pictures,
        // and enlargement on either axis, fall through to bilinear.
        boxAverage(*this, result, xs, ys);
    } else {
        for (int y = 0; y < newHeight; ++y) {
            SetProgress(y * 100 / newHeight);
            if (Escape() != 0) break;
            const float fy = y * ys;
            // With ys = 0.5 and y = 3, fy = 1.5 gives rows iy = 1 and iy1 = 2 with dy = 0.5. On
            // the last row, iy1 is clamped to iy, so the edge row is repeated.
            const int iy = std::min(height - 1, static_cast<int>(fy));
            const int iy1 = std::min(height - 1, iy + 1);
            const float dy = fy - iy;
            for (int x = 0; x < newWidth; ++x) {
                const float fx = x * xs;
                const int ix = std::min(width - 1, static_cast<int>(fx));
                const int ix1 = std::min(width - 1, ix + 1);
                const float dx = fx - ix;
                const PictureColour c1 = ColourAtUnchecked(ix, iy, false);
                const PictureColour c2 = ColourAtUnchecked(ix1, iy, false);
                const PictureColour c3 = ColourAtUnchecked(ix, iy1, false);
                const PictureColour c4 = ColourAtUnchecked(ix1, iy1, false);
                // Interpolates one channel down both columns by dy, then across them by dx, and
                // truncates the result.
                auto channel = [&](uint8_t PictureColour::*field) {
                    const float m1 = c1.*field + (c3.*field - c1.*field) * dy;
                    const float m2 = c2.*field + (c4.*field - c2.*field) * dy;
                    return static_cast<int>(m1 + (m2 - m1) * dx);
                };
                result.SetColourAtRef(x, y,
                                      colourref(channel(&PictureColour::rgbRed),
                                                channel(&PictureColour::rgbGreen),
                                                channel(&PictureColour::rgbBlue)));
            }
        }
    }

    // The alpha plane is always resampled by nearest pixel, whatever mode was used for the
    // colours.
    if (alpha_ != nullptr)
        for (int y = 0; y < newHeight; ++y) {
            const int sy = sourceIndex(y, ys, height);
            for (int x = 0; x < newWidth; ++x)
                result.SetAlphaAt(x, y, AlphaAtUnchecked(sourceIndex(x, xs, width), sy));
        }
    return HandOver(result, target);
}
