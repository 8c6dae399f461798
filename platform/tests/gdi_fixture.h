// A small DIB section with its memory DC for drawing tests; pixels are read straight from the
// section's memory so that the tests check the very bytes drawing changed.
#pragma once

#include "platform/gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gdi_test {

inline win::BITMAPINFO* dibInfo(std::vector<uint8_t>& storage, int width, int height, int bpp,
                                const std::vector<win::RGBQUAD>& palette = {}) {
    // Room for a full 256-entry colour table follows the header, all zeroed, so entries not
    // supplied in `palette` stay black.
    storage.assign(sizeof(win::BITMAPINFOHEADER) + 256 * sizeof(win::RGBQUAD), 0);
    auto* info = reinterpret_cast<win::BITMAPINFO*>(storage.data());
    info->bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<win::WORD>(bpp);
    info->bmiHeader.biCompression = win::BI_RGB;
    // A `biClrUsed` of zero, as with an empty palette, asks GDI for the full table size the bit
    // depth allows.
    info->bmiHeader.biClrUsed = static_cast<win::DWORD>(palette.size());
    if (!palette.empty())
        std::memcpy(info->bmiColors, palette.data(), palette.size() * sizeof(win::RGBQUAD));
    return info;
}

// A DIB section selected into a memory DC. `height` < 0 makes it top-down.
class Canvas {
public:
    // `storage` only has to live through CreateDIBSection, which copies the header and sets `bits`
    // to the section's pixel memory; the signed `height` goes into the header as given, so a
    // negative value yields a top-down section.
    Canvas(int width, int height, int bpp = 24, win::COLORREF fill = 0xFFFFFF,
           const std::vector<win::RGBQUAD>& palette = {})
        : width_(width), height_(height < 0 ? -height : height), bpp_(bpp), topDown_(height < 0) {
        std::vector<uint8_t> storage;
        dc = win::CreateCompatibleDC(nullptr);
        bitmap =
            win::CreateDIBSection(dc, dibInfo(storage, width, height, bpp, palette),
                                  win::DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old_ = win::SelectObject(dc, bitmap);
        // DIB rows are padded to whole 32-bit words: width 5 at 24 bpp gives (120 + 31) / 32 = 4
        // words, so 16 bytes per row.
        stride_ = ((width * bpp + 31) / 32) * 4;
        // Passing CLR_INVALID skips the fill and leaves the pixels as CreateDIBSection handed them
        // over.
        if (fill != win::CLR_INVALID) {
            win::HBRUSH brush = win::CreateSolidBrush(fill);
            // Uses the positive `height_` so top-down canvases are filled too.
            const win::RECT all = {0, 0, width, height_};
            win::FillRect(dc, &all, brush);
            win::DeleteObject(brush);
        }
    }
    ~Canvas() {
        // The original object is selected back first, because GDI will not delete a bitmap that is
        // still selected into a DC.
        win::SelectObject(dc, old_);
        win::DeleteObject(bitmap);
        win::DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint8_t* row(int y) const {
        // Bottom-up sections store the last row first: with height 4, y = 0 maps to memory row 3.
        return bits + static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * stride_;
    }
    // The colour at (x, y), top-left origin, for 24 and 32 bits; the raw index otherwise.
    uint32_t at(int x, int y) const {
        const uint8_t* r = row(y);
        switch (bpp_) {
        case 24:
            return win::RGB(r[3 * x + 2], r[3 * x + 1], r[3 * x]);
        case 32:
            return win::RGB(r[4 * x + 2], r[4 * x + 1], r[4 * x]);
        case 8:
            return r[x];
        case 4:
            // At 4 bpp the high nibble holds the even pixel: x = 3 reads the low nibble of byte 1.
            return (x & 1) ? (r[x / 2] & 0x0F) : (r[x / 2] >> 4);
        default:
            // Any other depth is read as 1 bpp, most significant bit first: x = 10 reads bit 5 of
            // byte 1.
            return (r[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    // Rows of '#' (pixel equal to `ink`) and '.', for readable expectations.
    std::vector<std::string> picture(uint32_t ink, int x0 = 0, int y0 = 0, int w = -1,
                                     int h = -1) const {
        // A negative size means up to the right or bottom edge, measured from `x0` or `y0`.
        if (w < 0) w = width_ - x0;
        if (h < 0) h = height_ - y0;
        std::vector<std::string> out;
        for (int y = y0; y < y0 + h; ++y) {
            std::string line;
            for (int x = x0; x < x0 + w; ++x)
                line += at(x, y) == ink ? '#' : '.';
            out.push_back(line);
        }
        return out;
    }
    // Matches go through `at`, so below 24 bpp `value` is a palette index, not a colour.
    int count(uint32_t value) const {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                n += at(x, y) == value;
        return n;
    }
    // The bounding box of the pixels equal to `value` ({0,0,0,0} when none).
    win::RECT box(uint32_t value) const {
        // The box starts inverted, so the first match sets all four edges and later ones only
        // widen it.
        win::RECT r = {width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (at(x, y) == value) {
                    r.left = std::min<win::LONG>(r.left, x);
                    r.top = std::min<win::LONG>(r.top, y);
                    r.right = std::max<win::LONG>(r.right, x + 1);
                    r.bottom = std::max<win::LONG>(r.bottom, y + 1);
                }
        // `right` can only stay 0 when no pixel matched.
        if (r.right == 0) return {0, 0, 0, 0};
        return r;
    }

    win::HDC dc = nullptr;
    win::HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;

private:
    int width_, height_, bpp_;
    bool topDown_;
    int stride_ = 0;
    win::HGDIOBJ old_ = nullptr;
};

} // namespace gdi_test
