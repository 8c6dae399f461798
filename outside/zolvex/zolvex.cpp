// The exported interface of libzolvex.so.
#include "outside/zolvex/zolvex.h"

#include "outside/zolvex/context_bitmaps.h"

// The reference DC is unnamed and never used, which is why the caller may release it at once.
uint32_t STDCALL Zolvex_ContextBitmap_Create(win::HDC, int32_t lWidth, int32_t lHeight,
                                             uint8_t nBpp) {
    // A failed creation answers noBitmap, 0xFFFFFFFF, which the program reads as -1.
    return zolvex::createBitmap(lWidth, lHeight, nBpp);
}

uint32_t STDCALL Zolvex_ContextBitmap_Destroy(uint32_t index) {
    // The library's true and false are turned into the 1 and 0 the program expects.
    return zolvex::destroyBitmap(index) ? 1 : 0;
}

// Unknown or destroyed indexes give a null DC.
win::HDC STDCALL Zolvex_ContextBitmap_GetDC(uint32_t index) {
    return zolvex::bitmapDc(index);
}

// The colour is passed on unchanged as a COLORREF, 0x00BBGGRR.
uint32_t STDCALL Zolvex_ContextBitmap_Clear(uint32_t index, uint32_t dwColor) {
    return zolvex::clearBitmap(index, dwColor) ? 1 : 0;
}

uint32_t STDCALL Zolvex_ContextBitmap_Draw(uint32_t index, win::HDC hDest, int32_t iX, int32_t iY,
                                           uint32_t uWidth, uint32_t uHeight) {
    // The sizes stay unsigned here, so refusing widths over the signed range is left to
    // drawBitmap.
    return zolvex::drawBitmap(index, hDest, iX, iY, uWidth, uHeight) ? 1 : 0;
}

// Bound by the program, never called: each answers its failure value.
uint32_t STDCALL Zolvex_ContextBitmap_GetHandle() {
    // Each stub takes no arguments, so its result does not depend on what the program passes.
    return 0;
}
uint32_t STDCALL Zolvex_ContextBitmap_GetWidth() {
    return 0;
}
uint32_t STDCALL Zolvex_ContextBitmap_GetHeight() {
    return 0;
}
uint32_t STDCALL Zolvex_ContextBitmap_GetBpp() {
    return 0;
}
// The export test calls this stub to check that an unused export answers 0.
uint32_t STDCALL Zolvex_CreateFromFile() {
    return 0;
}
uint32_t STDCALL Zolvex_CreateFromBuffer() {
    return 0;
}
uint32_t STDCALL Zolvex_CreateFromHBITMAP() {
    return 0;
}
uint32_t STDCALL Zolvex_CreateFromHICON() {
    return 0;
}
uint32_t STDCALL Zolvex_CreateFromHANDLE() {
    return 0;
}
uint32_t STDCALL Zolvex_CreateFromImage() {
    return 0;
}
uint32_t STDCALL Zolvex_CopyToHandle() {
    return 0;
}
uint32_t STDCALL Zolvex_MakeBitmap() {
    return 0;
}
uint32_t STDCALL Zolvex_GrayScale() {
    return 0;
}
uint32_t STDCALL Zolvex_Flip() {
    return 0;
}
uint32_t STDCALL Zolvex_Mirror() {
    return 0;
}
uint32_t STDCALL Zolvex_RotateLeft() {
    return 0;
}
uint32_t STDCALL Zolvex_RotateRight() {
    return 0;
}
uint32_t STDCALL Zolvex_Crop() {
    return 0;
}
uint32_t STDCALL Zolvex_Save() {
    return 0;
}
uint32_t STDCALL Zolvex_Create() {
    return 0;
}
uint32_t STDCALL Zolvex_Destroy() {
    return 0;
}
uint32_t STDCALL Zolvex_GetWidth() {
    return 0;
}
uint32_t STDCALL Zolvex_GetHeight() {
    return 0;
}
uint32_t STDCALL Zolvex_Draw() {
    return 0;
}
uint32_t STDCALL Zolvex_Draw2() {
    return 0;
}
uint32_t STDCALL Zolvex_Resample() {
    return 0;
}
uint32_t STDCALL Zolvex_LightenColor() {
    return 0;
}
uint32_t STDCALL Zolvex_DarkenColor() {
    return 0;
}
uint32_t STDCALL Zolvex_DimColor() {
    return 0;
}
uint32_t STDCALL Zolvex_GrayColor() {
    return 0;
}
uint32_t STDCALL Zolvex_EncodeToBuffer() {
    return 0;
}
uint32_t STDCALL Zolvex_SetJpegQuality() {
    return 0;
}
uint32_t STDCALL Zolvex_GetJpegQuality() {
    return 0;
}
uint32_t STDCALL Zolvex_GetBpp() {
    return 0;
}
uint32_t STDCALL Zolvex_GetType() {
    return 0;
}
uint32_t STDCALL Zolvex_GetSize() {
    return 0;
}
uint32_t STDCALL Zolvex_FreeMemory() {
    return 0;
}
