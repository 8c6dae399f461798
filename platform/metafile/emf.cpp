/*
 * Loads enhanced metafiles and plays them record by record through a Player. readEnhanced checks
 * the header fields, the description range and the record chain. It takes the palette from the end
 * record and keeps a copy of the header and of the first nBytes bytes. playEnhanced maps the
 * picture frame onto the target rectangle, builds a Player for the device context and sends each
 * record to playRecord. That function reads fixed-offset fields through Bytes and calls the Player
 * or the drawing layer. A record that fails marks the Player as failed, but playback continues and
 * the result is the Player's final state.
 */
#include "platform/metafile/emf.h"

#include "platform/metafile/bytes.h"
#include "platform/metafile/dib.h"
#include "platform/metafile/player.h"

#include <cmath>
#include <cstring>
#include <string>

namespace platform::metafile {

namespace {

// The header up to the reference device's size in millimetres.
constexpr size_t smallestHeader = 88;
// Each record begins with its type and its size, 4 bytes each.
constexpr size_t recordHead = 8;
// With this option the spacing array holds an x and a y value per character, so its entries are 8
// bytes apart.
constexpr win::UINT ETO_PDY = 0x2000;

// Calls a function for each record (type, record bytes) until the end record or the function
// answers false; answers false when a record's size does not fit.
template <class F> bool forEachRecord(const Bytes& all, F&& f) {
    // A size below 8 or not a multiple of 4 ends the walk with false. Without the size check, a
    // record of size 0 would make the loop visit the same offset forever.
    uint64_t offset = 0;
    while (offset < all.size()) {
        uint32_t type = 0, size = 0;
        Bytes record;
        if (!all.u32(offset, type) || !all.u32(offset + 4, size) || size < recordHead ||
            size % 4 != 0 || !all.slice(offset, size, record))
            return false;
        // The walk stops after the end record has been handed to f, or when f answers false, and
        // both still count as success. A chain that simply runs out of bytes also answers true.
        if (!f(type, record) || type == win::EMR_EOF) return true;
        offset += size;
    }
    return true;
}

bool readRect(const Bytes& r, uint64_t offset, win::RECT& out) {
    return r.i32(offset, out.left) && r.i32(offset + 4, out.top) && r.i32(offset + 8, out.right) &&
           r.i32(offset + 12, out.bottom);
}

bool readXform(const Bytes& r, uint64_t offset, win::XFORM& x) {
    return r.f32(offset, x.eM11) && r.f32(offset + 4, x.eM12) && r.f32(offset + 8, x.eM21) &&
           r.f32(offset + 12, x.eM22) && r.f32(offset + 16, x.eDx) && r.f32(offset + 20, x.eDy);
}

// `count` points of 32-bit (wide) or 16-bit coordinates from `offset`.
bool readPoints(const Bytes& r, uint64_t offset, uint64_t count, bool wide,
                std::vector<win::POINT>& out) {
    const uint64_t size = wide ? 8 : 4;
    // One range check covers all points up front, so the per-point reads below cannot fail and
    // their results go unchecked.
    if (!r.fits(offset, count, size)) return false;
    out.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i) {
        const uint64_t at = offset + i * size;
        if (wide) {
            r.i32(at, out[i].x);
            r.i32(at + 4, out[i].y);
        } else {
            int16_t x = 0, y = 0;
            r.i16(at, x);
            r.i16(at + 2, y);
            out[i] = {x, y};
        }
    }
    return true;
}

// A point list record: bounds, count, points.
bool pointList(const Bytes& r, bool wide, std::vector<win::POINT>& out) {
    uint32_t count = 0;
    // The 8-byte record head plus a 16-byte bounds rectangle puts the count at offset 24 and the
    // points at 28.
    return r.u32(24, count) && readPoints(r, 28, count, wide, out);
}

// A poly-poly record: bounds, figure count, point count, the counts, the points.
bool figureList(const Bytes& r, bool wide, std::vector<win::POINT>& points,
                std::vector<win::INT>& counts) {
    uint32_t figures = 0, total = 0;
    // The counts are checked to fit before the vector is sized from an untrusted figure count.
    if (!r.u32(24, figures) || !r.u32(28, total) || !r.fits(32, figures, 4)) return false;
    counts.resize(figures);
    uint64_t sum = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        uint32_t n = 0;
        r.u32(32 + 4 * i, n);
        // Counts must fit INT. Summing in 64 bits keeps the total from wrapping: counts 3 and 4
        // match a total of 7, while a total of 8 is refused.
        if (n > uint32_t(INT32_MAX)) return false;
        counts[i] = win::INT(n);
        sum += n;
    }
    return sum == total && readPoints(r, 32 + 4 * uint64_t(figures), total, wide, points);
}

// The bitmap of a blit record, by the offsets and sizes at `at` (info offset, info size, bits
// offset, bits size).
bool recordDib(const Bytes& r, uint64_t at, Dib& dib, uint64_t rows = UINT64_MAX) {
    // The offsets are relative to the record's start, so both slices stay inside the record.
    uint32_t offInfo = 0, cbInfo = 0, offBits = 0, cbBits = 0;
    Bytes info, bits;
    return r.u32(at, offInfo) && r.u32(at + 4, cbInfo) && r.u32(at + 8, offBits) &&
           r.u32(at + 12, cbBits) && r.slice(offInfo, cbInfo, info) &&
           r.slice(offBits, cbBits, bits) && readDib(info, bits, dib, rows);
}

// BitBlt and StretchBlt records carry the source as a bitmap whose rows count from the top of
// the source device; StretchDIBits counts them from the bitmap's first stored row.
bool playBlit(Player& p, const Bytes& r, bool stretch) {
    int32_t x = 0, y = 0, cx = 0, cy = 0, xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
    uint32_t rop = 0, usage = 0, cbInfo = 0;
    win::XFORM source{};
    if (!r.i32(24, x) || !r.i32(28, y) || !r.i32(32, cx) || !r.i32(36, cy) || !r.u32(40, rop) ||
        !r.i32(44, xSrc) || !r.i32(48, ySrc) || !readXform(r, 52, source) || !r.u32(80, usage) ||
        !r.u32(88, cbInfo))
        return false;
    // A record with no bitmap is a pattern operation and goes to PatBlt with the record's raster
    // operation.
    if (cbInfo == 0) return win::PatBlt(p.dc(), x, y, cx, cy, rop) != win::FALSE;
    // BitBlt copies at the destination size, so the source size defaults to it. StretchBlt then
    // overrides it from offsets 100 and 104.
    cxSrc = cx;
    cySrc = cy;
    if (stretch && (!r.i32(100, cxSrc) || !r.i32(104, cySrc))) return false;
    Dib dib;
    // Only RGB colour tables are played; palette-index usage fails the record.
    if (usage != win::DIB_RGB_COLORS || !recordDib(r, 84, dib)) return false;
    // The source transform places the source rectangle on the bitmap.
    const double sx = std::isfinite(source.eM11) && source.eM11 != 0 ? source.eM11 : 1;
    const double sy = std::isfinite(source.eM22) && source.eM22 != 0 ? source.eM22 : 1;
    const double dx = std::isfinite(source.eDx) ? source.eDx : 0;
    const double dy = std::isfinite(source.eDy) ? source.eDy : 0;
    // Clamping to ±1e9 keeps the rounded value within int range.
    const auto clampInt = [](double v) {
        return int(std::lround(std::fmax(-1e9, std::fmin(1e9, v))));
    };
    // For example, xSrc 10 with scale 2 and offset 5 gives column 25.
    const int left = clampInt(xSrc * sx + dx);
    const int top = clampInt(ySrc * sy + dy);
    const int width = clampInt(cxSrc * sx);
    const int height = clampInt(cySrc * sy);
    const bool bottomUp = dib.header()->bmiHeader.biHeight > 0;
    // Bottom-up bitmaps count stored rows from the bottom. In a 100-row bitmap, a source top of 10
    // and height 20 start at stored row 70.
    const int firstRow = bottomUp ? dib.height() - top - height : top;
    return win::StretchDIBits(p.dc(), x, y, cx, cy, left, firstRow, width, height, dib.bits.data(),
                              dib.header(), win::DIB_RGB_COLORS, rop) != 0;
}

bool playStretchDib(Player& p, const Bytes& r) {
    int32_t x = 0, y = 0, xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0, cx = 0, cy = 0;
    uint32_t cbInfo = 0, usage = 0, rop = 0;
    // The bitmap fields start at 48, so the four reads in recordDib cover offsets 48 to 63. The
    // source rectangle is passed on as stored, counted from the first stored row.
    if (!r.i32(24, x) || !r.i32(28, y) || !r.i32(32, xSrc) || !r.i32(36, ySrc) ||
        !r.i32(40, cxSrc) || !r.i32(44, cySrc) || !r.u32(52, cbInfo) || !r.u32(64, usage) ||
        !r.u32(68, rop) || !r.i32(72, cx) || !r.i32(76, cy))
        return false;
    if (cbInfo == 0) return win::PatBlt(p.dc(), x, y, cx, cy, rop) != win::FALSE;
    Dib dib;
    if (usage != win::DIB_RGB_COLORS || !recordDib(r, 48, dib)) return false;
    return win::StretchDIBits(p.dc(), x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, dib.bits.data(),
                              dib.header(), win::DIB_RGB_COLORS, rop) != 0;
}

bool playSetDibits(Player& p, const Bytes& r) {
    int32_t x = 0, y = 0, xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
    uint32_t usage = 0, startScan = 0, scans = 0;
    // Negative source extents are refused because they are passed on as DWORD.
    if (!r.i32(24, x) || !r.i32(28, y) || !r.i32(32, xSrc) || !r.i32(36, ySrc) ||
        !r.i32(40, cxSrc) || !r.i32(44, cySrc) || !r.u32(64, usage) || !r.u32(68, startScan) ||
        !r.u32(72, scans) || cxSrc < 0 || cySrc < 0)
        return false;
    if (scans == 0) return true; // no scan lines: nothing to draw
    Dib dib;
    // The scan count limits how many rows the bits must hold.
    if (usage != win::DIB_RGB_COLORS || !recordDib(r, 48, dib, scans)) return false;
    return win::SetDIBitsToDevice(p.dc(), x, y, win::DWORD(cxSrc), win::DWORD(cySrc), xSrc, ySrc,
                                  startScan, scans, dib.bits.data(), dib.header(),
                                  win::DIB_RGB_COLORS) != 0;
}

bool playText(Player& p, const Bytes& r, bool wide) {
    int32_t x = 0, y = 0;
    uint32_t count = 0, offString = 0, options = 0, offDx = 0;
    win::RECT rect{};
    // The reference point is at 36, followed by the character count, string offset, options, clip
    // rectangle and spacing offset.
    if (!r.i32(36, x) || !r.i32(40, y) || !r.u32(44, count) || !r.u32(48, offString) ||
        !r.u32(52, options) || !readRect(r, 56, rect) || !r.u32(72, offDx))
        return false;
    const uint64_t unit = wide ? 2 : 1;
    Bytes text;
    if (!r.slice(offString, uint64_t(count) * unit, text)) return false;
    std::vector<win::INT> dx;
    if (offDx != 0 && count > 0) {
        // With ETO_PDY each step is 8 bytes and only the x value is kept. For example, 3
        // characters need 24 bytes, read at offsets 0, 8 and 16.
        const uint64_t per = (options & ETO_PDY) ? 2 : 1;
        if (!r.fits(offDx, uint64_t(count) * per, 4)) return false;
        dx.resize(count);
        for (size_t i = 0; i < dx.size(); ++i)
            r.i32(offDx + 4 * per * i, dx[i]);
    }
    // Only the opaque, clipped and glyph-index options reach the drawing call. The rectangle is
    // passed only when one of the first two asks for it.
    const win::UINT kept = options & (win::ETO_OPAQUE | win::ETO_CLIPPED | win::ETO_GLYPH_INDEX);
    const win::RECT* box = (kept & (win::ETO_OPAQUE | win::ETO_CLIPPED)) ? &rect : nullptr;
    const win::INT* widths = dx.empty() ? nullptr : dx.data();
    if (wide) {
        // The text is copied with memcpy into a char16_t buffer because the record's string need
        // not be 2-byte aligned.
        std::u16string s(count, u'\0');
        if (count > 0) std::memcpy(s.data(), text.data(), text.size());
        return win::ExtTextOutW(p.dc(), x, y, kept, box, s.data(), count, widths) != win::FALSE;
    }
    const std::string s(reinterpret_cast<const char*>(text.data()), text.size());
    return win::ExtTextOutA(p.dc(), x, y, kept, box, s.data(), count, widths) != win::FALSE;
}

bool playClipRegion(Player& p, const Bytes& r) {
    uint32_t cbData = 0, mode = 0;
    if (!r.u32(8, cbData) || !r.u32(12, mode)) return false;
    std::vector<win::RECT> rects;
    // A record with no region data passes an empty rectangle list to selectClip with the record's
    // mode.
    if (cbData == 0) return p.selectClip(rects, int(mode));
    Bytes data;
    uint32_t headerSize = 0, count = 0;
    // The region data has its header size at 0 (at least 32 bytes), its rectangle count at 8, and
    // 16-byte rectangles right after the header.
    if (!r.slice(16, cbData, data) || !data.u32(0, headerSize) || headerSize < 32 ||
        !data.u32(8, count) || !data.fits(headerSize, count, 16))
        return false;
    rects.resize(count);
    for (size_t i = 0; i < rects.size(); ++i)
        readRect(data, headerSize + 16 * i, rects[i]);
    return p.selectClip(rects, int(mode));
}

bool createPen(Player& p, const Bytes& r, uint32_t index) {
    uint32_t style = 0, color = 0;
    int32_t width = 0;
    // The width is read as the x of the pen's width point, and the colour at 24.
    if (!r.u32(12, style) || !r.i32(16, width) || !r.u32(24, color)) return false;
    return p.putObject(index, win::CreatePen(int(style), width, color));
}

bool createExtPen(Player& p, const Bytes& r, uint32_t index) {
    uint32_t style = 0, width = 0, brushStyle = 0, color = 0, hatch = 0, entries = 0;
    // The dash entries, 4 bytes each, follow at 52 and are range-checked before the vector is
    // sized.
    if (!r.u32(28, style) || !r.u32(32, width) || !r.u32(36, brushStyle) || !r.u32(40, color) ||
        !r.u32(44, hatch) || !r.u32(48, entries) || !r.fits(52, entries, 4))
        return false;
    std::vector<win::DWORD> dashes(entries);
    for (size_t i = 0; i < dashes.size(); ++i)
        r.u32(52 + 4 * i, dashes[i]);
    const win::LOGBRUSH brush{brushStyle, color, hatch};
    win::HPEN pen =
        win::ExtCreatePen(style, width, &brush, entries, dashes.empty() ? nullptr : dashes.data());
    // Pens of a pattern the layer does not draw keep their colour.
    if (pen == nullptr) pen = win::CreatePen(int(style & win::PS_STYLE_MASK), int(width), color);
    return p.putObject(index, pen);
}

bool createBrush(Player& p, const Bytes& r, uint32_t index) {
    uint32_t style = 0, color = 0, hatch = 0;
    if (!r.u32(12, style) || !r.u32(16, color) || !r.u32(20, hatch)) return false;
    const win::LOGBRUSH brush{style, color, hatch};
    win::HBRUSH made = win::CreateBrushIndirect(&brush);
    // Hatched brushes are drawn in their colour.
    if (made == nullptr && style != win::BS_NULL) made = win::CreateSolidBrush(color);
    return p.putObject(index, made);
}

bool createFont(Player& p, const Bytes& r, uint32_t index) {
    // LOGFONTW is copied whole from offset 12. The face name's last character is forced to 0 so it
    // is terminated whatever the record holds.
    static_assert(sizeof(win::LOGFONTW) == 92);
    win::LOGFONTW font{};
    if (!r.fits(12, sizeof(font))) return false;
    std::memcpy(&font, r.data() + 12, sizeof(font));
    font.lfFaceName[win::LF_FACESIZE - 1] = 0;
    return p.putObject(index, win::CreateFontIndirectW(&font));
}

// Applies a change to the metafile's mapping; GDI refuses extents of 0.
bool changeMapping(Player& p, uint32_t type, const Bytes& r) {
    int32_t a = 0, b = 0;
    if (!r.i32(8, a)) return false;
    Mapping m = p.mapping();
    if (type == win::EMR_SETMAPMODE) {
        // Only mapping modes MM_TEXT through MM_ANISOTROPIC are accepted. A fixed mode resets both
        // extents to 1 by 1.
        if (a < win::MM_TEXT || a > win::MM_ANISOTROPIC) return false;
        m.mode = a;
        if (!scaledMode(a)) m.windowExt = m.viewportExt = {1, 1};
        return p.applyMapping(m);
    }
    if (!r.i32(12, b)) return false;
    const bool extent = type == win::EMR_SETWINDOWEXTEX || type == win::EMR_SETVIEWPORTEXTEX;
    // Extent records are passed over with success unless the current mode is scaled.
    if (extent && !scaledMode(m.mode)) return true;
    switch (type) {
    case win::EMR_SETWINDOWEXTEX:
        m.windowExt = {a, b};
        break;
    case win::EMR_SETWINDOWORGEX:
        m.windowOrg = {a, b};
        break;
    case win::EMR_SETVIEWPORTEXTEX:
        m.viewportExt = {a, b};
        break;
    // Only the viewport origin record reaches here, since playRecord sends just these five types.
    default:
        m.viewportOrg = {a, b};
        break;
    }
    return p.applyMapping(m);
}

// Plays one record and answers false when it is malformed or a drawing call fails. The caller
// turns that false into a failed play without stopping.
bool playRecord(Player& p, uint32_t type, const Bytes& r) {
    const win::HDC dc = p.dc();
    uint32_t value = 0;
    win::RECT box{};
    std::vector<win::POINT> points;
    std::vector<win::INT> counts;
    switch (type) {
    case win::EMR_HEADER:
    case win::EMR_EOF:
    case win::EMR_GDICOMMENT:
        return true;
    case win::EMR_SETMAPMODE:
    case win::EMR_SETWINDOWEXTEX:
    case win::EMR_SETWINDOWORGEX:
    case win::EMR_SETVIEWPORTEXTEX:
    case win::EMR_SETVIEWPORTORGEX:
        return changeMapping(p, type, r);
    case win::EMR_SETBKMODE:
        return r.u32(8, value) && win::SetBkMode(dc, int(value)) != 0;
    case win::EMR_SETPOLYFILLMODE:
        return r.u32(8, value) && win::SetPolyFillMode(dc, int(value)) != 0;
    case win::EMR_SETSTRETCHBLTMODE:
        return r.u32(8, value) && win::SetStretchBltMode(dc, int(value)) != 0;
    case win::EMR_SETTEXTALIGN:
        // SetTextAlign's answer is ignored; the record succeeds whenever its value can be read.
        return r.u32(8, value) && (win::SetTextAlign(dc, value), true);
    case win::EMR_SETTEXTCOLOR:
        return r.u32(8, value) && win::SetTextColor(dc, value) != win::CLR_INVALID;
    case win::EMR_SETBKCOLOR:
        return r.u32(8, value) && win::SetBkColor(dc, value) != win::CLR_INVALID;
    case win::EMR_MOVETOEX:
    case win::EMR_LINETO: {
        int32_t x = 0, y = 0;
        if (!r.i32(8, x) || !r.i32(12, y)) return false;
        return type == win::EMR_MOVETOEX ? p.moveTo(x, y) : p.lineTo(x, y);
    }
    case win::EMR_SETPIXELV: {
        int32_t x = 0, y = 0;
        return r.i32(8, x) && r.i32(12, y) && r.u32(16, value) &&
               win::SetPixel(dc, x, y, value) != win::CLR_INVALID;
    }
    case win::EMR_INTERSECTCLIPRECT:
        return readRect(r, 8, box) && p.intersectClip(box.left, box.top, box.right, box.bottom);
    case win::EMR_EXCLUDECLIPRECT:
        return readRect(r, 8, box) && p.excludeClip(box.left, box.top, box.right, box.bottom);
    case win::EMR_EXTSELECTCLIPRGN:
        return playClipRegion(p, r);
    case win::EMR_SAVEDC:
        p.save();
        return true;
    case win::EMR_RESTOREDC: {
        int32_t level = 0;
        return r.i32(8, level) && p.restore(level);
    }
    case win::EMR_SETWORLDTRANSFORM: {
        win::XFORM x{};
        return readXform(r, 8, x) && p.setWorld(x);
    }
    case win::EMR_MODIFYWORLDTRANSFORM: {
        win::XFORM x{};
        return readXform(r, 8, x) && r.u32(32, value) && p.modifyWorld(x, value);
    }
    case win::EMR_SELECTOBJECT:
        return r.u32(8, value) && p.selectObject(value);
    case win::EMR_DELETEOBJECT:
        // Slot 0 stands for the metafile itself.
        return r.u32(8, value) && value != 0 && p.deleteObject(value);
    case win::EMR_CREATEPEN:
    case win::EMR_EXTCREATEPEN:
    case win::EMR_CREATEBRUSHINDIRECT:
    case win::EMR_EXTCREATEFONTINDIRECTW:
        // Created objects go into slots 1 to objectCount() - 1, because slot 0 stands for the
        // metafile itself.
        if (!r.u32(8, value) || value == 0 || value >= p.objectCount()) return false;
        if (type == win::EMR_CREATEPEN) return createPen(p, r, value);
        if (type == win::EMR_EXTCREATEPEN) return createExtPen(p, r, value);
        if (type == win::EMR_CREATEBRUSHINDIRECT) return createBrush(p, r, value);
        return createFont(p, r, value);
    case win::EMR_RECTANGLE:
    case win::EMR_ELLIPSE:
        if (!readRect(r, 8, box)) return false;
        return type == win::EMR_RECTANGLE ? p.rectangle(box.left, box.top, box.right, box.bottom)
                                          : p.ellipse(box.left, box.top, box.right, box.bottom);
    case win::EMR_ROUNDRECT: {
        int32_t w = 0, h = 0;
        if (!readRect(r, 8, box) || !r.i32(24, w) || !r.i32(28, h)) return false;
        // Inside a path, a rounded rectangle is added as a plain rectangle.
        if (p.inPath()) return p.rectangle(box.left, box.top, box.right, box.bottom);
        return win::RoundRect(dc, box.left, box.top, box.right, box.bottom, w, h) != win::FALSE;
    }
    case win::EMR_ARC:
    case win::EMR_CHORD:
    case win::EMR_PIE: {
        int32_t xs = 0, ys = 0, xe = 0, ye = 0;
        // Arcs, chords and pies inside a path fail the record.
        if (!readRect(r, 8, box) || !r.i32(24, xs) || !r.i32(28, ys) || !r.i32(32, xe) ||
            !r.i32(36, ye) || p.inPath())
            return false;
        const auto shape = type == win::EMR_ARC     ? win::Arc
                           : type == win::EMR_CHORD ? win::Chord
                                                    : win::Pie;
        return shape(dc, box.left, box.top, box.right, box.bottom, xs, ys, xe, ye) != win::FALSE;
    }
    case win::EMR_POLYLINE:
    case win::EMR_POLYLINE16:
        // The 32-bit record type selects wide points; its 16 variant selects 16-bit points.
        return pointList(r, type == win::EMR_POLYLINE, points) && p.polyline(points);
    case win::EMR_POLYLINETO:
    case win::EMR_POLYLINETO16:
        return pointList(r, type == win::EMR_POLYLINETO, points) && p.polylineTo(points);
    case win::EMR_POLYGON:
    case win::EMR_POLYGON16:
        return pointList(r, type == win::EMR_POLYGON, points) && p.polygon(points);
    case win::EMR_POLYBEZIER:
    case win::EMR_POLYBEZIER16:
        return pointList(r, type == win::EMR_POLYBEZIER, points) && p.polyBezier(points);
    case win::EMR_POLYBEZIERTO:
    case win::EMR_POLYBEZIERTO16:
        return pointList(r, type == win::EMR_POLYBEZIERTO, points) && p.polyBezierTo(points);
    case win::EMR_POLYPOLYGON:
    case win::EMR_POLYPOLYGON16:
        return figureList(r, type == win::EMR_POLYPOLYGON, points, counts) &&
               p.polyPolygon(points, counts);
    case win::EMR_POLYPOLYLINE:
    case win::EMR_POLYPOLYLINE16:
        return figureList(r, type == win::EMR_POLYPOLYLINE, points, counts) &&
               p.polyPolyline(points, counts);
    case win::EMR_BEGINPATH:
        p.beginPath();
        return true;
    case win::EMR_ENDPATH:
        p.endPath();
        return true;
    case win::EMR_ABORTPATH:
        p.abortPath();
        return true;
    case win::EMR_CLOSEFIGURE:
        p.closeFigure();
        return true;
    case win::EMR_FILLPATH:
        return p.fillPath();
    case win::EMR_STROKEPATH:
        return p.strokePath();
    case win::EMR_STROKEANDFILLPATH:
        return p.strokeAndFillPath();
    case win::EMR_BITBLT:
    case win::EMR_STRETCHBLT:
        return playBlit(p, r, type == win::EMR_STRETCHBLT);
    case win::EMR_STRETCHDIBITS:
        return playStretchDib(p, r);
    case win::EMR_SETDIBITSTODEVICE:
        return playSetDibits(p, r);
    case win::EMR_EXTTEXTOUTW:
    case win::EMR_EXTTEXTOUTA:
        return playText(p, r, type == win::EMR_EXTTEXTOUTW);
    default:
        // Records the player does not draw are passed over.
        return true;
    }
}

} // namespace

std::shared_ptr<Metafile> readEnhanced(const uint8_t* data, size_t size) {
    if (data == nullptr) return nullptr;
    const Bytes all(data, size);
    uint32_t type = 0, headerSize = 0, signature = 0, bytes = 0, described = 0, offDescribed = 0;
    // The header type, size (at least 88 and a multiple of 4) and signature at 40 are checked. The
    // total nBytes at 48 must lie between the header size and the buffer size. The description
    // length and offset are read from 60 and 64.
    if (!all.u32(0, type) || type != win::EMR_HEADER || !all.u32(4, headerSize) ||
        headerSize < smallestHeader || headerSize % 4 != 0 || !all.u32(40, signature) ||
        signature != win::ENHMETA_SIGNATURE || !all.u32(48, bytes) || bytes < headerSize ||
        bytes > size || !all.u32(60, described) || !all.u32(64, offDescribed))
        return nullptr;
    // Bytes past nBytes are ignored from here on.
    const Bytes file(data, bytes);
    // The description is counted in 2-byte characters.
    if (described != 0 && !file.fits(offDescribed, described, 2)) return nullptr;

    auto m = std::make_shared<Metafile>();
    m->format = Metafile::Format::Enhanced;
    // Only the bytes the header actually has are copied, at most the 108 bytes of ENHMETAHEADER.
    std::memcpy(&m->header, data, std::min<size_t>(headerSize, sizeof(m->header)));
    bool chainOk = forEachRecord(file, [&](uint32_t recordType, const Bytes& r) {
        // The palette comes from the end record: its entry count is at 8 and its offset at 12.
        // Answering false stops the walk there without failing it.
        if (recordType != win::EMR_EOF) return true;
        uint32_t entries = 0, offEntries = 0;
        if (r.u32(8, entries) && r.u32(12, offEntries) && entries > 0 &&
            r.fits(offEntries, entries, sizeof(win::PALETTEENTRY))) {
            m->palette.resize(entries);
            std::memcpy(m->palette.data(), r.data() + offEntries,
                        entries * sizeof(win::PALETTEENTRY));
        }
        return false;
    });
    if (!chainOk) return nullptr;
    // The header's palette count is replaced by the number of entries actually found.
    m->header.nPalEntries = static_cast<win::DWORD>(m->palette.size());
    m->objectSlots = m->header.nHandles;
    m->bytes.assign(data, data + bytes);
    return m;
}

bool playEnhanced(const Metafile& m, win::HDC dc, const win::RECT& rect) {
    const win::ENHMETAHEADER& h = m.header;
    // Without a usable reference size, 96 pixels per inch is assumed. With one, for example 1920
    // pixels over 508 mm, it is about 3.78 pixels per mm.
    QPointF perMm(96 / 25.4, 96 / 25.4);
    if (h.szlDevice.cx > 0 && h.szlDevice.cy > 0 && h.szlMillimeters.cx > 0 &&
        h.szlMillimeters.cy > 0)
        perMm = QPointF(double(h.szlDevice.cx) / h.szlMillimeters.cx,
                        double(h.szlDevice.cy) / h.szlMillimeters.cy);
    // The picture frame (0.01 mm) in the reference device's pixels; the bounds when the frame
    // is empty.
    double left = h.rclFrame.left * perMm.x() / 100, top = h.rclFrame.top * perMm.y() / 100;
    // For example, a frame 2540 units (25.4 mm) wide at 3.78 pixels per mm is 96 pixels.
    double width = (double(h.rclFrame.right) - h.rclFrame.left) * perMm.x() / 100;
    double height = (double(h.rclFrame.bottom) - h.rclFrame.top) * perMm.y() / 100;
    // An empty, inverted or NaN frame falls back to the inclusive-pixel bounds.
    if (!(width > 0 && height > 0)) {
        left = h.rclBounds.left;
        top = h.rclBounds.top;
        width = double(h.rclBounds.right) - h.rclBounds.left;
        height = double(h.rclBounds.bottom) - h.rclBounds.top;
    }
    // For example, a 96-pixel picture drawn into a 192-wide rectangle gives sx 2.
    const double sx = width > 0 ? (double(rect.right) - rect.left) / width : 1;
    const double sy = height > 0 ? (double(rect.bottom) - rect.top) / height : 1;
    // QTransform products apply left to right: move the frame's corner to 0, scale, then move to
    // the rectangle's corner. A frame left of 10 with sx 2 and rect.left 50 maps x 10 to 50.
    const QTransform frameToDc = QTransform::fromTranslate(-left, -top) *
                                 QTransform::fromScale(sx, sy) *
                                 QTransform::fromTranslate(rect.left, rect.top);
    Player p(dc, frameToDc, perMm, m.objectSlots, Mapping{});
    if (!p.ready()) return false;
    // The walk's own answer is ignored because the chain was checked when the metafile was loaded.
    // A failing record only marks the Player, and the walk continues.
    forEachRecord(Bytes(m.bytes.data(), m.bytes.size()), [&](uint32_t type, const Bytes& r) {
        if (!playRecord(p, type, r)) p.fail();
        return true;
    });
    return p.ok();
}

} // namespace platform::metafile
