// Any bytes, taken as an enhanced metafile and as Windows metafile bits, are loaded and played
// into a small bitmap.
#include "platform/gdi.h"
#include "platform/metafile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Takes ownership of the metafile and always deletes it; a null handle means the bytes were not
// accepted as a metafile.
void play(win::HENHMETAFILE metafile) {
    if (metafile == nullptr) return;
    win::ENHMETAHEADER header{};
    win::GetEnhMetaFileHeader(metafile, sizeof(header), &header);
    // Asks for the entry count first with a null buffer, then reads that many entries into the
    // sized vector.
    std::vector<win::PALETTEENTRY> palette(win::GetEnhMetaFilePaletteEntries(metafile, 0, nullptr));
    win::GetEnhMetaFilePaletteEntries(metafile, static_cast<win::UINT>(palette.size()),
                                      palette.data());

    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    // A positive height makes the 48x48 32-bit DIB bottom-up.
    info.bmiHeader.biWidth = 48;
    info.bmiHeader.biHeight = 48;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HBITMAP bitmap = win::CreateDIBSection(dc, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    // The new bitmap replaces the 1x1 monochrome bitmap that CreateCompatibleDC selects.
    win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    const win::RECT rect = {2, 3, 46, 40};
    win::PlayEnhMetaFile(dc, metafile, &rect);
    // The bitmap must be deselected first, because deleting a bitmap still selected into a DC
    // fails.
    win::SelectObject(dc, old);
    win::DeleteObject(bitmap);
    win::DeleteDC(dc);
    win::DeleteEnhMetaFile(metafile);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto length = static_cast<win::UINT>(size);
    play(win::SetEnhMetaFileBits(length, data));
    // Each input is also played as Windows metafile bits once per mapping mode, with extents 1000
    // by 800.
    for (win::LONG mode : {win::MM_ANISOTROPIC, win::MM_TEXT}) {
        const win::METAFILEPICT picture = {mode, 1000, 800, nullptr};
        play(win::SetWinMetaFileBits(length, data, nullptr, &picture));
    }
    return 0;
}
