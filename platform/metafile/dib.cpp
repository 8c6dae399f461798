/*
 * Checks the bitmaps that metafile records carry and copies them into word-aligned buffers before
 * any drawing call reads them. readPackedDib works out where the colour table ends in a packed
 * bitmap and splits it into a header range and a pixel range. readDib then checks the header's
 * fields, size and row count against what the pixel range actually holds. It copies both ranges
 * into a zero-padded Dib. The copied header has spare room behind it, so reads past the recorded
 * colour table land in zeroed memory rather than beyond the buffer.
 */
#include "platform/metafile/dib.h"

#include <algorithm>
#include <cstring>

namespace platform::metafile {

namespace {

// Drawing calls never read more pixel memory than the layer's picture limit.
constexpr uint64_t dibLimit = 0x10000000;

// Width must be positive, and the sign of height gives the row order. INT32_MIN is refused because
// negating it (as Dib::height does) overflows. Only uncompressed bits are accepted, plus bit-field
// masks at 16 or 32 bits per pixel.
bool supportedDib(int32_t width, int32_t height, uint16_t bpp, uint32_t compression) {
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    return compression == win::BI_RGB ||
           (compression == win::BI_BITFIELDS && (bpp == 16 || bpp == 32));
}

} // namespace

bool readDib(const Bytes& info, const Bytes& bits, Dib& out, uint64_t rows) {
    uint32_t headerSize = 0, compression = 0;
    int32_t width = 0, height = 0;
    uint16_t bpp = 0;
    // The header size must be at least a BITMAPINFOHEADER and lie within the info range. Width,
    // height, bit count and compression are then read at their fixed offsets 4, 8, 14 and 16.
    if (!info.u32(0, headerSize) || headerSize < sizeof(win::BITMAPINFOHEADER) ||
        headerSize > info.size() || !info.i32(4, width) || !info.i32(8, height) ||
        !info.u16(14, bpp) || !info.u32(16, compression) ||
        !supportedDib(width, height, bpp, compression))
        return false;
    // Each row is padded to a whole 32-bit word. For example, width 3 at 24 bpp gives 72 bits,
    // which rounds up to 3 words, so the stride is 12 bytes.
    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    const uint64_t all = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
    // A caller that reads only some rows, such as SetDIBitsToDevice with its scan count, needs
    // only those rows present in the bits.
    rows = std::min(rows, all);
    // An empty bitmap has nothing to copy or draw.
    if (rows == 0 || rows > dibLimit || stride * rows > dibLimit || stride * rows > bits.size())
        return false;
    const size_t need = static_cast<size_t>(stride * rows);
    // Room behind the header for masks and a full colour table the record may leave out.
    const size_t infoBytes = info.size() + 12 + 256 * sizeof(win::RGBQUAD);
    out.info.assign((infoBytes + 3) / 4, 0);
    std::memcpy(out.info.data(), info.data(), info.size());
    // Only `need` bytes are copied and any tail word stays zero; for example, need 36 gives 9
    // words.
    out.bits.assign((need + 3) / 4, 0);
    std::memcpy(out.bits.data(), bits.data(), need);
    return true;
}

bool readPackedDib(const Bytes& data, Dib& out) {
    uint32_t headerSize = 0, compression = 0, used = 0;
    uint16_t bpp = 0;
    if (!data.u32(0, headerSize) || !data.u16(14, bpp) || !data.u32(16, compression) ||
        !data.u32(32, used))
        return false;
    uint64_t table = 0;
    if (bpp <= 8) {
        // With used 0, or used larger than the depth allows, the table is full size. For example,
        // 4 bpp with used 0 gives 16 entries, which is 64 bytes.
        const uint32_t most = 1u << std::min<uint16_t>(bpp, 8);
        table = uint64_t(used != 0 && used <= most ? used : most) * sizeof(win::RGBQUAD);
    } else {
        // The three masks follow the header only when it is exactly a BITMAPINFOHEADER, since
        // larger headers hold the masks inside themselves.
        if (compression == win::BI_BITFIELDS && headerSize == sizeof(win::BITMAPINFOHEADER))
            table = 12;
        table += uint64_t(used) * sizeof(win::RGBQUAD);
    }
    const uint64_t infoSize = uint64_t(headerSize) + table;
    Bytes info, bits;
    // Because the first slice fails when infoSize exceeds the data, data.size() - infoSize is
    // evaluated only when it cannot wrap.
    if (!data.slice(0, infoSize, info) || !data.slice(infoSize, data.size() - infoSize, bits))
        return false;
    return readDib(info, bits, out);
}

} // namespace platform::metafile
