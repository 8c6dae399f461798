// Pixel memory of a bitmap in DIB layout (rows padded to 4 bytes, bottom-up or top-down) and
// pixel access in colour values (0x00BBGGRR). Also serves as a read-only view over a caller's
// DIB for StretchDIBits and SetDIBitsToDevice.
#pragma once

#include "platform/gdi/handles.h"
#include "platform/gdi/raw_pixels.h"
#include "platform/gdi_types.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::gdi {

// Pictures and sections above this many bytes are refused before anything is allocated.
constexpr uint64_t pictureMemoryLimit = 0x10000000;

uint64_t dibStride(int64_t width, int bitsPerPixel);

struct Surface : Object {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;
    bool topDown = false;
    // A device-dependent monochrome bitmap: blits convert to and from it with the text and
    // background colours instead of a colour table.
    bool monochrome = false;
    bool dibSection = false;
    win::DWORD compression = win::BI_RGB;
    win::DWORD masks[3] = {0, 0, 0};
    std::vector<win::RGBQUAD> palette;
    std::unique_ptr<uint8_t[]> memory;
    uint8_t* bits = nullptr;
    const uint8_t* readBits = nullptr;
    Id selectedIn = 0;

    // The memory row of the image row y counted from the top.
    uint8_t* row(int y) const {
        return bits + static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
    }
    const uint8_t* readRow(int y) const {
        return readBits + static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
    }
    bool indexed() const { return bitsPerPixel <= 8; }
    win::COLORREF get(int x, int y) const;
    void set(int x, int y, win::COLORREF color);
    // Sets every pixel of the rectangle (inside the surface) as `set` would.
    void fill(int left, int top, int width, int height, win::COLORREF color);
    // The raw value `set` writes for a colour.
    uint32_t valueOf(win::COLORREF color) const;
    // The raw value of a pixel (palette index, or the colour for deeper formats).
    uint32_t index(int x, int y) const;
    // Inline: one-pixel lines write through it pixel by pixel.
    void setIndex(int x, int y, uint32_t value);
    uint32_t nearestIndex(win::COLORREF color) const;

private:
    mutable win::COLORREF cachedColor_ = win::CLR_INVALID;
    mutable uint32_t cachedIndex_ = 0;
    bool fillUpwards_ = false;
};

inline void Surface::setIndex(int x, int y, uint32_t value) {
    withPixelWriter(bitsPerPixel, value, [this, x, y](auto put) { put(row(y), x); });
}

// A zero-filled surface of the given format; null when the size is bad or over the limit.
std::shared_ptr<Surface> makeSurface(int width, int height, int bitsPerPixel, bool topDown);
// A read-only view over a caller's DIB; null for formats that cannot be read (compressed, or a
// depth other than 1, 4, 8, 16, 24, 32) or a size over the limit.
std::shared_ptr<Surface> viewDib(const win::BITMAPINFO* info, const void* bits, win::UINT usage);

inline win::COLORREF quadColor(const win::RGBQUAD& q) {
    return win::RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

} // namespace platform::gdi
