// The exports of the image library, in the order the binding resolves them:
// X(name, result, parameters). The program calls the context-bitmap operations whose
// parameters are fixed; the others are resolved only, so they are declared without parameters.
#pragma once

#include "platform/export.h"
#include "platform/gdi_types.h"

#include <cstdint>

#define ZOLVEX_EXPORTS(X)                                                                          \
    X(Zolvex_ContextBitmap_Create, uint32_t,                                                       \
      (win::HDC hRefDC, int32_t lWidth, int32_t lHeight, uint8_t nBpp))                            \
    X(Zolvex_ContextBitmap_Destroy, uint32_t, (uint32_t index))                                    \
    X(Zolvex_ContextBitmap_GetHandle, void, ())                                                    \
    X(Zolvex_ContextBitmap_GetDC, win::HDC, (uint32_t index))                                      \
    X(Zolvex_ContextBitmap_GetWidth, void, ())                                                     \
    X(Zolvex_ContextBitmap_GetHeight, void, ())                                                    \
    X(Zolvex_ContextBitmap_Clear, void, (uint32_t index, uint32_t dwColor))                        \
    X(Zolvex_ContextBitmap_GetBpp, void, ())                                                       \
    X(Zolvex_ContextBitmap_Draw, void,                                                             \
      (uint32_t index, win::HDC hDest, int32_t iX, int32_t iY, uint32_t uWidth, uint32_t uHeight)) \
    X(Zolvex_CreateFromFile, void, ())                                                             \
    X(Zolvex_CreateFromBuffer, void, ())                                                           \
    X(Zolvex_CreateFromHBITMAP, void, ())                                                          \
    X(Zolvex_CreateFromHICON, void, ())                                                            \
    X(Zolvex_CreateFromHANDLE, void, ())                                                           \
    X(Zolvex_CreateFromImage, void, ())                                                            \
    X(Zolvex_CopyToHandle, void, ())                                                               \
    X(Zolvex_MakeBitmap, void, ())                                                                 \
    X(Zolvex_GrayScale, void, ())                                                                  \
    X(Zolvex_Flip, void, ())                                                                       \
    X(Zolvex_Mirror, void, ())                                                                     \
    X(Zolvex_RotateLeft, void, ())                                                                 \
    X(Zolvex_RotateRight, void, ())                                                                \
    X(Zolvex_Crop, void, ())                                                                       \
    X(Zolvex_Save, void, ())                                                                       \
    X(Zolvex_Create, void, ())                                                                     \
    X(Zolvex_Destroy, void, ())                                                                    \
    X(Zolvex_GetWidth, void, ())                                                                   \
    X(Zolvex_GetHeight, void, ())                                                                  \
    X(Zolvex_Draw, void, ())                                                                       \
    X(Zolvex_Draw2, void, ())                                                                      \
    X(Zolvex_Resample, void, ())                                                                   \
    X(Zolvex_LightenColor, void, ())                                                               \
    X(Zolvex_DarkenColor, void, ())                                                                \
    X(Zolvex_DimColor, void, ())                                                                   \
    X(Zolvex_GrayColor, void, ())                                                                  \
    X(Zolvex_EncodeToBuffer, void, ())                                                             \
    X(Zolvex_SetJpegQuality, void, ())                                                             \
    X(Zolvex_GetJpegQuality, void, ())                                                             \
    X(Zolvex_GetBpp, void, ())                                                                     \
    X(Zolvex_GetType, void, ())                                                                    \
    X(Zolvex_GetSize, void, ())                                                                    \
    X(Zolvex_FreeMemory, void, ())
