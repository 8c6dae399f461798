// The exports of the image library, in the order the binding resolves them:
// X(name, result, parameters). The program calls the context-bitmap operations whose
// parameters are fixed; the others are resolved only, so they are declared without parameters.
// Results are 1 for done and 0 for failed where the library answers nothing else.
#pragma once

#include "platform/export.h"
#include "platform/gdi_types.h"

#include <cstdint>

// Every entry returns uint32_t except Zolvex_ContextBitmap_GetDC, which returns a device context.
// Among the context-bitmap entries, GetHandle, GetWidth, GetHeight and GetBpp are declared without
// parameters, while Create, Destroy, GetDC, Clear and Draw carry their full lists. The list drives
// the declarations, the definitions and the resolving alike. Giving an entry parameters here
// therefore changes its pointer type wherever the list is expanded, and moving an entry changes
// the order in which it is resolved.
#define ZOLVEX_EXPORTS(X)                                                                          \
    X(Zolvex_ContextBitmap_Create, uint32_t,                                                       \
      (win::HDC hRefDC, int32_t lWidth, int32_t lHeight, uint8_t nBpp))                            \
    X(Zolvex_ContextBitmap_Destroy, uint32_t, (uint32_t index))                                    \
    X(Zolvex_ContextBitmap_GetHandle, uint32_t, ())                                                \
    X(Zolvex_ContextBitmap_GetDC, win::HDC, (uint32_t index))                                      \
    X(Zolvex_ContextBitmap_GetWidth, uint32_t, ())                                                 \
    X(Zolvex_ContextBitmap_GetHeight, uint32_t, ())                                                \
    X(Zolvex_ContextBitmap_Clear, uint32_t, (uint32_t index, uint32_t dwColor))                    \
    X(Zolvex_ContextBitmap_GetBpp, uint32_t, ())                                                   \
    X(Zolvex_ContextBitmap_Draw, uint32_t,                                                         \
      (uint32_t index, win::HDC hDest, int32_t iX, int32_t iY, uint32_t uWidth, uint32_t uHeight)) \
    X(Zolvex_CreateFromFile, uint32_t, ())                                                         \
    X(Zolvex_CreateFromBuffer, uint32_t, ())                                                       \
    X(Zolvex_CreateFromHBITMAP, uint32_t, ())                                                      \
    X(Zolvex_CreateFromHICON, uint32_t, ())                                                        \
    X(Zolvex_CreateFromHANDLE, uint32_t, ())                                                       \
    X(Zolvex_CreateFromImage, uint32_t, ())                                                        \
    X(Zolvex_CopyToHandle, uint32_t, ())                                                           \
    X(Zolvex_MakeBitmap, uint32_t, ())                                                             \
    X(Zolvex_GrayScale, uint32_t, ())                                                              \
    X(Zolvex_Flip, uint32_t, ())                                                                   \
    X(Zolvex_Mirror, uint32_t, ())                                                                 \
    X(Zolvex_RotateLeft, uint32_t, ())                                                             \
    X(Zolvex_RotateRight, uint32_t, ())                                                            \
    X(Zolvex_Crop, uint32_t, ())                                                                   \
    X(Zolvex_Save, uint32_t, ())                                                                   \
    X(Zolvex_Create, uint32_t, ())                                                                 \
    X(Zolvex_Destroy, uint32_t, ())                                                                \
    X(Zolvex_GetWidth, uint32_t, ())                                                               \
    X(Zolvex_GetHeight, uint32_t, ())                                                              \
    X(Zolvex_Draw, uint32_t, ())                                                                   \
    X(Zolvex_Draw2, uint32_t, ())                                                                  \
    X(Zolvex_Resample, uint32_t, ())                                                               \
    X(Zolvex_LightenColor, uint32_t, ())                                                           \
    X(Zolvex_DarkenColor, uint32_t, ())                                                            \
    X(Zolvex_DimColor, uint32_t, ())                                                               \
    X(Zolvex_GrayColor, uint32_t, ())                                                              \
    X(Zolvex_EncodeToBuffer, uint32_t, ())                                                         \
    X(Zolvex_SetJpegQuality, uint32_t, ())                                                         \
    X(Zolvex_GetJpegQuality, uint32_t, ())                                                         \
    X(Zolvex_GetBpp, uint32_t, ())                                                                 \
    X(Zolvex_GetType, uint32_t, ())                                                                \
    X(Zolvex_GetSize, uint32_t, ())                                                                \
    X(Zolvex_FreeMemory, uint32_t, ())
