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
    FStride = 0;
}

bool TDibCanvas::Resize(int width, int height) {
    if (!FDC) FDC = win::CreateCompatibleDC(0);
    // The same size keeps its memory: a view drawn again at its size needs no new one.
    if (FBitmap && width == FWidth && height == FHeight) {
        Clear(0xFFFFFF);
        return true;
    }
    Release();
    if (width < 1 || height < 1) return true;
    const bool topDown = FLayout == TDibLayout::TopDown32;
    const int bitsPerPixel = topDown ? 32 : 24;
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<win::WORD>(bitsPerPixel);
    void* bits = nullptr;
    FBitmap = win::CreateDIBSection(0, &info, 0, &bits, 0, 0);
    if (!FBitmap || !bits) {
        FBitmap = 0;
        return false;
    }
    FBits = bits;
    FWidth = width;
    FHeight = height;
    // DIB rows are padded to whole 32-bit words.
    FStride = static_cast<int>((std::int64_t(width) * bitsPerPixel + 31) / 32 * 4);
    FPrevious = win::SelectObject(FDC, FBitmap);
    Clear(0xFFFFFF);
    return true;
}

QImage TDibCanvas::Image() const {
    if (!FBits || FLayout != TDibLayout::TopDown32) return {};
    return QImage(static_cast<const uchar*>(FBits), FWidth, FHeight, FWidth * 4,
                  QImage::Format_RGB32);
}

const unsigned char* TDibCanvas::Row(int y) const {
    const int stored = FLayout == TDibLayout::TopDown32 ? y : FHeight - 1 - y;
    return static_cast<const unsigned char*>(FBits) + std::int64_t(stored) * FStride;
}

QImage TDibCanvas::Copy(const QRect& area) const {
    if (!FBits || !QRect(0, 0, FWidth, FHeight).contains(area)) return {};
    QImage copy(area.size(), QImage::Format_RGB32);
    if (copy.isNull()) return {};
    const int bytesPerPixel = FLayout == TDibLayout::TopDown32 ? 4 : 3;
    for (int y = 0; y < area.height(); ++y) {
        const unsigned char* from = Row(area.y() + y) + std::int64_t(area.x()) * bytesPerPixel;
        auto* to = reinterpret_cast<std::uint32_t*>(copy.scanLine(y));
        // Both keep blue in the lowest byte.
        for (int x = 0; x < area.width(); ++x, from += bytesPerPixel)
            to[x] = 0xFF000000u | (std::uint32_t(from[2]) << 16) | (std::uint32_t(from[1]) << 8) |
                    from[0];
    }
    return copy;
}

void TDibCanvas::Clear(win::COLORREF color) {
    if (!FBits) return;
    // COLORREF keeps red in the low byte; a DIB pixel keeps blue there.
    const auto red = static_cast<unsigned char>(color & 0xFF);
    const auto green = static_cast<unsigned char>((color >> 8) & 0xFF);
    const auto blue = static_cast<unsigned char>((color >> 16) & 0xFF);
    if (FLayout == TDibLayout::TopDown32) {
        const std::uint32_t pixel = (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue;
        auto* p = static_cast<std::uint32_t*>(FBits);
        for (std::int64_t i = 0, n = std::int64_t(FWidth) * FHeight; i < n; ++i)
            p[i] = pixel;
        return;
    }
    auto* bytes = static_cast<unsigned char*>(FBits);
    for (int y = 0; y < FHeight; ++y) {
        unsigned char* p = bytes + std::int64_t(y) * FStride;
        for (int x = 0; x < FWidth; ++x, p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

int ScreenPixelsPerInch() {
    win::HDC screen = win::GetDC(0);
    const int ppi = win::GetDeviceCaps(screen, win::LOGPIXELSX);
    win::ReleaseDC(0, screen);
    return ppi;
}
