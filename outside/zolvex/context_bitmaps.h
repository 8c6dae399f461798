// The table of off-screen bitmaps behind the library's indexes.
#pragma once

#include "platform/gdi_types.h"

#include <cstdint>

namespace zolvex {

constexpr uint32_t noBitmap = 0xFFFFFFFF;

uint32_t createBitmap(int32_t width, int32_t height, int bitsPerPixel);
bool destroyBitmap(uint32_t index);
win::HDC bitmapDc(uint32_t index);
bool clearBitmap(uint32_t index, win::COLORREF color);
bool drawBitmap(uint32_t index, win::HDC dest, int32_t x, int32_t y, uint32_t width,
                uint32_t height);

} // namespace zolvex
