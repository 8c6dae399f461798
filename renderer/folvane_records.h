// The records that cross the boundary between the renderer library and its callers. The library
// and the program include this one header, so both sides always agree on the layout.
#pragma once

#include "platform/export.h"
#include "platform/gdi_types.h"

#include <cstddef>
#include <cstdint>

// Page file format codes of both records; any other value means BMP.
constexpr uint32_t FOLVANE_PAGEFILE_PNG = 2;
constexpr uint32_t FOLVANE_PAGEFILE_GIF = 3;
constexpr uint32_t FOLVANE_PAGEFILE_JPEG = 4;
constexpr uint32_t FOLVANE_PAGEFILE_TIFF = 5;

// Handed to the caller's page-break procedure before each new physical page. The procedure may
// replace the canvas, the save flag, the format and the save directory.
struct PAGEBREAKPARAMS {
    win::HDC hCanvas;
    uint8_t bSavePagesToFiles;
    uint32_t bPageFileFormat;
    const char* lpPageSaveDir; // never null: "" when no directory is set
    uint32_t uRendObj;         // handle of the renderer that is drawing
};

// True continues drawing, false stops it.
using PAGEBREAKPROC = uint8_t(STDCALL*)(PAGEBREAKPARAMS* AParams);

// Filled by the caller for loading, paginating and drawing; the library never writes it.
struct FOLVANE {
    const char* lpXMLBuffer; // markup text, UTF-8, needs no terminator
    uint32_t nXMLBufferSize; // its length in bytes
    win::HDC hDevice;        // when set, its horizontal pixels per inch are the resolution
    win::HDC hCanvas;        // the device context drawn on
    uint32_t uResolution;    // pixels per inch when hDevice is 0
    uint32_t uPhysicalWidth;
    uint32_t uPhysicalHeight;
    uint8_t bCountPages;
    uint32_t uFirstPage; // from 1
    uint32_t uLastPage;  // from 1
    PAGEBREAKPROC lpPageBreakProc;
    uint8_t bSavePagesToFiles;
    const char* lpPageSaveDir; // or null
    uint8_t bPageFileFormat;
};
using PFOLVANE = FOLVANE*;

// The field order of the documented 32-bit layout with the natural alignment of x86-64: handles
// and pointers take eight bytes here, everything else keeps its width.
static_assert(offsetof(PAGEBREAKPARAMS, hCanvas) == 0);
static_assert(offsetof(PAGEBREAKPARAMS, bSavePagesToFiles) == 8);
static_assert(offsetof(PAGEBREAKPARAMS, bPageFileFormat) == 12);
static_assert(offsetof(PAGEBREAKPARAMS, lpPageSaveDir) == 16);
static_assert(offsetof(PAGEBREAKPARAMS, uRendObj) == 24);
static_assert(sizeof(PAGEBREAKPARAMS) == 32);

static_assert(offsetof(FOLVANE, lpXMLBuffer) == 0);
static_assert(offsetof(FOLVANE, nXMLBufferSize) == 8);
static_assert(offsetof(FOLVANE, hDevice) == 16);
static_assert(offsetof(FOLVANE, hCanvas) == 24);
static_assert(offsetof(FOLVANE, uResolution) == 32);
static_assert(offsetof(FOLVANE, uPhysicalWidth) == 36);
static_assert(offsetof(FOLVANE, uPhysicalHeight) == 40);
static_assert(offsetof(FOLVANE, bCountPages) == 44);
static_assert(offsetof(FOLVANE, uFirstPage) == 48);
static_assert(offsetof(FOLVANE, uLastPage) == 52);
static_assert(offsetof(FOLVANE, lpPageBreakProc) == 56);
static_assert(offsetof(FOLVANE, bSavePagesToFiles) == 64);
static_assert(offsetof(FOLVANE, lpPageSaveDir) == 72);
static_assert(offsetof(FOLVANE, bPageFileFormat) == 80);
static_assert(sizeof(FOLVANE) == 88);
