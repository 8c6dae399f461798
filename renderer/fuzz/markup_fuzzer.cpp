// Markup from outside goes the whole road: parsed, built into a tree, paginated with page
// counting and drawn into a small bitmap, page by page.
#include "platform/gdi.h"
#include "renderer/exports.h"

#include <cstddef>
#include <cstdint>

namespace {

// Set to 0 before paginating and again before drawing, so the limit in CountPage applies to each
// pass separately.
int pagesDrawn = 0;

// Lets 63 page breaks through and stops the pass at the 64th, when pagesDrawn reaches 64. This way
// markup that breaks pages without end still finishes.
uint8_t STDCALL CountPage(PAGEBREAKPARAMS*) {
    return ++pagesDrawn < 64;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Built once per process and kept for good: a 200 by 280 pixel, 32-bit bitmap matching the
    // physical size set below. Its negative height makes the rows run top-down.
    static win::HDC canvas = [] {
        win::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 200;
        info.bmiHeader.biHeight = -280;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        win::HBITMAP bitmap = win::CreateDIBSection(0, &info, 0, &bits, 0, 0);
        win::HDC dc = win::CreateCompatibleDC(0);
        win::SelectObject(dc, bitmap);
        return dc;
    }();
    uint32_t handle = Folvane_CreateObject();
    FOLVANE params{};
    params.lpXMLBuffer = reinterpret_cast<const char*>(data);
    params.nXMLBufferSize = static_cast<uint32_t>(size);
    params.hCanvas = canvas;
    params.uResolution = 24;
    params.uPhysicalWidth = 200;
    params.uPhysicalHeight = 280;
    params.bCountPages = 1;
    params.lpPageBreakProc = &CountPage;
    if (Folvane_LoadXML(handle, &params) && Folvane_BuildTree(handle, &params)) {
        pagesDrawn = 0;
        Folvane_Paginate(handle, &params);
        pagesDrawn = 0;
        Folvane_Render(handle, &params);
    }
    Folvane_FreeObject(handle);
    return 0;
}
