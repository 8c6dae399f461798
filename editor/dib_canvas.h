// A drawing surface that both device-context code and Qt can use: a DIB section selected into its
// own memory device context. GDI calls draw into the DC; a widget paints the same memory through
// `Image()` (32-bit top-down rows) or a copy of its colours through `Copy()`. It stands in for a
// control's canvas handle.
#pragma once

#include "platform/gdi_types.h"

#include <QImage>
#include <QRect>

// How the rows lie in memory: 32-bit rows from the top, or 24-bit rows from the bottom as an
// image library's off-screen bitmaps have them.
enum class TDibLayout { TopDown32, BottomUp24 };

class TDibCanvas {
public:
    explicit TDibCanvas(TDibLayout layout = TDibLayout::TopDown32) : FLayout(layout) {}
    ~TDibCanvas();
    TDibCanvas(const TDibCanvas&) = delete;
    TDibCanvas& operator=(const TDibCanvas&) = delete;

    // A white surface of the size (the memory of the same size is kept); a size below 1 x 1
    // leaves the device context without pixels (drawing then does nothing). False, and no
    // pixels, when the memory cannot be had.
    bool Resize(int width, int height);
    // As Resize, but the colours are left unset (as they were at the same size), for a caller
    // that lays them itself.
    bool Reserve(int width, int height);
    // The device context; valid from the first Resize to the destructor.
    win::HDC Handle() const { return FDC; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A view of the pixels of a top-down surface, valid until the next Resize; null otherwise.
    QImage Image() const;
    // The colours of `area` (which lies on the surface), top row first.
    QImage Copy(const QRect& area) const;
    // The same colours written as 32-bit rows of `bytesPerLine` bytes from `rows`, which holds
    // the area. False, and nothing written, when the area is empty or leaves the surface.
    bool CopyTo(const QRect& area, uchar* rows, qsizetype bytesPerLine) const;
    void Clear(win::COLORREF color);

private:
    void Release();

    TDibLayout FLayout;
    win::HDC FDC = 0;
    win::HBITMAP FBitmap = 0;
    win::HGDIOBJ FPrevious = 0;
    void* FBits = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    int FStride = 0;
};

// The screen's pixels per inch (LOGPIXELSX of the screen device context), which all millimetre
// arithmetic on screen uses.
int ScreenPixelsPerInch();
