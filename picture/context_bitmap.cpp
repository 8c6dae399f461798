/*
 * Creates and releases a memory DC with a DIB section selected into it, and keeps the section's
 * size and bit count in header_. It can fill the whole section with a solid brush or paint it,
 * halftoned, onto another DC. Create calls Free first, so calling it again replaces the old
 * surface.
 */
#include "picture/context_bitmap.h"

#include "platform/gdi.h"

CContextBitmap::CContextBitmap(win::HDC reference, int width, int height, uint8_t bitCount) {
    // Reset runs before Create so that the Free at the start of Create finds null handles and
    // releases nothing.
    Reset();
    Create(reference, width, height, bitCount);
}

CContextBitmap::~CContextBitmap() {
    Free();
}

void CContextBitmap::Reset() {
    bitmap_ = nullptr;
    bits_ = nullptr;
    dc_ = nullptr;
    header_ = {};
    header_.biSize = sizeof header_;
}

void CContextBitmap::Create(win::HDC reference, int width, int height, uint8_t bitCount) {
    Free();
    header_.biWidth = width;
    header_.biHeight = height;
    header_.biPlanes = 1;
    header_.biBitCount = bitCount;
    header_.biCompression = win::BI_RGB;
    dc_ = win::CreateCompatibleDC(reference);
    if (dc_ == nullptr) return;
    win::BITMAPINFO info{};
    info.bmiHeader = header_;
    bitmap_ = win::CreateDIBSection(dc_, &info, win::DIB_RGB_COLORS, &bits_, nullptr, 0);
    // On failure the DC made above is deleted again and every handle is left null, while header_
    // keeps the requested size.
    if (bitmap_ == nullptr) {
        win::DeleteDC(dc_);
        dc_ = nullptr;
        bits_ = nullptr;
        return;
    }
    win::SelectObject(dc_, bitmap_);
}

void CContextBitmap::Free() {
    // Nothing is held while bitmap_ is null, because Create deletes its own DC when the section
    // cannot be made.
    if (bitmap_ == nullptr) return;
    // The DC goes first, so the section is no longer selected anywhere when it is deleted.
    win::DeleteDC(dc_);
    win::DeleteObject(bitmap_);
    Reset();
}

void CContextBitmap::Fill(win::COLORREF colour) {
    const win::RECT all = {0, 0, GetWidth(), GetHeight()};
    win::HBRUSH brush = win::CreateSolidBrush(colour);
    win::FillRect(dc_, &all, brush);
    win::DeleteObject(brush);
}

void CContextBitmap::StretchDraw(win::HDC target, int x, int y, int width, int height) {
    // HALFTONE averages source pixels when shrinking, and the DC's previous mode is put back
    // afterwards.
    const int previous = win::SetStretchBltMode(target, win::HALFTONE);
    win::BITMAPINFO info{};
    info.bmiHeader = header_;
    win::StretchDIBits(target, x, y, width, height, 0, 0, GetWidth(), GetHeight(), bits_, &info,
                       win::DIB_RGB_COLORS, win::SRCCOPY);
    win::SetStretchBltMode(target, previous);
}
