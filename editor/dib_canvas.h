// A drawing surface that both device-context code and Qt can use: a 32-bit top-down DIB section
// selected into its own memory device context. GDI calls draw into the DC; a widget paints the
// same memory through `Image()`. It stands in for a control's canvas handle.
#pragma once

#include "platform/gdi_types.h"

#include <QImage>

class TDibCanvas {
public:
    TDibCanvas() = default;
    ~TDibCanvas();
    TDibCanvas(const TDibCanvas&) = delete;
    TDibCanvas& operator=(const TDibCanvas&) = delete;

    // A new white surface of the size; a size below 1 x 1 leaves the device context without
    // pixels (drawing then does nothing). False when the memory cannot be had.
    bool Resize(int width, int height);
    // The device context; valid from the first Resize to the destructor.
    win::HDC Handle() const { return FDC; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A view of the pixels, valid until the next Resize.
    QImage Image() const;
    void Clear(win::COLORREF color);

private:
    void Release();

    win::HDC FDC = 0;
    win::HBITMAP FBitmap = 0;
    win::HGDIOBJ FPrevious = 0;
    void* FBits = nullptr;
    int FWidth = 0;
    int FHeight = 0;
};

// The screen's pixels per inch (LOGPIXELSX of the screen device context), which all millimetre
// arithmetic on screen uses.
int ScreenPixelsPerInch();
