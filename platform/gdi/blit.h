// Pixel transfers between surfaces with raster operations, stretching and GDI's colour and
// monochrome conversions. Exact on bitmaps; on printer pages only operations that do not read
// the destination are possible.
#pragma once

#include "platform/gdi/dc.h"

namespace platform::gdi {

struct Transfer {
    // Destination in device pixels.
    int x = 0, y = 0, width = 0, height = 0;
    // Source in the surface's pixels counted from the top. Null for operations without one.
    const Surface* source = nullptr;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    // The source lands mirrored.
    bool mirrorX = false, mirrorY = false;
    // The source DC's background colour: colour pixels equal to it become 1 in a monochrome
    // destination.
    win::COLORREF sourceBk = 0xFFFFFF;
    win::DWORD rop = win::SRCCOPY;
};

inline bool ropUsesSource(win::DWORD rop) {
    return (((rop >> 2) ^ rop) & 0x330000) != 0;
}
inline bool ropUsesDest(win::DWORD rop) {
    return (((rop >> 1) ^ rop) & 0x550000) != 0;
}
inline bool ropUsesPattern(win::DWORD rop) {
    return (((rop >> 4) ^ rop) & 0x0F0000) != 0;
}

bool transfer(Dc& dest, const Transfer& t);

} // namespace platform::gdi
