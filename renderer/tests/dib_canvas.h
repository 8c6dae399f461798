// A raster canvas for tests that draw through the renderer: a 32-bit top-down DIB section
// selected into a memory DC, with pixel reads at device positions.
#pragma once

#include "platform/gdi.h"

#include <cstddef>
#include <cstdint>

class DibCanvas {
public:
    DibCanvas(int width, int height) : width_(width), height_(height) {
        win::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = win::CreateDIBSection(0, &info, 0, &bits, 0, 0);
        bits_ = static_cast<uint8_t*>(bits);
        dc_ = win::CreateCompatibleDC(0);
        previous_ = win::SelectObject(dc_, bitmap_);
    }
    ~DibCanvas() {
        win::SelectObject(dc_, previous_);
        win::DeleteDC(dc_);
        win::DeleteObject(bitmap_);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    win::HDC dc() const { return dc_; }
    uint8_t* Bits() const { return bits_; }
    // 0x00RRGGBB of the pixel.
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = bits_ + (static_cast<std::size_t>(y) * width_ + x) * 4;
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    // How many pixels in the rectangle (inclusive) are not white.
    int InkIn(int left, int top, int right, int bottom) const {
        int ink = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (Pixel(x, y) != 0xFFFFFF) ++ink;
        return ink;
    }

private:
    int width_, height_;
    win::HBITMAP bitmap_ = 0;
    win::HGDIOBJ previous_ = 0;
    win::HDC dc_ = 0;
    uint8_t* bits_ = nullptr;
};
