// DIB sections, device-dependent bitmaps and reading bitmaps back in a caller's DIB layout.
#include "platform/gdi.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/surface.h"

#include <cstring>

using namespace platform::gdi;

namespace {

// Index 0 is black and index 1 is white, in RGBQUAD's blue, green, red, reserved order. One-bit
// bitmaps and one-bit GetDIBits tables made from another depth get this table.
const std::vector<win::RGBQUAD> monoPalette = {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};

std::shared_ptr<Surface> findBitmap(win::HBITMAP bitmap) {
    // GetDIBits treats an empty result from this lookup as failure and returns 0.
    return find<Surface>(idOf(bitmap), Kind::Bitmap);
}

win::HBITMAP addBitmap(std::shared_ptr<Surface> s) {
    // CreateDIBSection treats a null handle from here as failure and then leaves the caller's bits
    // pointer null.
    return handleOf<win::HBITMAP>(addObject(Kind::Bitmap, std::move(s)));
}

// Copies a bitmap's rows into the caller's layout, converting the pixel format.
bool convertRow(const Surface& src, int y, uint8_t* out, const win::BITMAPINFOHEADER& h, int width,
                const Surface& target) {
    // The loop writes at most min(width, src.width) pixels. Later columns keep the zeros GetDIBits
    // put there. The result is always true and is not checked.
    for (int x = 0; x < width; ++x) {
        if (x >= src.width) break;
        // The switch is on the target depth. src.get gives a COLORREF whatever the source depth
        // is, so any source can fill a 24- or 32-bit target.
        switch (h.biBitCount) {
        case 24: {
            const win::COLORREF c = src.get(x, y);
            // DIB pixels store blue, green, red in that order, the reverse of COLORREF's
            // red-in-the-low-byte order.
            out[3 * x] = win::GetBValue(c);
            out[3 * x + 1] = win::GetGValue(c);
            out[3 * x + 2] = win::GetRValue(c);
            break;
        }
        case 32: {
            const win::COLORREF c = src.get(x, y);
            out[4 * x] = win::GetBValue(c);
            out[4 * x + 1] = win::GetGValue(c);
            out[4 * x + 2] = win::GetRValue(c);
            out[4 * x + 3] = 0;
            break;
        }
        default: {
            // Indexed targets: the same indexes for the same depth, else the nearest entry.
            const uint32_t v = src.bitsPerPixel == h.biBitCount
                                   ? src.index(x, y)
                                   : target.nearestIndex(src.get(x, y));
            const int bpp = h.biBitCount;
            if (bpp == 1) {
                // The leftmost pixel is in the top bit. For x = 10 the target is byte 1 with mask
                // 0x80 >> 2 = 0x20. Other bits of the byte are kept, so neighbouring pixels are
                // not overwritten.
                const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
                out[x >> 3] = (v & 1u) ? (out[x >> 3] | bit) : (out[x >> 3] & ~bit);
            } else if (bpp == 4) {
                // Even columns fill the high nibble and odd columns the low one. For x = 5 the
                // pixel goes to the low nibble of byte 2.
                out[x >> 1] = (x & 1) ? ((out[x >> 1] & 0xF0) | (v & 0x0F))
                                      : ((out[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
            } else if (bpp == 8) {
                out[x] = static_cast<uint8_t>(v);
            } else {
                // 16 bits, 5-5-5.
                const win::COLORREF c = src.get(x, y);
                // Each channel keeps its top 5 bits: pure red gives 31 << 10 = 0x7C00, and the top
                // bit stays 0. The two bytes are then stored low byte first.
                const uint16_t p = static_cast<uint16_t>(((win::GetRValue(c) >> 3) << 10) |
                                                         ((win::GetGValue(c) >> 3) << 5) |
                                                         (win::GetBValue(c) >> 3));
                out[2 * x] = static_cast<uint8_t>(p);
                out[2 * x + 1] = static_cast<uint8_t>(p >> 8);
            }
            break;
        }
        }
    }
    return true;
}

// The colour table the caller receives for an indexed target, or empty when it cannot be made.
bool targetPalette(const Surface& src, int bpp, std::vector<win::RGBQUAD>& out) {
    // Targets above 8 bits have no colour table, so out stays empty and the call succeeds.
    if (bpp > 8) return true;
    if (src.bitsPerPixel == bpp) {
        out = src.palette;
        // The table gets exactly 2^bpp entries, padded with black or cut down. A 4-bit source with
        // 3 entries gives 16, the last 13 black. GetDIBits copies exactly this many entries into
        // bmiColors.
        out.resize(1u << bpp, win::RGBQUAD{0, 0, 0, 0});
        return true;
    }
    if (bpp == 1) {
        // Converting from another depth is only possible to 1 bit. convertRow then picks the
        // nearer of black and white for each pixel.
        out = monoPalette;
        return true;
    }
    // 4- or 8-bit targets from a different source depth fail, and GetDIBits then returns 0.
    return false;
}

} // namespace

namespace win {

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    // Clearing the out pointer first means every failure path leaves the caller with null.
    if (bits != nullptr) *bits = nullptr;
    // The DC may be null. A non-null DC must be known, but it is not used after this check.
    if (dc != nullptr && !findDc(dc)) return nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A negative height means top-down rows. INT32_MIN is refused because negating it overflows.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biHeight == INT32_MIN)
        return nullptr;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    // BI_BITFIELDS is accepted only for 16- and 32-bit pixels. Every other compression except
    // BI_RGB fails.
    if (h.biCompression != BI_RGB && !(bitfields && (h.biBitCount == 16 || h.biBitCount == 32)))
        return nullptr;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    auto s = makeSurface(h.biWidth, height, h.biBitCount, h.biHeight < 0);
    if (!s) return nullptr;
    // The colour table and masks are read the way a caller's DIB is read.
    const uint8_t probe[4] = {0, 0, 0, 0};
    // viewDib needs a bits pointer. Only the palette and masks of its result are used; the probe
    // pixels are never read here.
    const auto view = viewDib(info, probe, usage);
    if (!view) return nullptr;
    s->palette = view->palette;
    s->compression = h.biCompression;
    std::memcpy(s->masks, view->masks, sizeof(s->masks));
    // The dibSection flag makes GetObject report the real stride, the bits pointer and a
    // DIBSECTION.
    s->dibSection = true;
    // The pointer is taken before the move, because s is empty after it.
    void* memory = s->bits;
    HBITMAP handle = addBitmap(std::move(s));
    // The caller's pointer is set only when registration produced a handle.
    if (handle != nullptr && bits != nullptr) *bits = memory;
    return handle;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    auto d = findDc(dc);
    if (!d || width <= 0 || height <= 0) return nullptr;
    // This may be null, and then the 24-bit branch below is taken.
    const Surface* selected = d->surface();
    std::shared_ptr<Surface> s;
    // A monochrome selected bitmap gives a monochrome 1-bit bitmap with the black and white table.
    if (selected != nullptr && selected->monochrome) {
        s = makeSurface(width, height, 1, true);
        if (s) {
            s->monochrome = true;
            s->palette = monoPalette;
        }
    } else if (selected != nullptr && selected->indexed()) {
        // An indexed selected bitmap gives the same depth and a copy of its palette.
        s = makeSurface(width, height, selected->bitsPerPixel, true);
        if (s) s->palette = selected->palette;
    } else {
        // Only a 32-bit selected bitmap gives 32 bits. Every other case, including 16-bit bitmaps
        // and DCs with no surface, gives 24.
        const int bpp = selected != nullptr && selected->bitsPerPixel == 32 ? 32 : 24;
        s = makeSurface(width, height, bpp, true);
    }
    return s ? addBitmap(std::move(s)) : nullptr;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1) return nullptr;
    // 4- and 8-bit device-dependent bitmaps are refused, since this path never receives a colour
    // table.
    if (bitsPerPixel != 1 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return nullptr;
    auto s = makeSurface(width, height, static_cast<int>(bitsPerPixel), true);
    if (!s) return nullptr;
    if (bitsPerPixel == 1) {
        s->monochrome = true;
        s->palette = monoPalette;
    }
    if (bits != nullptr) {
        // Device-dependent rows are padded to 2 bytes.
        const size_t rowBytes = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
        // The copy is capped at the surface stride, so a padded input row never writes past a
        // surface row.
        const size_t copy = std::min(rowBytes, static_cast<size_t>(s->stride));
        for (int y = 0; y < height; ++y)
            std::memcpy(s->row(y), static_cast<const uint8_t*>(bits) + y * rowBytes, copy);
    }
    return addBitmap(std::move(s));
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
    auto d = findDc(dc);
    auto src = findBitmap(bitmap);
    // Only DIB_RGB_COLORS is supported, for both the colour table and the usage check.
    if (!d || !src || info == nullptr || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    // In query mode, null bits and a zero bit count fill the header to describe the bitmap itself.
    // The header is always bottom-up and BI_RGB, and the call returns 1.
    if (bits == nullptr && h.biBitCount == 0) {
        h.biWidth = src->width;
        h.biHeight = src->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(src->bitsPerPixel);
        h.biCompression = BI_RGB;
        // The image size uses DIB row padding (dibStride), not the 2-byte device-dependent padding
        // that CreateBitmap uses.
        h.biSizeImage = static_cast<DWORD>(dibStride(src->width, src->bitsPerPixel) * src->height);
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return 1;
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
    if (h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return 0;
    std::vector<RGBQUAD> table;
    // This is checked before anything is written to the caller's buffers.
    if (!targetPalette(*src, bpp, table)) return 0;
    const uint64_t stride = dibStride(h.biWidth, bpp);
    const int targetHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // The output size is limited by pictureMemoryLimit before the colour table or pixels are
    // written.
    if (stride * static_cast<uint64_t>(targetHeight) > pictureMemoryLimit) return 0;
    // For targets of 8 bits or fewer the table has 2^bpp entries, so the caller's BITMAPINFO must
    // have room for all of them.
    if (bpp <= 8) std::memcpy(info->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
    // With null bits and a nonzero bit count, only the colour table and biSizeImage are filled in.
    if (bits == nullptr) {
        h.biSizeImage = static_cast<DWORD>(stride * static_cast<uint64_t>(targetHeight));
        return 1;
    }
    // This Surface carries only the colour table. convertRow uses it to find the nearest index
    // when the depths differ.
    Surface target;
    target.palette = table;
    const bool topDown = h.biHeight < 0;
    // Only scans present in both the caller's height and the bitmap can be returned.
    const int rows = std::min(targetHeight, src->height);
    int copied = 0;
    // Output scan i is written at bits + i × stride, so the caller's buffer starts at scan
    // `start`.
    for (UINT i = 0; i < lines; ++i) {
        const uint64_t scan = static_cast<uint64_t>(start) + i;
        if (scan >= static_cast<uint64_t>(rows)) break;
        // Bottom-up targets count scans from the bottom of the bitmap.
        const int y = topDown ? static_cast<int>(scan) : src->height - 1 - static_cast<int>(scan);
        auto* out = static_cast<uint8_t*>(bits) + static_cast<size_t>(i) * stride;
        // The row is zeroed first, so row padding and columns past the source width come out as 0.
        std::memset(out, 0, static_cast<size_t>(stride));
        convertRow(*src, y, out, h, h.biWidth, target);
        ++copied;
    }
    // This is the number of scans written. It is 0 when start is at or past the copyable rows.
    return copied;
}

} // namespace win
