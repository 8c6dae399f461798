// libzolvex.so: our stand-in for the outside image library. Its off-screen bitmaps (DIB
// sections of this process's drawing layer, each with a memory device context) work fully; the
// other exports are bound by the program but never called, and answer 0.
#pragma once

#include "platform/export.h"
#include "platform/gdi_types.h"

#include <cstdint>

// A new off-screen bitmap of 24 or 32 bits per pixel, zero-filled; its index, or 0xFFFFFFFF
// (-1 in the program's signed field) for a size under one pixel, another depth or an image over
// the picture memory limit. `hRefDC` may be released right after the call.
LETTORA_EXPORT uint32_t STDCALL Zolvex_ContextBitmap_Create(win::HDC hRefDC, int32_t lWidth,
                                                            int32_t lHeight, uint8_t nBpp);
// Frees the bitmap and its device context: 1, or 0 for an unknown index.
LETTORA_EXPORT uint32_t STDCALL Zolvex_ContextBitmap_Destroy(uint32_t index);
LETTORA_EXPORT uint32_t STDCALL Zolvex_ContextBitmap_GetHandle();
// The memory device context that has the bitmap selected; null for an unknown index.
LETTORA_EXPORT win::HDC STDCALL Zolvex_ContextBitmap_GetDC(uint32_t index);
LETTORA_EXPORT uint32_t STDCALL Zolvex_ContextBitmap_GetWidth();
LETTORA_EXPORT uint32_t STDCALL Zolvex_ContextBitmap_GetHeight();
// Fills every pixel with the colour (0x00BBGGRR), whatever transform or clip the program left on
// the device context: 1, or 0 for an unknown index.
LETTORA_EXPORT uint32_t STDCALL Zolvex_ContextBitmap_Clear(uint32_t index, uint32_t dwColor);
LETTORA_EXPORT uint32_t STDCALL Zolvex_ContextBitmap_GetBpp();
// Draws the whole bitmap onto `hDest` at (iX, iY) scaled to uWidth x uHeight: 1, or 0 when it
// could not be drawn.
LETTORA_EXPORT uint32_t STDCALL Zolvex_ContextBitmap_Draw(uint32_t index, win::HDC hDest,
                                                          int32_t iX, int32_t iY, uint32_t uWidth,
                                                          uint32_t uHeight);
LETTORA_EXPORT uint32_t STDCALL Zolvex_CreateFromFile();
LETTORA_EXPORT uint32_t STDCALL Zolvex_CreateFromBuffer();
LETTORA_EXPORT uint32_t STDCALL Zolvex_CreateFromHBITMAP();
LETTORA_EXPORT uint32_t STDCALL Zolvex_CreateFromHICON();
LETTORA_EXPORT uint32_t STDCALL Zolvex_CreateFromHANDLE();
LETTORA_EXPORT uint32_t STDCALL Zolvex_CreateFromImage();
LETTORA_EXPORT uint32_t STDCALL Zolvex_CopyToHandle();
LETTORA_EXPORT uint32_t STDCALL Zolvex_MakeBitmap();
LETTORA_EXPORT uint32_t STDCALL Zolvex_GrayScale();
LETTORA_EXPORT uint32_t STDCALL Zolvex_Flip();
LETTORA_EXPORT uint32_t STDCALL Zolvex_Mirror();
LETTORA_EXPORT uint32_t STDCALL Zolvex_RotateLeft();
LETTORA_EXPORT uint32_t STDCALL Zolvex_RotateRight();
LETTORA_EXPORT uint32_t STDCALL Zolvex_Crop();
LETTORA_EXPORT uint32_t STDCALL Zolvex_Save();
LETTORA_EXPORT uint32_t STDCALL Zolvex_Create();
LETTORA_EXPORT uint32_t STDCALL Zolvex_Destroy();
LETTORA_EXPORT uint32_t STDCALL Zolvex_GetWidth();
LETTORA_EXPORT uint32_t STDCALL Zolvex_GetHeight();
LETTORA_EXPORT uint32_t STDCALL Zolvex_Draw();
LETTORA_EXPORT uint32_t STDCALL Zolvex_Draw2();
LETTORA_EXPORT uint32_t STDCALL Zolvex_Resample();
LETTORA_EXPORT uint32_t STDCALL Zolvex_LightenColor();
LETTORA_EXPORT uint32_t STDCALL Zolvex_DarkenColor();
LETTORA_EXPORT uint32_t STDCALL Zolvex_DimColor();
LETTORA_EXPORT uint32_t STDCALL Zolvex_GrayColor();
LETTORA_EXPORT uint32_t STDCALL Zolvex_EncodeToBuffer();
LETTORA_EXPORT uint32_t STDCALL Zolvex_SetJpegQuality();
LETTORA_EXPORT uint32_t STDCALL Zolvex_GetJpegQuality();
LETTORA_EXPORT uint32_t STDCALL Zolvex_GetBpp();
LETTORA_EXPORT uint32_t STDCALL Zolvex_GetType();
LETTORA_EXPORT uint32_t STDCALL Zolvex_GetSize();
LETTORA_EXPORT uint32_t STDCALL Zolvex_FreeMemory();
