/*
 * Keeps a process-wide table of off-screen bitmaps, each a memory device context with its own 24-
 * or 32-bit DIB section selected into it, addressed by table index. createBitmap fills the first
 * free slot or appends, and destroyBitmap frees the GDI objects and marks the slot free. The other
 * calls look the index up first, so a freed or unknown index fails. Clearing and drawing reset the
 * DC to plain device pixels while they run and restore it afterwards.
 */
#include "outside/zolvex/context_bitmaps.h"

#include "platform/gdi.h"

#include <climits>
#include <cstddef>
#include <vector>

namespace zolvex {

namespace {

struct ContextBitmap {
    win::HDC dc = nullptr;
    win::HBITMAP bitmap = nullptr;
    // The object the bitmap displaced when it was selected, put back before the DC is deleted.
    win::HGDIOBJ previous = nullptr;
    int width = 0;
    int height = 0;
};

// Freed slots are handed out again, so indexes stay small and never reach 2^31.
std::vector<ContextBitmap>& table() {
    static std::vector<ContextBitmap> bitmaps;
    return bitmaps;
}

ContextBitmap* find(uint32_t index) {
    auto& t = table();
    // A slot with a null dc is free, so a destroyed index fails here until it is handed out again.
    if (index >= t.size() || t[index].dc == nullptr) return nullptr;
    return &t[index];
}

// Runs `f` on the DC in plain device pixels, leaving the program's own state as it was.
template <class F> bool inDevicePixels(win::HDC dc, F&& f) {
    const int saved = win::SaveDC(dc);
    if (saved == 0) return false;
    // The world transform can only be reset in advanced mode; the map mode, origins and clip
    // region are then cleared so a fill or copy covers exactly the bitmap's pixels.
    win::SetGraphicsMode(dc, win::GM_ADVANCED);
    win::ModifyWorldTransform(dc, nullptr, win::MWT_IDENTITY);
    win::SetMapMode(dc, win::MM_TEXT);
    win::SetViewportOrgEx(dc, 0, 0, nullptr);
    win::SetWindowOrgEx(dc, 0, 0, nullptr);
    win::SelectClipRgn(dc, nullptr);
    const bool done = f();
    // Undoes every change above, whatever the callback returned.
    win::RestoreDC(dc, saved);
    return done;
}

} // namespace

uint32_t createBitmap(int32_t width, int32_t height, int bitsPerPixel) {
    if (width < 1 || height < 1 || (bitsPerPixel != 24 && bitsPerPixel != 32)) return noBitmap;
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<win::WORD>(bitsPerPixel);
    info.bmiHeader.biCompression = win::BI_RGB;
    ContextBitmap b;
    b.dc = win::CreateCompatibleDC(nullptr);
    if (b.dc == nullptr) return noBitmap;
    void* bits = nullptr;
    b.bitmap = win::CreateDIBSection(b.dc, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (b.bitmap == nullptr) {
        win::DeleteDC(b.dc);
        return noBitmap;
    }
    b.previous = win::SelectObject(b.dc, b.bitmap);
    b.width = width;
    b.height = height;
    auto& t = table();
    // A freed slot is reused before the table grows; the first one found wins.
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].dc == nullptr) {
            t[i] = b;
            return static_cast<uint32_t>(i);
        }
    if (t.size() >= INT32_MAX) {
        // Releases everything created above before failing.
        win::SelectObject(b.dc, b.previous);
        win::DeleteObject(b.bitmap);
        win::DeleteDC(b.dc);
        return noBitmap;
    }
    t.push_back(b);
    return static_cast<uint32_t>(t.size() - 1);
}

bool destroyBitmap(uint32_t index) {
    ContextBitmap* b = find(index);
    if (b == nullptr) return false;
    win::SelectObject(b->dc, b->previous);
    win::DeleteDC(b->dc);
    win::DeleteObject(b->bitmap);
    *b = ContextBitmap{};
    return true;
}

win::HDC bitmapDc(uint32_t index) {
    ContextBitmap* b = find(index);
    return b == nullptr ? nullptr : b->dc;
}

bool clearBitmap(uint32_t index, win::COLORREF color) {
    ContextBitmap* b = find(index);
    if (b == nullptr) return false;
    return inDevicePixels(b->dc, [&] {
        // Masks off the high byte so only the RGB part of the COLORREF reaches the brush.
        win::HBRUSH brush = win::CreateSolidBrush(color & 0x00FFFFFF);
        const win::RECT all = {0, 0, b->width, b->height};
        const bool filled = win::FillRect(b->dc, &all, brush) != 0;
        win::DeleteObject(brush);
        return filled;
    });
}

bool drawBitmap(uint32_t index, win::HDC dest, int32_t x, int32_t y, uint32_t width,
                uint32_t height) {
    ContextBitmap* b = find(index);
    // Sizes are cast to int for StretchBlt, so values above INT32_MAX are refused.
    if (b == nullptr || width > INT32_MAX || height > INT32_MAX) return false;
    // Only the source DC is reset to device pixels; dest keeps the caller's mapping, so x, y,
    // width and height are in its units.
    return inDevicePixels(b->dc, [&] {
        const int mode = win::SetStretchBltMode(dest, win::COLORONCOLOR);
        const bool drawn =
            win::StretchBlt(dest, x, y, static_cast<int>(width), static_cast<int>(height), b->dc, 0,
                            0, b->width, b->height, win::SRCCOPY) != win::FALSE;
        // SetStretchBltMode returns 0 on failure, in which case there is no earlier mode to put
        // back.
        if (mode != 0) win::SetStretchBltMode(dest, mode);
        return drawn;
    });
}

} // namespace zolvex
