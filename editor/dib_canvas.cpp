#include "editor/dib_canvas.h"

#include "platform/gdi.h"

#include <cstdint>

TDibCanvas::~TDibCanvas() {
    Release();
    if (FDC) win::DeleteDC(FDC);
}

void TDibCanvas::Release() {
    if (FBitmap) {
        win::SelectObject(FDC, FPrevious);
        win::DeleteObject(FBitmap);
    }
    FBitmap = 0;
    FPrevious = 0;
    FBits = nullptr;
    FWidth = 0;
    FHeight = 0;
}

bool TDibCanvas::Resize(int width, int height) {
    if (!FDC) FDC = win::CreateCompatibleDC(0);
    Release();
    if (width < 1 || height < 1) return true;
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    FBitmap = win::CreateDIBSection(0, &info, 0, &bits, 0, 0);
    if (!FBitmap || !bits) {
        FBitmap = 0;
        return false;
    }
    FBits = bits;
    FWidth = width;
    FHeight = height;
    FPrevious = win::SelectObject(FDC, FBitmap);
    Clear(0xFFFFFF);
    return true;
}

QImage TDibCanvas::Image() const {
    if (!FBits) return {};
    return QImage(static_cast<const uchar*>(FBits), FWidth, FHeight, FWidth * 4,
                  QImage::Format_RGB32);
}

void TDibCanvas::Clear(win::COLORREF color) {
    if (!FBits) return;
    // COLORREF keeps red in the low byte; a 32-bit DIB pixel keeps blue there.
    const std::uint32_t pixel = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    auto* p = static_cast<std::uint32_t*>(FBits);
    for (std::int64_t i = 0, n = std::int64_t(FWidth) * FHeight; i < n; ++i)
        p[i] = pixel;
}

int ScreenPixelsPerInch() {
    win::HDC screen = win::GetDC(0);
    const int ppi = win::GetDeviceCaps(screen, win::LOGPIXELSX);
    win::ReleaseDC(0, screen);
    return ppi;
}
