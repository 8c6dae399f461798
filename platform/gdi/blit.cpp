// BitBlt, StretchBlt, PatBlt, StretchDIBits and SetDIBitsToDevice over one transfer routine.
#include "platform/gdi/blit.h"

#include "platform/gdi.h"
#include "platform/gdi/geometry.h"
#include "platform/gdi/painter.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gdi {

namespace {

// Each bit of the operation code's middle byte answers one combination of pattern, source and
// destination bits: bit (P << 2 | S << 1 | D).
uint32_t applyRop(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    // Common codes are answered directly: 0xCC copy, 0x66 XOR, 0x88 AND, 0xEE OR, 0xF0 pattern,
    // 0x00 black and 0xFF white.
    switch (code) {
    case 0xCC:
        return s;
    case 0x66:
        return s ^ d;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0xF0:
        return p;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFF;
    default:
        break;
    }
    uint32_t result = 0;
    // Otherwise the result is the OR of the minterms whose code bit is set, worked bitwise over
    // whole words. For 0x33, bits 0, 1, 4 and 5 combine to ~s. Callers mask away the unused high
    // bits.
    for (int i = 0; i < 8; ++i) {
        if (((code >> i) & 1) == 0) continue;
        result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result;
}

// Source pixel as the destination sees it: a colour, or for a monochrome destination a bit.
struct SourceReader {
    const Surface& src;
    bool destMono;
    win::COLORREF textColor, bkColor, sourceBk;

    uint32_t at(int x, int y) const {
        // Monochrome source to colour destination: bit 1 becomes the background colour and 0 the
        // text colour. Monochrome source to monochrome destination keeps the bit, spread to all
        // ones or zero.
        if (src.monochrome) {
            const uint32_t bit = src.index(x, y) & 1u;
            if (destMono) return bit ? 0xFFFFFFFF : 0;
            return bit ? bkColor : textColor;
        }
        const win::COLORREF c = src.get(x, y);
        // Colour to monochrome: only a pixel exactly equal to the source DC's background colour
        // becomes 1.
        if (destMono) return c == sourceBk ? 0xFFFFFFFF : 0;
        return c;
    }
};

// The mean colour of a block of source pixels (HALFTONE when shrinking).
uint32_t averageBlock(const SourceReader& r, int x0, int x1, int y0, int y1) {
    uint64_t sr = 0, sg = 0, sb = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = r.at(x, y);
            sr += c & 0xFF;
            sg += (c >> 8) & 0xFF;
            sb += (c >> 16) & 0xFF;
            ++n;
        }
    if (n == 0) return 0;
    // Each channel is a rounded mean. Channel values 0 and 255 give (255 + 1) / 2 = 128. An empty
    // block gives black.
    return win::RGB(static_cast<uint8_t>((sr + n / 2) / n), static_cast<uint8_t>((sg + n / 2) / n),
                    static_cast<uint8_t>((sb + n / 2) / n));
}

// Maps destination column/row offsets to source ones (nearest), with mirroring. Source positions
// are 64-bit: a source may start anywhere in the int range and span all of it.
struct Axis {
    int destStart, destSize;
    int64_t srcStart, srcSize;
    bool mirror;
    int64_t map(int i) const {
        // The product is 64-bit so it cannot overflow. Enlarging 2 to 4 maps offsets 0 and 1 to
        // source 0, and offsets 2 and 3 to source 1. Mirroring then reflects j to srcSize - 1 - j.
        const int64_t j = (static_cast<int64_t>(i) * srcSize) / destSize;
        return srcStart + (mirror ? srcSize - 1 - j : j);
    }
    // The source range [first, last) that destination offset i covers.
    void span(int i, int64_t& first, int64_t& last) const {
        // Shrinking 5 to 2: offset 0 covers [0, 2) and offset 1 covers [2, 5). When enlarging, the
        // range is widened to one pixel. Mirroring reflects [a, b) to [srcSize - b, srcSize - a).
        int64_t a = (static_cast<int64_t>(i) * srcSize) / destSize;
        int64_t b = (static_cast<int64_t>(i + 1) * srcSize) / destSize;
        if (b <= a) b = a + 1;
        if (mirror) {
            const int64_t ma = srcSize - b, mb = srcSize - a;
            a = ma;
            b = mb;
        }
        first = srcStart + a;
        last = srcStart + b;
    }
};

Axis makeAxis(int d, int dsize, int64_t s, int64_t ssize, bool mirror) {
    return Axis{d, dsize, s, ssize, mirror};
}

bool sameLayout(const Surface& a, const Surface& b) {
    // Byte copying needs whole-byte pixels (8 bits or more), the same depth, compression and
    // monochrome flag, an identical palette for indexed surfaces, and identical masks.
    if (a.bitsPerPixel != b.bitsPerPixel || a.compression != b.compression ||
        a.monochrome != b.monochrome || a.bitsPerPixel < 8)
        return false;
    if (a.indexed() && (a.palette.size() != b.palette.size() ||
                        std::memcmp(a.palette.data(), b.palette.data(),
                                    a.palette.size() * sizeof(win::RGBQUAD)) != 0))
        return false;
    return std::memcmp(a.masks, b.masks, sizeof(a.masks)) == 0;
}

uint64_t memoryBytes(const Surface& s) {
    return static_cast<uint64_t>(s.stride) * static_cast<uint64_t>(s.height);
}

bool sharesMemory(const Surface& source, const Surface& dest) {
    const auto first = reinterpret_cast<uintptr_t>(source.readBits);
    const auto second = reinterpret_cast<uintptr_t>(dest.bits);
    // This is the usual overlap test of the half-open ranges: the source is read through readBits
    // and the destination is written through bits.
    return first < second + memoryBytes(dest) && second < first + memoryBytes(source);
}

// A read-only surface over a copy of `s`'s memory, kept in `held`.
Surface snapshotOf(const Surface& s, std::vector<uint8_t>& held) {
    // held must outlive the returned Surface, because copy.readBits points into it.
    held.assign(s.readBits, s.readBits + memoryBytes(s));
    Surface copy;
    copy.width = s.width;
    copy.height = s.height;
    copy.bitsPerPixel = s.bitsPerPixel;
    copy.stride = s.stride;
    copy.topDown = s.topDown;
    copy.monochrome = s.monochrome;
    copy.compression = s.compression;
    std::memcpy(copy.masks, s.masks, sizeof(copy.masks));
    copy.palette = s.palette;
    copy.readBits = held.data();
    return copy;
}

bool transferToSurface(Dc& dest, Surface& ds, const Transfer& t) {
    const DcState& st = dest.state;
    const bool usesSource = ropUsesSource(t.rop);
    // The operation code applyRop works on is the rop's third byte, bits 16 to 23.
    const uint8_t code = static_cast<uint8_t>(t.rop >> 16);
    // With no source, the source size equals the destination size, so the axes do not scale and
    // the halftone test below is false.
    const Axis ax = makeAxis(t.x, t.width, t.sx, usesSource ? t.sw : t.width, t.mirrorX);
    const Axis ay = makeAxis(t.y, t.height, t.sy, usesSource ? t.sh : t.height, t.mirrorY);
    const QRect target(ax.destStart, ay.destStart, ax.destSize, ay.destSize);
    // Only the part of the target inside the DC's bitmap and clip region is visited. Pixels
    // outside it are never touched.
    const QRegion region = dest.drawable().intersected(target);
    const bool destMono = ds.monochrome;
    // Halftone averaging applies only when the source is shrunk on at least one axis and both
    // sides are colour.
    const bool halftone = st.stretchMode == win::HALFTONE && !destMono && usesSource &&
                          !t.source->monochrome &&
                          (ax.srcSize > ax.destSize || ay.srcSize > ay.destSize);

    uint32_t pattern = 0;
    const Brush* brush = st.brush.object.get();
    if (brush && brush->style == win::BS_SOLID) {
        // For a monochrome destination, the brush colour's nearest palette index decides the
        // pattern bit: a nonzero index gives all ones.
        pattern = destMono ? (ds.nearestIndex(brush->color) ? 0xFFFFFFFF : 0) : brush->color;
    } else if (ropUsesPattern(t.rop)) {
        return true; // a hollow brush paints nothing
    }
    // With no source, ds only binds the reference; the reader is not called then.
    const SourceReader reader{usesSource ? *t.source : ds, destMono, st.textColor, st.bkColor,
                              t.sourceBk};
    // The fast path is a plain copy with no scaling or mirroring between identical layouts, done
    // one row at a time with memcpy.
    const bool copyRows = usesSource && code == 0xCC && !ax.mirror && !ay.mirror &&
                          ax.srcSize == ax.destSize && ay.srcSize == ay.destSize &&
                          sameLayout(*t.source, ds);
    const int srcW = usesSource ? t.source->width : 0;
    const int srcH = usesSource ? t.source->height : 0;

    for (const QRect& r : region) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int oy = y - ay.destStart;
            const int64_t rowInSource = usesSource ? ay.map(oy) : 0;
            // Destination rows that map outside the source are skipped and left unchanged.
            if (usesSource && (rowInSource < 0 || rowInSource >= srcH)) continue;
            const int sy = static_cast<int>(rowInSource);
            if (copyRows) {
                const int64_t shift = ax.destStart - ax.srcStart; // source column 0 lands here
                // The row is clipped to the source columns [0, srcW). With dest x 10 and source x
                // 4, shift is 6, so destination columns 6 up to 6 + srcW read source columns 0
                // onward.
                const int64_t x0 = std::max<int64_t>(r.left(), shift);
                const int64_t x1 = std::min<int64_t>(r.right() + 1, shift + srcW);
                if (x1 <= x0) continue;
                // This division is exact because sameLayout refuses surfaces below 8 bits.
                const int bytes = ds.bitsPerPixel / 8;
                std::memcpy(ds.row(y) + x0 * bytes, t.source->readRow(sy) + (x0 - shift) * bytes,
                            static_cast<size_t>(x1 - x0) * bytes);
                continue;
            }
            for (int x = r.left(); x <= r.right(); ++x) {
                const int ox = x - ax.destStart;
                uint32_t s = 0;
                if (usesSource) {
                    if (halftone) {
                        int64_t x0, x1, y0, y1;
                        ax.span(ox, x0, x1);
                        ay.span(oy, y0, y1);
                        x0 = std::max<int64_t>(x0, 0);
                        y0 = std::max<int64_t>(y0, 0);
                        x1 = std::min<int64_t>(x1, srcW);
                        y1 = std::min<int64_t>(y1, srcH);
                        // A block that lies wholly outside the source leaves the destination pixel
                        // unchanged. The nearest case below does the same.
                        if (x0 >= x1 || y0 >= y1) continue;
                        s = averageBlock(reader, static_cast<int>(x0), static_cast<int>(x1),
                                         static_cast<int>(y0), static_cast<int>(y1));
                    } else {
                        const int64_t sx = ax.map(ox);
                        if (sx < 0 || sx >= srcW) continue;
                        s = reader.at(static_cast<int>(sx), sy);
                    }
                }
                if (destMono) {
                    // The destination bit is spread to all ones or zero to match the other
                    // operands, and the low bit of the result is the new pixel.
                    const uint32_t d = (ds.index(x, y) & 1u) ? 0xFFFFFFFF : 0;
                    ds.setIndex(x, y, applyRop(code, pattern, s, d) & 1u);
                } else {
                    // The destination is read only when the operation uses it.
                    const uint32_t d = ropUsesDest(t.rop) ? ds.get(x, y) : 0;
                    // The mask drops the high byte that inversions set. For example, code 0xFF
                    // gives 0xFFFFFFFF, stored as white 0xFFFFFF.
                    ds.set(x, y, applyRop(code, pattern, s, d) & 0x00FFFFFF);
                }
            }
        }
    }
    return true;
}

// A printer page cannot be read: only copies and fills that ignore the destination are drawn.
bool transferToPage(Dc& dest, const Transfer& t) {
    if (ropUsesDest(t.rop)) return false;
    const uint8_t code = static_cast<uint8_t>(t.rop >> 16);
    const QRectF target(t.x, t.y, t.width, t.height);
    // With no source, only black, white and a solid-brush fill can be drawn. Any other code fails.
    if (!ropUsesSource(t.rop)) {
        QColor fill;
        if (code == 0x00)
            fill = Qt::black;
        else if (code == 0xFF)
            fill = Qt::white;
        else if (code == 0xF0 && dest.state.brush.object &&
                 dest.state.brush.object->style == win::BS_SOLID)
            fill = toQColor(dest.state.brush.object->color);
        else if (code == 0xF0)
            return true; // a hollow brush paints nothing
        else
            return false;
        return paintDevice(dest, target, [&](QPainter& p) { p.fillRect(target, fill); });
    }
    // Only straight and inverted source copies (0xCC and 0x33) are drawn on a page.
    if (code != 0xCC && code != 0x33) return false;
    // Both axes start at 0. The destination position comes from target when placed is worked out
    // below.
    const Axis ax = makeAxis(0, t.width, t.sx, t.sw, t.mirrorX);
    const Axis ay = makeAxis(0, t.height, t.sy, t.sh, t.mirrorY);
    const Surface& src = *t.source;
    // The visible part of the source rectangle, worked out in 64 bits before it becomes a QRect.
    const int64_t left = std::max<int64_t>(ax.srcStart, 0);
    const int64_t top = std::max<int64_t>(ay.srcStart, 0);
    const int64_t right = std::min<int64_t>(ax.srcStart + ax.srcSize, src.width);
    const int64_t bottom = std::min<int64_t>(ay.srcStart + ay.srcSize, src.height);
    // A source rectangle wholly outside the bitmap draws nothing and counts as success.
    if (right <= left || bottom <= top) return true;
    const QRect part(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                     static_cast<int>(bottom - top));
    QImage img(part.size(), QImage::Format_RGB32);
    if (img.isNull()) return false;
    // The page is never monochrome, so monochrome sources come out in the DC's text and background
    // colours.
    const SourceReader reader{src, false, dest.state.textColor, dest.state.bkColor, t.sourceBk};
    for (int y = 0; y < part.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            uint32_t c = reader.at(part.x() + x, part.y() + y);
            if (code == 0x33) c = ~c;
            out[x] = qRgb(win::GetRValue(c), win::GetGValue(c), win::GetBValue(c));
        }
    }
    img = img.mirrored(ax.mirror, ay.mirror);
    // The part of the destination that the visible source part lands on.
    const double scaleX = double(ax.destSize) / ax.srcSize;
    const double scaleY = double(ay.destSize) / ay.srcSize;
    // Example: srcStart -10, srcSize 100, bitmap width 50, so the visible part is [0, 50). It sits
    // 10 pixels into the source rectangle, or 100 - 60 = 40 pixels once mirrored.
    const int64_t offX = ax.mirror ? ax.srcStart + ax.srcSize - right : left - ax.srcStart;
    const int64_t offY = ay.mirror ? ay.srcStart + ay.srcSize - bottom : top - ay.srcStart;
    const QRectF placed(target.x() + offX * scaleX, target.y() + offY * scaleY,
                        part.width() * scaleX, part.height() * scaleY);
    return paintDevice(dest, placed, [&](QPainter& p) { p.drawImage(placed, img); });
}

} // namespace

bool transfer(Dc& dest, const Transfer& t) {
    // An empty destination draws nothing and succeeds.
    if (t.width <= 0 || t.height <= 0) return true;
    // An operation that reads a source needs a source and a positive source size.
    if (ropUsesSource(t.rop) && (t.source == nullptr || t.sw <= 0 || t.sh <= 0)) return false;
    if (dest.device == Device::Page) return transferToPage(dest, t);
    Surface* ds = dest.surface();
    if (ds == nullptr) return false;
    // Without a snapshot, a blit within one bitmap could read pixels it has already written.
    // Shifting a row right by one would then smear its first pixel across the row.
    if (!ropUsesSource(t.rop) || !sharesMemory(*t.source, *ds))
        return transferToSurface(dest, *ds, t);
    // A blit within one bitmap reads every source pixel as it was before the blit began.
    std::vector<uint8_t> held;
    // held lives until the return, so the snapshot's memory outlasts the transfer.
    const Surface before = snapshotOf(*t.source, held);
    Transfer fromCopy = t;
    fromCopy.source = &before;
    return transferToSurface(dest, *ds, fromCopy);
}

} // namespace platform::gdi

using namespace platform::gdi;

namespace {

// One axis of a logical rectangle in device pixels: start and size >= 0, and whether it comes out
// mirrored. A negative logical size mirrors, and then the given coordinate is the last pixel
// drawn, not the edge after it.
struct DeviceSpan {
    int start = 0, size = 0;
    bool mirror = false;
};

// This fails when the DC's transform rotates or shears, because the result must be an axis-aligned
// pixel rectangle.
bool deviceArea(const Dc& dc, int x, int y, int w, int h, DeviceSpan& sx, DeviceSpan& sy) {
    const QTransform t = dc.toDevice();
    if (!axisAligned(t)) return false;
    // A negative size starts at x + w + 1. For x = 10 and w = -4 the span covers 7 to 10.
    const double lx = w < 0 ? double(x) + w + 1 : x;
    const double ly = h < 0 ? double(y) + h + 1 : y;
    const QPointF a = t.map(QPointF(lx, ly));
    const QPointF b = t.map(QPointF(lx + std::abs(double(w)), ly + std::abs(double(h))));
    auto span = [](double from, double to, bool negative, DeviceSpan& out) {
        const int p = roundCoordinate(from), q = roundCoordinate(to);
        out.start = std::min(p, q);
        out.size = std::abs(q - p);
        // Mirroring comes from the negative size or a flipping transform, such as a negative
        // viewport extent. When both apply they cancel.
        out.mirror = negative != (q < p);
    };
    span(a.x(), b.x(), w < 0, sx);
    span(a.y(), b.y(), h < 0, sy);
    return true;
}

win::BOOL stretch(win::HDC dest, int x, int y, int w, int h, win::HDC src, int xs, int ys, int ws,
                  int hs, win::DWORD rop) {
    auto d = findDc(dest);
    if (!d) return win::FALSE;
    Transfer t;
    t.rop = rop;
    DeviceSpan dx, dy;
    if (!deviceArea(*d, x, y, w, h, dx, dy)) return win::FALSE;
    t.x = dx.start;
    t.width = dx.size;
    t.y = dy.start;
    t.height = dy.size;
    t.mirrorX = dx.mirror;
    t.mirrorY = dy.mirror;
    std::shared_ptr<Dc> s;
    // The source DC is looked up only when the operation reads one, so PatBlt's null handle is
    // never used.
    if (ropUsesSource(rop)) {
        s = findDc(src);
        // Only a memory DC with a selected bitmap can be a source.
        if (!s || s->device != Device::Memory || s->surface() == nullptr) return win::FALSE;
        DeviceSpan sx, sy;
        if (!deviceArea(*s, xs, ys, ws, hs, sx, sy)) return win::FALSE;
        t.sx = sx.start;
        t.sw = sx.size;
        t.sy = sy.start;
        t.sh = sy.size;
        // The source's mirroring combines with the destination's. Two mirrors cancel out.
        t.mirrorX = t.mirrorX != sx.mirror;
        t.mirrorY = t.mirrorY != sy.mirror;
        t.source = s->surface();
        // The source DC's background colour decides which pixels become 1 in a monochrome
        // destination.
        t.sourceBk = s->state.bkColor;
    }
    return transfer(*d, t) ? win::TRUE : win::FALSE;
}

// Source rows of a caller's DIB counted from the top, given a source origin that counts from
// the bottom-left corner for bottom-up images.
int topRow(const Surface& view, int64_t ySrc, int64_t height) {
    // For a bottom-up image of height 100, ySrc 10 and height 20 give top row 100 - 10 - 20 = 70.
    return clampCoordinate(double(view.topDown ? ySrc : view.height - ySrc - height));
}

} // namespace

namespace win {

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    return stretch(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop) {
    return stretch(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    // Operations that need a source are refused, since PatBlt has no source DC.
    if (ropUsesSource(rop)) return FALSE;
    return stretch(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    auto d = findDc(dc);
    if (!d) return 0;
    const auto view = viewDib(info, bits, usage);
    if (!view) return 0;
    Transfer t;
    t.rop = rop;
    DeviceSpan dx, dy;
    if (!deviceArea(*d, xDest, yDest, destWidth, destHeight, dx, dy)) return 0;
    t.x = dx.start;
    t.width = dx.size;
    t.y = dy.start;
    t.height = dy.size;
    t.source = view.get();
    // A negative source size mirrors like a negative destination size.
    if (srcWidth == INT_MIN || srcHeight == INT_MIN) return 0;
    const int absWidth = srcWidth < 0 ? -srcWidth : srcWidth;
    const int absHeight = srcHeight < 0 ? -srcHeight : srcHeight;
    // For xSrc 20 and srcWidth -5, the source starts at 16 and covers columns 16 to 20.
    t.sx = clampCoordinate(srcWidth < 0 ? double(xSrc) + srcWidth + 1 : xSrc);
    t.sw = absWidth;
    const int64_t lowest = srcHeight < 0 ? int64_t(ySrc) + srcHeight + 1 : ySrc;
    t.sy = topRow(*view, lowest, absHeight);
    t.sh = absHeight;
    t.mirrorX = dx.mirror != (srcWidth < 0);
    t.mirrorY = dy.mirror != (srcHeight < 0);
    if (!transfer(*d, t)) return 0;
    // On success this returns the absolute source height, whatever number of rows were actually
    // drawn.
    return absHeight;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    auto d = findDc(dc);
    // Sizes above the int range are refused before they are cast.
    if (!d || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 0;
    auto view = viewDib(info, bits, usage);
    if (!view || lines == 0) return 0;
    // The memory holds only the scans [startScan, startScan + lines) of the image.
    const int64_t fullHeight = view->height;
    if (startScan >= fullHeight) return 0;
    const int present = static_cast<int>(std::min<int64_t>(lines, fullHeight - startScan));
    // Beyond twice the coordinate limit a span from any device origin covers no more pixels.
    const int w = static_cast<int>(std::min<DWORD>(width, 2 * coordinateLimit));
    const int h = static_cast<int>(std::min<DWORD>(height, 2 * coordinateLimit));
    // The top row is found against the full image height, before the view is cut down below.
    int top = topRow(*view, ySrc, h);
    // This is the top-counted row of the first scan held in memory. For a bottom-up image of 100
    // with startScan 0 and 50 lines, it is 50.
    const int firstPresent = view->topDown ? static_cast<int>(startScan)
                                           : static_cast<int>(fullHeight - startScan - present);
    view->height = present;
    // Rows are rebased to the shortened view. Source rows that end up negative or past the view
    // are skipped by the transfer, so only present scans are drawn.
    top = clampCoordinate(double(top) - firstPresent);
    // Only the origin is mapped: width and height are device pixels, with no scaling or mirroring.
    const QPointF origin = d->toDevice().map(QPointF(xDest, yDest));
    Transfer t;
    t.x = roundCoordinate(origin.x());
    t.y = roundCoordinate(origin.y());
    t.width = w;
    t.height = h;
    t.source = view.get();
    t.sx = xSrc;
    t.sy = top;
    t.sw = w;
    t.sh = h;
    if (!transfer(*d, t)) return 0;
    return present;
}

} // namespace win
