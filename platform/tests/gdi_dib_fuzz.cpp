// Fuzz target: DIB transfers with headers as they come from picture files, and region data.
// Input: a 40-byte header, then 16 bytes of transfer parameters, then the colour table and rows
// the header asks for (inputs too short for what the header declares are skipped: a caller
// must hand over the memory its header describes); any remaining bytes become region data.
#include "platform/gdi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Target {
    Target() {
        win::BITMAPINFO info{};
        info.bmiHeader = {sizeof(win::BITMAPINFOHEADER), 37, 23, 1, 24, win::BI_RGB, 0, 0, 0, 0, 0};
        dc = win::CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap = win::CreateDIBSection(dc, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
        win::SelectObject(dc, bitmap);
    }
    win::HDC dc;
    win::HBITMAP bitmap;
};

// The bytes a header's colour table and rows take, or 0 when it cannot be computed.
uint64_t declaredSize(const win::BITMAPINFOHEADER& h) {
    if (h.biWidth <= 0 || h.biWidth > 4096 || h.biHeight == 0 || h.biHeight < -4096 ||
        h.biHeight > 4096)
        return 0;
    uint64_t table = 0;
    if (h.biBitCount <= 8 && h.biBitCount > 0) {
        const uint64_t max = 1u << h.biBitCount;
        table = (h.biClrUsed == 0 || h.biClrUsed > max ? max : h.biClrUsed) * 4;
    }
    if (h.biCompression == win::BI_BITFIELDS) table = 12;
    const uint64_t stride = ((uint64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    const uint64_t rows = h.biHeight < 0 ? uint64_t(-int64_t(h.biHeight)) : uint64_t(h.biHeight);
    return table + stride * rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Target target;
    if (size < 56) return 0;
    win::BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof(header));
    header.biSize = sizeof(header);
    int16_t p[8];
    std::memcpy(p, data + 40, sizeof(p));
    const uint64_t needed = declaredSize(header);
    if (needed == 0 || needed > size - 56) return 0;
    // The header and its colour table must be contiguous, as in a file.
    std::vector<uint8_t> dib(sizeof(header) + needed);
    std::memcpy(dib.data(), &header, sizeof(header));
    std::memcpy(dib.data() + sizeof(header), data + 56, needed);
    const auto* info = reinterpret_cast<const win::BITMAPINFO*>(dib.data());
    const uint64_t table =
        needed - ((uint64_t(header.biWidth) * header.biBitCount + 31) / 32) * 4 *
                     uint64_t(header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight);
    const uint8_t* bits = dib.data() + sizeof(header) + table;

    win::SetStretchBltMode(target.dc, (p[7] & 1) ? win::HALFTONE : win::COLORONCOLOR);
    win::StretchDIBits(target.dc, p[0] % 64, p[1] % 64, p[2] % 80, p[3] % 80, p[4] % 64, p[5] % 64,
                       p[6] % 80, p[7] % 80, bits, info, win::DIB_RGB_COLORS,
                       (p[7] & 2) ? win::SRCINVERT : win::SRCCOPY);
    const uint32_t rows =
        uint32_t(header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight);
    win::SetDIBitsToDevice(target.dc, p[0] % 64, p[1] % 64, uint16_t(p[2]) % 80,
                           uint16_t(p[3]) % 80, p[4] % 64, p[5] % 64, uint16_t(p[6]) % 8, rows,
                           bits, info, win::DIB_RGB_COLORS);

    const size_t rest = size - 56 - needed;
    if (rest > 0) {
        const std::vector<uint8_t> regionData(data + 56 + needed, data + size);
        win::HRGN region =
            win::ExtCreateRegion(nullptr, static_cast<win::DWORD>(rest),
                                 reinterpret_cast<const win::RGNDATA*>(regionData.data()));
        if (region != nullptr) {
            win::SelectClipRgn(target.dc, region);
            win::DeleteObject(region);
        }
    }
    return 0;
}
