/*
 * Stores pixels in DIB layout and converts them to and from colour values. Reads go through index,
 * which takes the raw value from a row at any of the six depths, and then through get, which turns
 * that value into a colour using the palette, the channel masks or the fixed byte layout. Writes
 * go the other way: valueOf picks the nearest palette entry or packs the channels, and set or fill
 * store the result. fill also keeps a direction flag that flips on every call. makeSurface
 * allocates zeroed memory for a new surface, while viewDib wraps a caller's header and bits,
 * copying only the masks and colour table.
 */
#include "platform/gdi/surface.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::gdi {

// Bits per row are rounded up to whole 32-bit words, then counted in bytes. For example, width 3
// at 24 bits gives (72 + 31) / 32 = 3 words, which is 12 bytes. The 64-bit product lets callers
// compare large sizes against pictureMemoryLimit without overflow.
uint64_t dibStride(int64_t width, int bitsPerPixel) {
    return ((static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

namespace {

// These are the depths that index, get and setIndex decode; makeSurface and viewDib refuse any
// other.
bool supportedDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Position and width of the bits that a channel mask selects.
void maskShape(win::DWORD mask, int& shift, int& width) {
    shift = 0;
    width = 0;
    // A zero mask leaves shift and width at 0, which callers read as an absent channel; without
    // this check the first loop would never end.
    if (mask == 0) return;
    // Only the lowest run of set bits is measured: for 0x03E0, five clear bits are skipped and
    // then five set bits are counted, so shift and width are both 5.
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1u) != 0) {
        mask >>= 1;
        ++width;
    }
}

// Scales the masked field to 0..255 with rounding; in a 5-bit field the value 16 gives (16 * 255 +
// 15) / 31 = 132.
uint8_t channelFromMask(uint32_t value, win::DWORD mask) {
    int shift, width;
    maskShape(mask, shift, width);
    if (width == 0) return 0;
    const uint32_t v = (value & mask) >> shift;
    // A full 32-bit mask cannot shift 1u by 32, so its maximum is written out directly.
    const uint32_t max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
}

// Works as the inverse of channelFromMask. In a 5-bit field, 255 gives (255 * 31 + 127) / 255 = 31
// and 128 gives 16. The final & keeps the result inside the mask.
uint32_t channelToMask(uint8_t c, win::DWORD mask) {
    int shift, width;
    maskShape(mask, shift, width);
    if (width == 0) return 0;
    const uint32_t max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    return (static_cast<uint32_t>((static_cast<uint64_t>(c) * max + 127) / 255) << shift) & mask;
}

} // namespace

// Reads from readBits, so it works on views as well as on owned memory; x and y must lie inside
// the surface. Below 8 bits the leftmost pixel sits in the high bits: at 1 bit, x = 10 reads bit 5
// of byte 1, and at 4 bits an even x is the high nibble. Multi-byte values are little-endian.
uint32_t Surface::index(int x, int y) const {
    const uint8_t* r = readRow(y);
    switch (bitsPerPixel) {
    case 1:
        return (r[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return (x & 1) ? (r[x >> 1] & 0x0Fu) : (r[x >> 1] >> 4);
    case 8:
        return r[x];
    case 16:
        return r[2 * x] | (r[2 * x + 1] << 8);
    case 24:
        return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
    default:
        return r[4 * x] | (r[4 * x + 1] << 8) | (r[4 * x + 2] << 16) |
               (static_cast<uint32_t>(r[4 * x + 3]) << 24);
    }
}

win::COLORREF Surface::get(int x, int y) const {
    const uint32_t v = index(x, y);
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
        // A palette index past the end of the table gives 0, which is black.
        return v < palette.size() ? quadColor(palette[v]) : 0;
    case 16:
        return win::RGB(channelFromMask(v, masks[0]), channelFromMask(v, masks[1]),
                        channelFromMask(v, masks[2]));
    case 24:
        return win::RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v));
    default:
        // A 32-bit surface with masks decodes like a 16-bit one; otherwise it uses the 24-bit byte
        // order and ignores the top byte.
        if (compression == win::BI_BITFIELDS)
            return win::RGB(channelFromMask(v, masks[0]), channelFromMask(v, masks[1]),
                            channelFromMask(v, masks[2]));
        return win::RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v));
    }
}

uint32_t Surface::nearestIndex(win::COLORREF color) const {
    // The last colour and its answer are cached in mutable members, so a run of pixels in one
    // colour costs one search. The cache starts at CLR_INVALID.
    if (color == cachedColor_) return cachedIndex_;
    uint32_t best = 0;
    // This start value exceeds the largest possible distance, 3 * 255 * 255 = 195075, so entry 0
    // is always taken first. The first minimum wins, and an exact match ends the search. An empty
    // palette gives 0.
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = int(palette[i].rgbRed) - win::GetRValue(color);
        const int dg = int(palette[i].rgbGreen) - win::GetGValue(color);
        const int db = int(palette[i].rgbBlue) - win::GetBValue(color);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint32_t>(i);
            if (d == 0) break;
        }
    }
    cachedColor_ = color;
    cachedIndex_ = best;
    return best;
}

uint32_t Surface::valueOf(win::COLORREF c) const {
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
        return nearestIndex(c);
    case 24:
        // Blue goes in the low byte and red in bits 16 to 23, the same layout that index reads
        // back.
        return win::GetBValue(c) | (win::GetGValue(c) << 8) | (uint32_t(win::GetRValue(c)) << 16);
    case 32:
        if (compression != win::BI_BITFIELDS)
            return win::GetBValue(c) | (win::GetGValue(c) << 8) |
                   (uint32_t(win::GetRValue(c)) << 16);
        // A 32-bit surface with BI_BITFIELDS packs through its masks, as 16-bit surfaces do.
        [[fallthrough]];
    default:
        return channelToMask(win::GetRValue(c), masks[0]) |
               channelToMask(win::GetGValue(c), masks[1]) |
               channelToMask(win::GetBValue(c), masks[2]);
    }
}

void Surface::set(int x, int y, win::COLORREF c) {
    // Conversion and storing are kept apart so that fill can compute the value once for a whole
    // rectangle.
    setIndex(x, y, valueOf(c));
}

namespace {

// This is 32 MiB; fills that write more bytes than this in total are streamed rather than copied.
constexpr uint64_t kStreamedFillBytes = uint64_t{32} << 20;

void copyRow(uint8_t* out, const uint8_t* in, size_t size) {
    std::memcpy(out, in, size);
}

#if defined(__SSE2__)
// Writes past the cache; the bytes are the same as a copy's.
void streamRow(uint8_t* out, const uint8_t* in, size_t size) {
    // Non-temporal 16-byte stores need aligned destinations. Bytes are therefore copied one at a
    // time until out + i is 16-byte aligned, then in blocks with unaligned loads from the source,
    // and the tail is again copied byte by byte.
    size_t i = 0;
    for (; i < size && (reinterpret_cast<uintptr_t>(out + i) & 15) != 0; ++i)
        out[i] = in[i];
    for (; i + 16 <= size; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    for (; i < size; ++i)
        out[i] = in[i];
}

// Streamed writes are ordered before anything that follows, on every thread.
void finishStreaming() {
    _mm_sfence();
}
#else
void streamRow(uint8_t* out, const uint8_t* in, size_t size) {
    copyRow(out, in, size);
}
void finishStreaming() {}
#endif

} // namespace

void Surface::fill(int left, int top, int width, int height, win::COLORREF c) {
    if (width <= 0 || height <= 0) return;
    // valueOf, and with it any palette search, runs once for the whole rectangle.
    const RunWriter write(bitsPerPixel, valueOf(c));
    // Below 8 bits several pixels share a byte, so the run writer sets each row's span in place.
    if (bitsPerPixel < 8) {
        for (int y = top; y < top + height; ++y)
            write(row(y), left, left + width);
        return;
    }
    // Whole-byte pixels: the row is made once and copied into every row that does not hold it
    // already, so that filling over the same colour again (the next page's background over the
    // last one's) only reads.
    const size_t bytes = static_cast<size_t>(bitsPerPixel / 8);
    // The pattern is one row of the rectangle in the surface's byte layout; for example, width 100
    // at 24 bits gives 300 bytes.
    std::vector<uint8_t> pattern(static_cast<size_t>(width) * bytes);
    write(pattern.data(), 0, width);
    // Rows are visited alternately downwards and upwards: a surface larger than the core's own
    // cache then still holds there the rows the last fill ended with when the next one starts.
    // A fill far larger than a core's cache (a printer page at full resolution) cannot stay
    // there anyway: its rows are streamed to memory, which saves reading what they held.
    const bool streamed =
        static_cast<uint64_t>(pattern.size()) * static_cast<uint64_t>(height) > kStreamedFillBytes;
    // The flag is read and then flipped, so consecutive fills alternate direction even when they
    // cover different rectangles.
    const bool upwards = fillUpwards_;
    fillUpwards_ = !fillUpwards_;
    for (int i = 0; i < height; ++i) {
        const int y = upwards ? top + height - 1 - i : top + i;
        uint8_t* line = row(y) + static_cast<size_t>(left) * bytes;
        // Rows that already hold the pattern are left unwritten.
        if (std::memcmp(line, pattern.data(), pattern.size()) != 0)
            (streamed ? streamRow : copyRow)(line, pattern.data(), pattern.size());
    }
    // Streaming applies when the whole rectangle exceeds kStreamedFillBytes; 2000 pixels at 32
    // bits over 5000 rows is 40,000,000 bytes, so it streams. The fence is only needed after such
    // weakly ordered stores.
    if (streamed) finishStreaming();
}

std::shared_ptr<Surface> makeSurface(int width, int height, int bitsPerPixel, bool topDown) {
    // The size is checked before allocating. For example, 8192 x 8192 at 32 bits is 32768 * 8192 =
    // 268435456 bytes, exactly the limit, so it is accepted.
    if (width <= 0 || height <= 0 || !supportedDepth(bitsPerPixel)) return nullptr;
    const uint64_t stride = dibStride(width, bitsPerPixel);
    const uint64_t bytes = stride * static_cast<uint64_t>(height);
    if (bytes > pictureMemoryLimit) return nullptr;
    auto s = std::make_shared<Surface>();
    s->width = width;
    s->height = height;
    s->bitsPerPixel = bitsPerPixel;
    // Since stride cannot exceed bytes, which is at most the limit, it fits in an int.
    s->stride = static_cast<int>(stride);
    s->topDown = topDown;
    // The trailing () zero-fills the memory, and nothrow turns an allocation failure into the null
    // pointer checked on the next line.
    s->memory.reset(new (std::nothrow) uint8_t[bytes]());
    if (!s->memory) return nullptr;
    // Both pointers alias the owned memory, so row and readRow see the same pixels.
    s->bits = s->memory.get();
    s->readBits = s->bits;
    // Without these masks, get and valueOf would give 0 for every channel of a 16-bit surface,
    // because an empty mask yields 0.
    if (bitsPerPixel == 16) {
        s->masks[0] = 0x7C00;
        s->masks[1] = 0x03E0;
        s->masks[2] = 0x001F;
    }
    return s;
}

std::shared_ptr<Surface> viewDib(const win::BITMAPINFO* info, const void* bits, win::UINT usage) {
    // Only DIB_RGB_COLORS is accepted, so the colour table is read as RGBQUAD entries.
    if (info == nullptr || bits == nullptr || usage != win::DIB_RGB_COLORS) return nullptr;
    const win::BITMAPINFOHEADER& h = info->bmiHeader;
    // A negative height means top-down rows; INT32_MIN is refused because negating it would
    // overflow.
    if (h.biSize < sizeof(win::BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || !supportedDepth(h.biBitCount))
        return nullptr;
    const bool bitfields = h.biCompression == win::BI_BITFIELDS;
    // Accepted formats are uncompressed data at any supported depth, or BI_BITFIELDS at 16 or 32
    // bits.
    if (h.biCompression != win::BI_RGB &&
        !(bitfields && (h.biBitCount == 16 || h.biBitCount == 32)))
        return nullptr;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const uint64_t stride = dibStride(h.biWidth, h.biBitCount);
    if (stride * static_cast<uint64_t>(height) > pictureMemoryLimit) return nullptr;
    auto s = std::make_shared<Surface>();
    s->width = h.biWidth;
    s->height = height;
    s->bitsPerPixel = h.biBitCount;
    s->stride = static_cast<int>(stride);
    s->topDown = h.biHeight < 0;
    // bits stays null here, so only the read paths (readRow, index and get) have pixel memory to
    // use.
    s->readBits = static_cast<const uint8_t*>(bits);
    s->compression = h.biCompression;
    // The colour table, or the masks that follow a 40-byte header, start right after the header at
    // the size biSize reports.
    const auto* tableStart = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (bitfields) {
        // Headers from the fourth version on carry the masks inside them.
        const auto* maskStart =
            h.biSize >= 52 ? reinterpret_cast<const uint8_t*>(info) + 40 : tableStart;
        // Three DWORD masks are copied, for red, green and blue in that order.
        std::memcpy(s->masks, maskStart, sizeof(s->masks));
    } else if (h.biBitCount == 16) {
        s->masks[0] = 0x7C00;
        s->masks[1] = 0x03E0;
        s->masks[2] = 0x001F;
    }
    if (h.biBitCount <= 8) {
        const uint32_t maxColors = 1u << h.biBitCount;
        // A biClrUsed of 0 means the full table for the depth, and larger counts are clamped; for
        // example, 300 at 8 bits becomes 256.
        const uint32_t used = h.biClrUsed == 0 || h.biClrUsed > maxColors ? maxColors : h.biClrUsed;
        s->palette.resize(used);
        std::memcpy(s->palette.data(), tableStart, used * sizeof(win::RGBQUAD));
    }
    return s;
}

} // namespace platform::gdi
