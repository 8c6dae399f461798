// Turning a picture by any angle (sampled through the interpolation kernels) and the exact
// right-angle turns.
#include "picture/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The side length of the square tiles the quarter turns walk in, which keeps each block's reads
// and writes within a small area of both pictures.
constexpr int kBlock = 64;

// Moves one pixel between pictures of the same bit count, planes included.
class PixelMover {
public:
    // Holds references, so both pictures must outlive the mover. The result must have the source's
    // bit count, because 24-bit pixels are copied as three raw bytes and all others as indices.
    PixelMover(const CPicture& source, CPicture& result) : source_(source), result_(result) {}

    void Move(int sx, int sy, int rx, int ry) const {
        if (source_.BitCount() == 24) {
            std::memcpy(result_.PixelPointerAt(rx, ry), source_.PixelPointerAt(sx, sy), 3);
        } else {
            result_.SetIndexAtUnchecked(rx, ry, source_.IndexAtUnchecked(sx, sy));
        }
        // Alpha is written whenever the source has an alpha plane, but selection only when both
        // pictures have one.
        if (source_.HasAlphaPlane()) result_.SetAlphaAt(rx, ry, source_.AlphaAtUnchecked(sx, sy));
        if (source_.HasSelectionPlane() && result_.HasSelectionPlane())
            result_.SetSelectedAt(rx, ry, source_.SelectionAtUnchecked(sx, sy));
    }

private:
    const CPicture& source_;
    CPicture& result_;
};

} // namespace

bool CPicture::RotateByAngle(float angle, CPicture* target, int kind, int overflow,
                             const PictureColour* replacement, bool rightAngleShortcut,
                             bool keepSize) {
    if (dib_ == nullptr) return false;
    const int width = GetWidth(), height = GetHeight();
    // acos(0) is pi / 2, so this is -angle * pi / 180: degrees converted to radians with the sign
    // flipped. An angle of 90 gives c = 0 and s = -1.
    const float ang = static_cast<float>(-angle * std::acos(0.0) / 90);
    const float c = std::cos(ang), s = std::sin(ang);

    // These are the outer edges of the pixel grid. Pixel centres sit on whole coordinates, so the
    // picture spans -0.5 to width - 0.5.
    FloatPoint corners[4] = {{-0.5f, -0.5f},
                             {width - 0.5f, -0.5f},
                             {-0.5f, height - 0.5f},
                             {width - 0.5f, height - 0.5f}};
    if (!keepSize) {
        // Turns each corner about the centre of pixel (0, 0). With keepSize the corners stay
        // unturned, so the result keeps the source size.
        for (FloatPoint& p : corners)
            p = FloatPoint(p.x * c - p.y * s, p.x * s + p.y * c);
        if (rightAngleShortcut) {
            const FloatPoint& p3 = corners[3];
            // Compares where the far corner landed with where each exact turn would put it. At 90
            // degrees, (x, y) maps to (y, -x), so the corner lands on (height - 0.5, 0.5 - width)
            // and TurnRight takes over.
            if (p3.Distance({height - 0.5f, 0.5f - width}) < 0.25f) return TurnRight(target);
            if (p3.Distance({0.5f - height, width - 0.5f}) < 0.25f) return TurnLeft(target);
            if (p3.Distance({0.5f - width, 0.5f - height}) < 0.25f) return TurnHalf(target);
            if (p3.Distance({width - 0.5f, height - 0.5f}) < 0.25f) {
                if (target != nullptr) target->Copy(*this, true, true, true);
                return true;
            }
        }
    }
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const FloatPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The bounding-box extent rounded to whole pixels. After a 90-degree turn without the
    // shortcut, x spans -0.5 to height - 0.5, so newWidth equals height.
    const int newWidth = static_cast<int>(std::floor(maxX - minX + 0.5f));
    const int newHeight = static_cast<int>(std::floor(maxY - minY + 0.5f));
    // Places the first result pixel so that the result grid is centred in the bounding box. With
    // no turn and width 4, minX = -0.5 and maxX = 3.5, which gives ssx = 0.
    float ssx = (maxX + minX - (newWidth - 1)) * 0.5f;
    float ssy = (maxY + minY - (newHeight - 1)) * 0.5f;
    const float dx = newWidth * 0.5f, dy = newHeight * 0.5f;
    // With keepSize, coordinates are shifted to the picture's middle before the inverse turn and
    // shifted back afterwards by dx and dy. The turn is therefore about the middle, and corners
    // leaving the frame are cut off.
    if (keepSize) {
        ssx -= width * 0.5f;
        ssy -= height * 0.5f;
    }

    CPicture result;
    if (!PrepareResult(result, newWidth, newHeight)) {
        SetLastError(result.LastError());
        return false;
    }
    const PictureColour white = {255, 255, 255, 0};
    // Handed to InterpolatedColourAt along with overflow; white is used when the caller gives
    // none.
    const PictureColour* other = replacement != nullptr ? replacement : &white;
    const bool palette = IsIndexed();
    const bool withAlpha = alpha_ != nullptr;
    for (int y = 0; y < newHeight; ++y) {
        SetProgress(y * 100 / newHeight);
        if (Escape() != 0) break;
        const float v = ssy + y;
        uint8_t* row = result.RowAddress(static_cast<uint32_t>(y));
        for (int x = 0; x < newWidth; ++x) {
            const float u = ssx + x;
            // The inverse turn: each result pixel looks up where it comes from in the source, so
            // every result pixel is sampled exactly once.
            float sx = c * u + s * v, sy = c * v - s * u;
            if (keepSize) {
                sx += dx;
                sy += dy;
            }
            const PictureColour colour = InterpolatedColourAt(sx, sy, kind, overflow, other);
            if (palette) {
                // Indexed results go through SetColourAt. 24-bit rows get their bytes directly,
                // with alpha taken from the sampled colour's rgbReserved.
                result.SetColourAt(x, y, colour, withAlpha);
            } else {
                row[3 * x] = colour.rgbBlue;
                row[3 * x + 1] = colour.rgbGreen;
                row[3 * x + 2] = colour.rgbRed;
                if (withAlpha) result.SetAlphaAt(x, y, colour.rgbReserved);
            }
        }
    }
    return HandOver(result, target);
}

bool CPicture::TurnLeft(CPicture* target) {
    if (dib_ == nullptr) return false;
    // A quarter turn swaps width and height.
    const int newWidth = GetHeight(), newHeight = GetWidth();
    CPicture result;
    // A selection plane is made only when the source has one, so the mover carries the selection
    // across.
    if (!PrepareResult(result, newWidth, newHeight) ||
        (selection_ != nullptr && !result.CreateSelectionPlane())) {
        SetLastError(result.LastError());
        return false;
    }
    const PixelMover mover(*this, result);
    for (int bx = 0; bx < newWidth; bx += kBlock)
        for (int by = 0; by < newHeight; by += kBlock)
            for (int x = bx; x < std::min(newWidth, bx + kBlock); ++x) {
                // Progress is reported only on the first tile row, once per column, so it advances
                // across the width exactly once.
                if (by == 0) SetProgress(x * 100 / newWidth);
                // Result (x, y) takes source (y, newWidth - 1 - x). With a 3 by 2 source, result
                // (0, 0) reads source (0, 1).
                for (int y = by; y < std::min(newHeight, by + kBlock); ++y)
                    mover.Move(y, newWidth - 1 - x, x, y);
            }
    // The selection bounds are mapped by the same quarter turn, so left and right come from the
    // old top and bottom.
    result.info_.selectionLeft = newWidth - info_.selectionTop;
    result.info_.selectionRight = newWidth - info_.selectionBottom;
    result.info_.selectionBottom = info_.selectionLeft;
    result.info_.selectionTop = info_.selectionRight;
    return HandOver(result, target);
}

bool CPicture::TurnRight(CPicture* target) {
    if (dib_ == nullptr) return false;
    const int newWidth = GetHeight(), newHeight = GetWidth();
    CPicture result;
    if (!PrepareResult(result, newWidth, newHeight) ||
        (selection_ != nullptr && !result.CreateSelectionPlane())) {
        SetLastError(result.LastError());
        return false;
    }
    const PixelMover mover(*this, result);
    for (int by = 0; by < newHeight; by += kBlock)
        for (int bx = 0; bx < newWidth; bx += kBlock)
            for (int y = by; y < std::min(newHeight, by + kBlock); ++y) {
                if (bx == 0) SetProgress(y * 100 / newHeight);
                // Result (x, y) takes source (newHeight - 1 - y, x). With a 3 by 2 source, result
                // (0, 0) reads source (2, 0).
                for (int x = bx; x < std::min(newWidth, bx + kBlock); ++x)
                    mover.Move(newHeight - 1 - y, x, x, y);
            }
    result.info_.selectionLeft = info_.selectionBottom;
    result.info_.selectionRight = info_.selectionTop;
    result.info_.selectionBottom = newHeight - info_.selectionRight;
    result.info_.selectionTop = newHeight - info_.selectionLeft;
    return HandOver(result, target);
}

bool CPicture::TurnHalf(CPicture* target) {
    if (dib_ == nullptr) return false;
    const int width = GetWidth(), height = GetHeight();
    CPicture result;
    // The size is unchanged, and no selection plane is made, so the mover skips selection for this
    // turn.
    if (!PrepareResult(result, width, height)) {
        SetLastError(result.LastError());
        return false;
    }
    const PixelMover mover(*this, result);
    for (int y = 0; y < height; ++y) {
        SetProgress(y * 100 / height);
        // Each pixel moves to the point mirrored through the picture's middle on both axes.
        for (int x = 0; x < width; ++x)
            mover.Move(x, y, width - 1 - x, height - 1 - y);
    }
    return HandOver(result, target);
}
