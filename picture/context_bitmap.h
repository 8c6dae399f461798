// A drawing surface in memory: a memory device context with a bottom-up DIB section selected,
// so that GDI draws into pixels the program can read directly.
#pragma once

#include "platform/gdi_types.h"

#include <cstdint>

class CContextBitmap {
public:
    // Creation failure shows as a null GetMemDC or GetBitmap.
    CContextBitmap(win::HDC reference, int width, int height, uint8_t bitCount);
    CContextBitmap(const CContextBitmap&) = delete;
    CContextBitmap& operator=(const CContextBitmap&) = delete;

    // Forgets both handles without releasing them.
    virtual void Reset();
    virtual ~CContextBitmap();
    // Bit counts without a colour table (16, 24, 32) give defined colours.
    virtual void Create(win::HDC reference, int width, int height, uint8_t bitCount);
    virtual void Free();
    virtual win::HBITMAP GetBitmap() const { return bitmap_; }
    virtual int GetWidth() const { return header_.biWidth; }
    virtual int GetHeight() const { return header_.biHeight; }
    virtual int GetBitCount() const { return header_.biBitCount; }
    virtual win::HDC GetMemDC() const { return dc_; }
    // The section's pixel rows, bottom row first, each padded to 4 bytes.
    virtual void* GetBits() const { return bits_; }
    virtual void Fill(win::COLORREF colour);
    virtual void StretchDraw(win::HDC target, int x, int y, int width, int height);

private:
    win::HBITMAP bitmap_ = nullptr;
    win::BITMAPINFOHEADER header_{};
    void* bits_ = nullptr;
    win::HDC dc_ = nullptr;
};
