// Pictures onto device contexts (blended, keyed or stretched) and from GDI bitmaps.
#include "picture/picture.h"

#include "platform/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A 24-bit bottom-up DIB section in a memory DC compatible with a target, for one paint box.
class PaintBuffer {
public:
    // An empty box (either side 0 or less), or a failed DC or section, leaves bits_ null, which
    // Valid reports; callers then draw nothing.
    PaintBuffer(win::HDC target, int width, int height) {
        if (width <= 0 || height <= 0) return;
        info_.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
        info_.bmiHeader.biWidth = width;
        info_.bmiHeader.biHeight = height;
        info_.bmiHeader.biPlanes = 1;
        info_.bmiHeader.biBitCount = 24;
        info_.bmiHeader.biCompression = win::BI_RGB;
        dc_ = win::CreateCompatibleDC(target);
        if (dc_ == nullptr) return;
        void* bits = nullptr;
        section_ = win::CreateDIBSection(dc_, &info_, win::DIB_RGB_COLORS, &bits, nullptr, 0);
        if (section_ == nullptr) return;
        previous_ = win::SelectObject(dc_, section_);
        bits_ = static_cast<uint8_t*>(bits);
        // Rows are padded to 4 bytes. For width 5, (5 * 24 + 31) / 32 * 4 gives 16 bytes: 15 of
        // pixels and 1 of padding.
        stride_ = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
    }
    ~PaintBuffer() {
        // The section is taken out of the DC before it is deleted, since GDI does not delete a
        // bitmap that is still selected into a DC.
        if (previous_ != nullptr) win::SelectObject(dc_, previous_);
        if (section_ != nullptr) win::DeleteObject(section_);
        if (dc_ != nullptr) win::DeleteDC(dc_);
    }
    PaintBuffer(const PaintBuffer&) = delete;
    PaintBuffer& operator=(const PaintBuffer&) = delete;

    bool Valid() const { return bits_ != nullptr; }
    win::HDC Dc() const { return dc_; }
    // Pixel (x, y) with y counted from the bottom row.
    uint8_t* At(int x, int y) const { return bits_ + stride_ * y + 3 * static_cast<size_t>(x); }
    // Copies every row of the buffer to the target, unstretched, with its top-left corner at (x,
    // y).
    void PaintOnto(win::HDC target, int x, int y) const {
        const int width = info_.bmiHeader.biWidth, height = info_.bmiHeader.biHeight;
        win::SetDIBitsToDevice(target, x, y, static_cast<win::DWORD>(width),
                               static_cast<win::DWORD>(height), 0, 0, 0,
                               static_cast<win::UINT>(height), bits_, &info_, win::DIB_RGB_COLORS);
    }

private:
    win::BITMAPINFO info_{};
    win::HDC dc_ = nullptr;
    win::HBITMAP section_ = nullptr;
    win::HGDIOBJ previous_ = nullptr;
    uint8_t* bits_ = nullptr;
    size_t stride_ = 0;
};

// A memory DC holding a bitmap, restored and deleted on leaving.
class MemoryBitmap {
public:
    // Takes ownership of the bitmap, which is deleted on leaving even when selecting it failed.
    MemoryBitmap(win::HDC target, win::HBITMAP bitmap) : bitmap_(bitmap) {
        dc_ = win::CreateCompatibleDC(target);
        if (dc_ != nullptr && bitmap_ != nullptr) previous_ = win::SelectObject(dc_, bitmap_);
    }
    ~MemoryBitmap() {
        if (previous_ != nullptr) win::SelectObject(dc_, previous_);
        if (bitmap_ != nullptr) win::DeleteObject(bitmap_);
        if (dc_ != nullptr) win::DeleteDC(dc_);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    // A null bitmap or a failed selection leaves previous_ null, so Valid is false.
    bool Valid() const { return dc_ != nullptr && previous_ != nullptr; }
    win::HDC Dc() const { return dc_; }

private:
    win::HBITMAP bitmap_;
    win::HDC dc_ = nullptr;
    win::HGDIOBJ previous_ = nullptr;
};

// Compares all four bytes, rgbReserved included, so a colour matches the key only when that byte
// matches too.
bool sameQuad(const PictureColour& a, const PictureColour& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

bool CPicture::CreateFromBitmap(win::HBITMAP bitmap, win::HPALETTE palette) {
    // Any old image is freed first. The new image takes the bitmap's width, height and bits per
    // pixel.
    if (!FreeData() || bitmap == nullptr) return false;
    win::BITMAP record{};
    if (win::GetObject(bitmap, sizeof record, &record) == 0) return false;
    if (Create(record.bmWidth, record.bmHeight, record.bmBitsPixel, IMAGE_ANY) == nullptr)
        return false;
    win::HDC screen = win::GetDC(nullptr);
    if (screen == nullptr) return false;
    // A given palette is realized on the screen DC so that GetDIBits maps palette bitmaps through
    // it.
    if (palette != nullptr) {
        win::SelectPalette(screen, palette, win::FALSE);
        win::RealizePalette(screen);
    }
    // The header is copied to the start of dib_ so that GetDIBits reads the wanted layout from it
    // and writes the pixels at RowAddress(0).
    std::memcpy(dib_, &header_, sizeof header_);
    const int lines =
        win::GetDIBits(screen, bitmap, 0, static_cast<win::UINT>(GetHeight()), RowAddress(0),
                       reinterpret_cast<win::BITMAPINFO*>(dib_), win::DIB_RGB_COLORS);
    win::ReleaseDC(nullptr, screen);
    // GetDIBits returns the number of lines it copied, so 0 means failure.
    if (lines == 0) {
        SetLastError("GetDIBits failed");
        return false;
    }
    return true;
}

// Returns 0 when drawing cannot start: no image, no DC, a zero size, a disabled picture or a
// failed SaveDC. Otherwise it returns 1, even when the clipped paint box turns out empty.
int CPicture::DrawToDC(win::HDC dc, int x, int y, int cx, int cy, const win::RECT* clip,
                       bool smooth) {
    if (dib_ == nullptr || dc == nullptr || cx == 0 || cy == 0 || !info_.enabled) return 0;
    const int width = GetWidth(), height = GetHeight();
    // A negative size means the picture's own size in that direction.
    if (cx < 0) cx = width;
    if (cy < 0) cy = height;
    const bool transparent = info_.transparentIndex >= 0;
    const bool withAlpha = alpha_ != nullptr;
    const bool paletteAlpha = info_.paletteAlpha;

    const int saved = win::SaveDC(dc);
    if (saved == 0) return 0;
    // The clip is combined with the DC's current region, and the SaveDC above lets RestoreDC undo
    // it.
    if (clip != nullptr) {
        win::HRGN region = win::CreateRectRgnIndirect(clip);
        win::ExtSelectClipRgn(dc, region, win::RGN_AND);
        win::DeleteObject(region);
    }
    win::RECT box{};
    win::GetClipBox(dc, &box);
    win::RECT paint;
    // paint is the destination rectangle cut to the clip box. Each edge is clamped into the box,
    // so a picture lying wholly outside gives zero width or height, and the PaintBuffer below
    // becomes invalid.
    paint.top = std::min(box.bottom, std::max(box.top, y));
    paint.left = std::min(box.right, std::max(box.left, x));
    paint.right = std::max(box.left, std::min(box.right, x + cx));
    paint.bottom = std::max(box.top, std::min(box.bottom, y + cy));
    const int destWidth = paint.right - paint.left, destHeight = paint.bottom - paint.top;

    // Source pixels per destination pixel: width 100 drawn at cx 200 gives fx 0.5, and drawn at 50
    // gives 2.
    const float fx = static_cast<float>(width) / cx, fy = static_cast<float>(height) / cy;
    const bool sameSize = cx == width && cy == height;
    std::memcpy(dib_, &header_, sizeof header_);

    // Source position of paint-box pixel (xx, yy), yy counted from the paint box's bottom row.
    // The source index is clamped: float rounding at large enlargements may reach the edge.
    auto sourceOf = [&](int xx, int yy, float& dx, float& dy, int& sx, int& sy) {
        // Rows run bottom-up. With height 50, cy 100, y 0 and paint.bottom 100, yy 0 gives dy = 50
        // - 100 * 0.5 = 0, and yy 99 gives 49.5, so sy is 49.
        dy = height - (paint.bottom - yy - y) * fy;
        dx = (xx + paint.left - x) * fx;
        sx = std::clamp(static_cast<int>(std::floor(dx)), 0, width - 1);
        sy = std::clamp(static_cast<int>(std::floor(dy)), 0, height - 1);
    };
    // When shrinking on both axes, the source area each destination pixel covers is averaged;
    // otherwise one bilinear sample is taken. The half-pixel shift moves the sample to pixel
    // centres.
    auto smoothColour = [&](float dx, float dy) {
        if (fx > 1 && fy > 1)
            return AreaAveragedColourAt(dx - 0.5f, dy - 0.5f, fx, fy, INTERPOLATE_BILINEAR,
                                        OVERFLOW_CLAMP, nullptr);
        return InterpolatedColourAt(dx - 0.5f, dy - 0.5f, INTERPOLATE_BILINEAR, OVERFLOW_CLAMP,
                                    nullptr);
    };

    // Opaque pictures: at the same size they go straight to the DC; otherwise each paint-box pixel
    // is computed into a buffer and copied out.
    if (!transparent && !withAlpha && !paletteAlpha) {
        if (sameSize) {
            win::SetStretchBltMode(dc, win::COLORONCOLOR);
            win::SetDIBitsToDevice(dc, x, y, static_cast<win::DWORD>(cx),
                                   static_cast<win::DWORD>(cy), 0, 0, 0, static_cast<win::UINT>(cy),
                                   RowAddress(0), reinterpret_cast<const win::BITMAPINFO*>(dib_),
                                   win::DIB_RGB_COLORS);
        } else {
            const PaintBuffer buffer(dc, destWidth, destHeight);
            if (buffer.Valid()) {
                for (int yy = 0; yy < destHeight; ++yy)
                    for (int xx = 0; xx < destWidth; ++xx) {
                        float dx, dy;
                        int sx, sy;
                        sourceOf(xx, yy, dx, dy, sx, sy);
                        // Without smooth, the nearest source pixel is taken.
                        const PictureColour c =
                            smooth ? smoothColour(dx, dy) : ColourAtUnchecked(sx, sy, false);
                        uint8_t* out = buffer.At(xx, yy);
                        out[0] = c.rgbBlue;
                        out[1] = c.rgbGreen;
                        out[2] = c.rgbRed;
                    }
                buffer.PaintOnto(dc, paint.left, paint.top);
            }
        }
    } else {
        // Pictures with a transparent key, an alpha plane or palette alpha are blended over what
        // the DC already shows.
        const PaintBuffer buffer(dc, destWidth, destHeight);
        if (buffer.Valid()) {
            // The buffer starts as a copy of the target's pixels under the paint box, so skipped
            // pixels keep what was already there.
            win::BitBlt(buffer.Dc(), 0, 0, destWidth, destHeight, dc, paint.left, paint.top,
                        win::SRCCOPY);
            const PictureColour key = info_.transparentColour;
            for (int yy = 0; yy < destHeight; ++yy)
                for (int xx = 0; xx < destWidth; ++xx) {
                    float dx = 0, dy = 0;
                    int sx, sy;
                    if (sameSize) {
                        // At the same size, the source pixel is found by offset alone, and the row
                        // flips because the buffer is bottom-up.
                        sx = std::clamp(paint.left - x + xx, 0, width - 1);
                        sy = std::clamp(height - paint.bottom + y + yy, 0, height - 1);
                    } else {
                        sourceOf(xx, yy, dx, dy, sx, sy);
                    }
                    int a = withAlpha ? AlphaAtUnchecked(sx, sy) : 255;
                    // alphaMaximum scales every alpha. At 255 the value is kept; at 127, an alpha
                    // of 255 becomes 255 * 128 >> 8 = 127.
                    a = (a * (info_.alphaMaximum + 1)) >> 8;
                    const bool interpolate = smooth && !sameSize;
                    PictureColour c;
                    // For indexed pictures, the key is tested on the nearest pixel's index even
                    // when the colour itself is interpolated, and palette alpha scales a in the
                    // same way.
                    if (IsIndexed()) {
                        const uint8_t ci = IndexAtUnchecked(sx, sy);
                        c = interpolate ? smoothColour(dx, dy) : PaletteEntry(ci);
                        if (paletteAlpha) a = (a * (PaletteEntry(ci).rgbReserved + 1)) >> 8;
                        if (transparent && ci == info_.transparentIndex) continue;
                    } else {
                        c = interpolate ? smoothColour(dx, dy) : ColourAtUnchecked(sx, sy, false);
                        // For other pictures, the possibly interpolated colour is compared with
                        // the key colour.
                        if (transparent && sameQuad(c, key)) continue;
                    }
                    if (a == 0) continue;
                    uint8_t* out = buffer.At(xx, yy);
                    const uint8_t channels[3] = {c.rgbBlue, c.rgbGreen, c.rgbRed};
                    // Blends by a / 256: a = 128 over a target of 200 with a channel of 0 gives
                    // 200 * 127 >> 8 = 99. An a of 255 copies the channel exactly.
                    for (int k = 0; k < 3; ++k)
                        out[k] =
                            a == 255
                                ? channels[k]
                                : static_cast<uint8_t>((out[k] * (255 - a) + channels[k] * a) >> 8);
                }
            buffer.PaintOnto(dc, paint.left, paint.top);
        }
    }
    // Undoes the clip region and stretch mode set above.
    win::RestoreDC(dc, saved);
    return 1;
}

// Returns the same way as DrawToDC but stretches with GDI alone, ignoring alpha. A transparent
// index of 0 or more selects the masked path, which works by the key colour.
int CPicture::StretchToDC(win::HDC dc, int x, int y, int cx, int cy) {
    if (dib_ == nullptr || dc == nullptr || cx == 0 || cy == 0 || !info_.enabled) return 0;
    const int width = GetWidth(), height = GetHeight();
    if (cx < 0) cx = width;
    if (cy < 0) cy = height;
    const int saved = win::SaveDC(dc);
    if (saved == 0) return 0;
    std::memcpy(dib_, &header_, sizeof header_);
    const auto* info = reinterpret_cast<const win::BITMAPINFO*>(dib_);
    if (info_.transparentIndex < 0) {
        win::SetStretchBltMode(dc, win::COLORONCOLOR);
        win::StretchDIBits(dc, x, y, cx, cy, 0, 0, width, height, RowAddress(0), info,
                           win::DIB_RGB_COLORS, win::SRCCOPY);
    } else {
        const win::RECT target = {x, y, x + cx, y + cy};
        if (win::RectVisible(dc, &target)) {
            // The mask reaches the target through its text and background colours: black and
            // white here, whatever the caller left set.
            win::SetTextColor(dc, win::RGB(0, 0, 0));
            win::SetBkColor(dc, win::RGB(255, 255, 255));
            // Both bitmaps are at the picture's own size; the stretching happens in the three
            // StretchBlt calls.
            const MemoryBitmap image(dc, win::CreateCompatibleBitmap(dc, width, height));
            const MemoryBitmap mask(dc, win::CreateBitmap(width, height, 1, 1, nullptr));
            if (image.Valid() && mask.Valid()) {
                win::SetStretchBltMode(image.Dc(), win::COLORONCOLOR);
                win::StretchDIBits(image.Dc(), 0, 0, width, height, 0, 0, width, height,
                                   RowAddress(0), info, win::DIB_RGB_COLORS, win::SRCCOPY);
                const PictureColour key = TransparentColour();
                // Copying colour to a monochrome bitmap sets pixels equal to the source DC's
                // background colour to 1 and all others to 0. The mask is therefore white exactly
                // where the picture shows the transparent colour.
                win::SetBkColor(image.Dc(), win::RGB(key.rgbRed, key.rgbGreen, key.rgbBlue));
                win::BitBlt(mask.Dc(), 0, 0, width, height, image.Dc(), 0, 0, win::SRCCOPY);
                // Invert, mask, invert: where the mask is white, dst ^ img ^ img leaves the target
                // as it was. Where the mask is black, the AND clears the pixel and the second XOR
                // writes the picture.
                win::StretchBlt(dc, x, y, cx, cy, image.Dc(), 0, 0, width, height, win::SRCINVERT);
                win::StretchBlt(dc, x, y, cx, cy, mask.Dc(), 0, 0, width, height, win::SRCAND);
                win::StretchBlt(dc, x, y, cx, cy, image.Dc(), 0, 0, width, height, win::SRCINVERT);
            }
        }
    }
    win::RestoreDC(dc, saved);
    return 1;
}
