/*
 * Checks and plays Windows metafiles. readWindows walks the 18-byte header and the chain of
 * records once, refusing a file whose chain overruns its bytes, and keeps a copy of the bytes
 * together with the object slot count from the header. playWindows builds a Player whose frame
 * maps the metafile's device space onto the target rectangle, then walks the same chain again and
 * sends each record to playRecord. Drawing and path records go through the Player, so the
 * metafile's mapping and open path apply to them; attribute, text, arc and bitmap records call GDI
 * on the device context directly.
 */
#include "platform/metafile/wmf.h"

#include "platform/metafile/bytes.h"
#include "platform/metafile/dib.h"
#include "platform/metafile/player.h"

#include <cstring>
#include <string>

namespace platform::metafile {

namespace {

constexpr size_t headerBytes = 18;
// Size in words and function of a record.
constexpr size_t recordHead = 6;

// Returns false only when the chain is malformed: a record shorter than its 3-word head, or one
// whose size runs past the data. A false return from `f` or an META_EOF record ends the walk
// early, and that still counts as success.
template <class F> bool forEachRecord(const Bytes& all, F&& f) {
    uint64_t offset = headerBytes;
    while (offset < all.size()) {
        uint32_t words = 0;
        uint16_t function = 0;
        Bytes record;
        if (!all.u32(offset, words) || !all.u16(offset + 4, function) || words < 3 ||
            !all.slice(offset, uint64_t(words) * 2, record))
            return false;
        if (!f(function, record) || function == win::META_EOF) return true;
        // The size is in 16-bit words, so a record of 5 words moves the offset on by 10 bytes.
        offset += uint64_t(words) * 2;
    }
    return true;
}

// The parameters of a record as 16-bit words; a read past the record clears `ok`.
class Words {
public:
    explicit Words(const Bytes& r) : r_(r) {}
    int16_t operator[](uint64_t i) {
        int16_t v = 0;
        // A failed read yields 0 and clears `ok`, so a caller can read every field first and test
        // `ok` once.
        if (!r_.i16(recordHead + 2 * i, v)) ok = false;
        return v;
    }
    uint16_t u(uint64_t i) { return static_cast<uint16_t>((*this)[i]); }
    // Reads two consecutive parameter words as one 32-bit value, such as a colour or a raster
    // operation.
    uint32_t u32(uint64_t i) {
        uint32_t v = 0;
        if (!r_.u32(recordHead + 2 * i, v)) ok = false;
        return v;
    }
    // The bytes from word `i` to the end of the record.
    Bytes rest(uint64_t i) {
        Bytes b;
        // The min keeps the length from wrapping when `i` lies past the end; the slice then fails
        // and `ok` is cleared.
        if (!r_.slice(recordHead + 2 * i,
                      r_.size() - std::min<uint64_t>(r_.size(), recordHead + 2 * i), b))
            ok = false;
        return b;
    }
    // The record has exactly `n` parameter words.
    bool has(uint64_t n) const { return r_.size() == recordHead + 2 * n; }
    bool ok = true;

private:
    Bytes r_;
};

bool readPoints(const Bytes& r, uint64_t offset, uint64_t count, std::vector<win::POINT>& out) {
    // Each point takes 4 bytes, x before y. Once `fits` succeeds the reads below cannot fail, so
    // their results are not checked.
    if (!r.fits(offset, count, 4)) return false;
    out.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i) {
        int16_t x = 0, y = 0;
        r.i16(offset + 4 * i, x);
        r.i16(offset + 4 * i + 2, y);
        out[i] = {x, y};
    }
    return true;
}

// Takes the lowest free slot, which keeps later select and delete indices in step with how the
// metafile numbered its objects.
bool createObject(Player& p, win::HGDIOBJ object) {
    const size_t slot = p.freeSlot();
    return p.putObject(slot, object);
}

bool createFont(Player& p, Words& w, const Bytes& r) {
    win::LOGFONTA font{};
    font.lfHeight = w[0];
    font.lfWidth = w[1];
    font.lfEscapement = w[2];
    font.lfOrientation = w[3];
    font.lfWeight = w[4];
    // The five reads above set `ok` to false on a short record and yield zeros; this check stops a
    // font being made from them.
    if (!w.ok || !r.fits(recordHead + 10, 8)) return false;
    const uint8_t* b = r.data() + recordHead + 10;
    font.lfItalic = b[0];
    font.lfUnderline = b[1];
    font.lfStrikeOut = b[2];
    font.lfCharSet = b[3];
    font.lfOutPrecision = b[4];
    font.lfClipPrecision = b[5];
    font.lfQuality = b[6];
    font.lfPitchAndFamily = b[7];
    const uint64_t faceAt = recordHead + 18;
    // At most LF_FACESIZE - 1 bytes are copied into the zeroed LOGFONT, so the face name always
    // stays terminated. A record with no face bytes copies nothing.
    const size_t faceBytes =
        faceAt < r.size() ? std::min<size_t>(r.size() - faceAt, win::LF_FACESIZE - 1) : 0;
    std::memcpy(font.lfFaceName, r.data() + faceAt, faceBytes);
    return createObject(p, win::CreateFontIndirectA(&font));
}

// Text as the system code page's bytes: `count` bytes from `offset`, padded to whole words.
bool readText(const Bytes& r, uint64_t offset, uint64_t count, std::string& out) {
    Bytes text;
    if (!r.slice(offset, count, text)) return false;
    out.assign(reinterpret_cast<const char*>(text.data()), text.size());
    return true;
}

bool playExtTextOut(Player& p, Words& w, const Bytes& r) {
    const int y = w[0], x = w[1];
    const uint16_t count = w.u(2), options = w.u(3);
    if (!w.ok) return false;
    uint64_t at = recordHead + 8;
    win::RECT rect{};
    const bool boxed = options & (win::ETO_OPAQUE | win::ETO_CLIPPED);
    if (boxed) {
        // The box lies in words 4 to 7 as left, top, right, bottom, and exists only when one of
        // these two flags is set.
        rect = {w[4], w[5], w[6], w[7]};
        at += 8;
    }
    std::string text;
    if (!w.ok || !readText(r, at, count, text)) return false;
    // The text is padded to whole words, so 5 characters advance the offset by 6 bytes.
    at += count + (count & 1);
    std::vector<win::INT> dx;
    // The spacing array is optional: when the record lacks 2 bytes per character, GDI gets null
    // and uses its default spacing.
    if (count > 0 && r.fits(at, count, 2)) {
        dx.resize(count);
        for (size_t i = 0; i < dx.size(); ++i) {
            int16_t v = 0;
            r.i16(at + 2 * i, v);
            dx[i] = v;
        }
    }
    // Only the opaque and clipped flags are passed on; every other option bit in the record is
    // dropped.
    const win::UINT kept = options & (win::ETO_OPAQUE | win::ETO_CLIPPED);
    return win::ExtTextOutA(p.dc(), x, y, kept, boxed ? &rect : nullptr, text.data(), count,
                            dx.empty() ? nullptr : dx.data()) != win::FALSE;
}

// A blit record without a bitmap has one word more than its function's parameter count byte
// says; it then paints with the brush only.
bool withoutBitmap(uint16_t function, const Bytes& r) {
    // A high byte of n means a record without a bitmap spans n + 3 words, which is 2(n + 3) bytes
    // including the 3-word head.
    return r.size() == 2 * (uint64_t(function >> 8) + 3);
}

// Source rows of these blits count from the top of the source; StretchDIBits counts them from
// the bitmap's first stored row.
int firstRow(const Dib& dib, int top, int height) {
    // A positive biHeight stores the rows bottom-up. For a 100-row bitmap, top 10 and height 20,
    // the first stored row to use is 100 - 10 - 20 = 70.
    return dib.header()->bmiHeader.biHeight > 0 ? dib.height() - top - height : top;
}

bool playDibBlit(Player& p, uint16_t function, Words& w, const Bytes& r) {
    const uint32_t rop = w.u32(0);
    if (function == win::META_DIBBITBLT) {
        if (withoutBitmap(function, r)) {
            const int h = w[4], wd = w[5], y = w[6], x = w[7];
            return w.ok && win::PatBlt(p.dc(), x, y, wd, h, rop) != win::FALSE;
        }
        // A plain blit copies 1:1, so the source width and height equal the destination's, and the
        // packed bitmap begins at word 8.
        const int ySrc = w[2], xSrc = w[3], h = w[4], wd = w[5], y = w[6], x = w[7];
        Dib dib;
        if (!w.ok || !readPackedDib(w.rest(8), dib)) return false;
        return win::StretchDIBits(p.dc(), x, y, wd, h, xSrc, firstRow(dib, ySrc, h), wd, h,
                                  dib.bits.data(), dib.header(), win::DIB_RGB_COLORS, rop) != 0;
    }
    if (withoutBitmap(function, r)) {
        const int h = w[7], wd = w[8], y = w[9], x = w[10];
        return w.ok && win::PatBlt(p.dc(), x, y, wd, h, rop) != win::FALSE;
    }
    // A stretch blit has its own source size in words 2 and 3; its bitmap begins at word 10.
    const int hSrc = w[2], wSrc = w[3], ySrc = w[4], xSrc = w[5];
    const int h = w[6], wd = w[7], y = w[8], x = w[9];
    Dib dib;
    if (!w.ok || !readPackedDib(w.rest(10), dib)) return false;
    return win::StretchDIBits(p.dc(), x, y, wd, h, xSrc, firstRow(dib, ySrc, hSrc), wSrc, hSrc,
                              dib.bits.data(), dib.header(), win::DIB_RGB_COLORS, rop) != 0;
}

bool playStretchDib(Player& p, Words& w) {
    const uint32_t rop = w.u32(0);
    const uint16_t usage = w.u(2);
    const int hSrc = w[3], wSrc = w[4], ySrc = w[5], xSrc = w[6];
    const int h = w[7], wd = w[8], y = w[9], x = w[10];
    Dib dib;
    // Only bitmaps carrying RGB colours are played; records whose usage is anything else fail.
    if (!w.ok || usage != win::DIB_RGB_COLORS || !readPackedDib(w.rest(11), dib)) return false;
    return win::StretchDIBits(p.dc(), x, y, wd, h, xSrc, ySrc, wSrc, hSrc, dib.bits.data(),
                              dib.header(), win::DIB_RGB_COLORS, rop) != 0;
}

bool playSetDibToDev(Player& p, Words& w) {
    const uint16_t usage = w.u(0), scans = w.u(1), start = w.u(2);
    const int ySrc = w[3], xSrc = w[4], h = w[5], wd = w[6], y = w[7], x = w[8];
    Dib dib;
    // Negative sizes are refused before the casts to DWORD below.
    if (!w.ok || usage != win::DIB_RGB_COLORS || h < 0 || wd < 0 || !readPackedDib(w.rest(9), dib))
        return false;
    return win::SetDIBitsToDevice(p.dc(), x, y, win::DWORD(wd), win::DWORD(h), xSrc, ySrc, start,
                                  scans, dib.bits.data(), dib.header(), win::DIB_RGB_COLORS) != 0;
}

bool changeMapping(Player& p, uint16_t function, Words& w, bool viewportFixed) {
    // A copy is changed, so a change that applyMapping rejects leaves the player's mapping as it
    // was.
    Mapping m = p.mapping();
    // These records store y before x: word 0 holds y and word 1 holds x, so SETWINDOWORG with
    // words 20, 10 sets the origin to (10, 20).
    const int a = w[0];
    if (function == win::META_SETMAPMODE) {
        if (!w.ok || a < win::MM_TEXT || a > win::MM_ANISOTROPIC) return false;
        // A scaled picture plays in the mapping it was wrapped with.
        if (viewportFixed) return true;
        m.mode = a;
        return p.applyMapping(m);
    }
    const int b = w[1];
    if (!w.ok) return false;
    const bool extent = function == win::META_SETWINDOWEXT || function == win::META_SETVIEWPORTEXT;
    // Extents only matter in the isotropic and anisotropic modes, so elsewhere they are accepted
    // and ignored.
    if (extent && !scaledMode(m.mode)) return true;
    switch (function) {
    case win::META_SETWINDOWORG:
        m.windowOrg = {b, a};
        break;
    case win::META_SETWINDOWEXT:
        m.windowExt = {b, a};
        break;
    case win::META_OFFSETWINDOWORG:
        m.windowOrg = {m.windowOrg.x + b, m.windowOrg.y + a};
        break;
    case win::META_SETVIEWPORTORG:
    case win::META_SETVIEWPORTEXT:
        // A scaled picture's viewport is its frame on the played rectangle.
        if (viewportFixed) return true;
        if (function == win::META_SETVIEWPORTORG)
            m.viewportOrg = {b, a};
        else
            m.viewportExt = {b, a};
        break;
    default:
        return false;
    }
    return p.applyMapping(m);
}

bool playRecord(Player& p, uint16_t function, const Bytes& r, bool viewportFixed) {
    const win::HDC dc = p.dc();
    Words w(r);
    // Holds the points read by the polygon and polyline cases.
    std::vector<win::POINT> points;
    switch (function) {
    case win::META_EOF:
        return true;
    case win::META_SETMAPMODE:
    case win::META_SETWINDOWORG:
    case win::META_SETWINDOWEXT:
    case win::META_OFFSETWINDOWORG:
    case win::META_SETVIEWPORTORG:
    case win::META_SETVIEWPORTEXT:
        return changeMapping(p, function, w, viewportFixed);
    case win::META_SETBKCOLOR: {
        const uint32_t c = w.u32(0);
        return w.ok && win::SetBkColor(dc, c) != win::CLR_INVALID;
    }
    case win::META_SETTEXTCOLOR: {
        const uint32_t c = w.u32(0);
        return w.ok && win::SetTextColor(dc, c) != win::CLR_INVALID;
    }
    case win::META_SETBKMODE: {
        const int mode = w[0];
        return w.ok && win::SetBkMode(dc, mode) != 0;
    }
    case win::META_SETPOLYFILLMODE: {
        const int mode = w[0];
        return w.ok && win::SetPolyFillMode(dc, mode) != 0;
    }
    case win::META_SETSTRETCHBLTMODE: {
        const int mode = w[0];
        return w.ok && win::SetStretchBltMode(dc, mode) != 0;
    }
    case win::META_SETTEXTALIGN: {
        const win::UINT align = w.u(0);
        // The result of SetTextAlign is not consulted; only a short record makes this fail.
        if (w.ok) win::SetTextAlign(dc, align);
        return w.ok;
    }
    case win::META_MOVETO:
    case win::META_LINETO: {
        const int y = w[0], x = w[1];
        if (!w.ok) return false;
        // These go through the Player, so they respect the metafile's mapping and extend an open
        // path.
        return function == win::META_MOVETO ? p.moveTo(x, y) : p.lineTo(x, y);
    }
    case win::META_SETPIXEL: {
        const uint32_t c = w.u32(0);
        const int y = w[2], x = w[3];
        return w.ok && win::SetPixel(dc, x, y, c) != win::CLR_INVALID;
    }
    case win::META_INTERSECTCLIPRECT:
    case win::META_EXCLUDECLIPRECT: {
        const int bottom = w[0], right = w[1], top = w[2], left = w[3];
        if (!w.ok) return false;
        return function == win::META_INTERSECTCLIPRECT ? p.intersectClip(left, top, right, bottom)
                                                       : p.excludeClip(left, top, right, bottom);
    }
    case win::META_RECTANGLE:
    case win::META_ELLIPSE: {
        const int bottom = w[0], right = w[1], top = w[2], left = w[3];
        if (!w.ok) return false;
        return function == win::META_RECTANGLE ? p.rectangle(left, top, right, bottom)
                                               : p.ellipse(left, top, right, bottom);
    }
    case win::META_ROUNDRECT: {
        const int h = w[0], wd = w[1], bottom = w[2], right = w[3], top = w[4], left = w[5];
        // RoundRect, and the arc shapes below, are drawn straight onto the device context and
        // never become part of an open path.
        return w.ok && win::RoundRect(dc, left, top, right, bottom, wd, h) != win::FALSE;
    }
    case win::META_ARC:
    case win::META_PIE:
    case win::META_CHORD: {
        const int ye = w[0], xe = w[1], ys = w[2], xs = w[3];
        const int bottom = w[4], right = w[5], top = w[6], left = w[7];
        if (!w.ok) return false;
        const auto shape = function == win::META_ARC   ? win::Arc
                           : function == win::META_PIE ? win::Pie
                                                       : win::Chord;
        return shape(dc, left, top, right, bottom, xs, ys, xe, ye) != win::FALSE;
    }
    case win::META_POLYGON:
    case win::META_POLYLINE: {
        const uint16_t count = w.u(0);
        if (!w.ok || !readPoints(r, recordHead + 2, count, points)) return false;
        return function == win::META_POLYGON ? p.polygon(points) : p.polyline(points);
    }
    case win::META_POLYPOLYGON: {
        const uint16_t figures = w.u(0);
        if (!w.ok || !r.fits(recordHead + 2, figures, 2)) return false;
        // Each figure's point count is one word, read from words 1 to `figures`; the points follow
        // right after those words.
        std::vector<win::INT> counts(figures);
        uint64_t total = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            counts[i] = w.u(1 + i);
            // The total is a 64-bit sum, so even 65535 counts of 65535 points cannot overflow
            // before readPoints checks the record's length.
            total += uint64_t(counts[i]);
        }
        return readPoints(r, recordHead + 2 + 2 * uint64_t(figures), total, points) &&
               p.polyPolygon(points, counts);
    }
    case win::META_SAVEDC:
        p.save();
        return true;
    case win::META_RESTOREDC: {
        const int level = w[0];
        return w.ok && p.restore(level);
    }
    case win::META_SELECTOBJECT:
    // Region slots hold null placeholders, so selecting a clip region goes through the same object
    // path as any other selection.
    case win::META_SELECTCLIPREGION: {
        const uint16_t index = w.u(0);
        return w.ok && p.selectObject(index);
    }
    case win::META_DELETEOBJECT: {
        const uint16_t index = w.u(0);
        return w.ok && p.deleteObject(index);
    }
    case win::META_CREATEPENINDIRECT: {
        const uint16_t style = w.u(0);
        const int width = w[1];
        // The pen width lies in word 1, word 2 is skipped, and the colour follows in words 3 and
        // 4.
        const uint32_t color = w.u32(3);
        return w.ok && createObject(p, win::CreatePen(style, width, color));
    }
    case win::META_CREATEBRUSHINDIRECT: {
        const uint16_t style = w.u(0);
        const uint32_t color = w.u32(1);
        const uint16_t hatch = w.u(3);
        if (!w.ok) return false;
        const win::LOGBRUSH brush{style, color, hatch};
        win::HBRUSH made = win::CreateBrushIndirect(&brush);
        // Hatched brushes are drawn in their colour.
        if (made == nullptr && style != win::BS_NULL) made = win::CreateSolidBrush(color);
        return createObject(p, made);
    }
    case win::META_CREATEFONTINDIRECT:
        return createFont(p, w, r);
    case win::META_CREATEPALETTE:
    case win::META_CREATEPATTERNBRUSH:
    case win::META_DIBCREATEPATTERNBRUSH:
    case win::META_CREATEREGION:
        // Objects the player does not draw with still take their slot, so that later indices
        // name the right objects.
        return createObject(p, nullptr);
    case win::META_TEXTOUT: {
        const uint16_t count = w.u(0);
        std::string text;
        if (!w.ok || !readText(r, recordHead + 2, count, text)) return false;
        // The count word and the word-padded text come first: 5 characters give (2 + 5 + 1) / 2 =
        // 4, so y is word 4 and x is word 5.
        const uint64_t after = (2 + uint64_t(count) + (count & 1)) / 2;
        const int y = w[after], x = w[after + 1];
        return w.ok && win::TextOutA(dc, x, y, text.data(), count) != win::FALSE;
    }
    case win::META_EXTTEXTOUT:
        return playExtTextOut(p, w, r);
    case win::META_PATBLT: {
        const uint32_t rop = w.u32(0);
        // Word 1 is skipped here; the rectangle is given as height, width, y and x.
        const int h = w[2], wd = w[3], y = w[4], x = w[5];
        return w.ok && win::PatBlt(dc, x, y, wd, h, rop) != win::FALSE;
    }
    case win::META_DIBBITBLT:
    case win::META_DIBSTRETCHBLT:
        return playDibBlit(p, function, w, r);
    case win::META_STRETCHDIB:
        return playStretchDib(p, w);
    case win::META_SETDIBTODEV:
        return playSetDibToDev(p, w);
    default:
        // Records the player does not draw are passed over.
        return true;
    }
}

} // namespace

std::shared_ptr<Metafile> readWindows(const uint8_t* data, size_t size) {
    if (data == nullptr) return nullptr;
    const Bytes all(data, size);
    uint16_t type = 0, headerWords = 0, objects = 0;
    // The header's size must be exactly 9 words; the object slot count lies at byte 10.
    if (!all.u16(0, type) || (type != 1 && type != 2) || !all.u16(2, headerWords) ||
        headerWords != headerBytes / 2 || !all.u16(10, objects))
        return nullptr;
    win::DWORD records = 0;
    // Only checks the chain is whole; the count also includes the closing META_EOF record.
    if (!forEachRecord(all, [&records](uint16_t, const Bytes&) { return ++records, true; }))
        return nullptr;
    auto m = std::make_shared<Metafile>();
    m->header.nRecords = records;
    m->format = Metafile::Format::Windows;
    m->bytes.assign(data, data + size);
    m->objectSlots = objects;
    return m;
}

bool playWindows(const Metafile& m, win::HDC dc, const win::RECT& rect) {
    Mapping initial;
    initial.mode = m.mapMode;
    // Without scaling, the metafile's device units land on the device context 1:1, offset to the
    // rectangle's corner.
    QTransform frameToDc = QTransform::fromTranslate(rect.left, rect.top);
    const bool scaled = m.mapMode == win::MM_ANISOTROPIC || m.mapMode == win::MM_ISOTROPIC;
    if (scaled) {
        // The window starts as the frame; the metafile's own window then maps onto it.
        const win::SIZE frame = {std::abs(m.extent.cx), std::abs(m.extent.cy)};
        initial.windowExt = initial.viewportExt = frame;
        // The frame is stretched onto the rectangle: an extent of 1000 by 500 played into a 200 by
        // 100 rectangle scales both axes by 0.2.
        frameToDc = QTransform::fromScale((double(rect.right) - rect.left) / frame.cx,
                                          (double(rect.bottom) - rect.top) / frame.cy) *
                    frameToDc;
    }
    Player p(dc, frameToDc, QPointF(m.pixelsPerMmX, m.pixelsPerMmY), m.objectSlots, initial);
    if (!p.ready()) return false;
    // Every record is played even after one fails; the failure only marks the player. The walk's
    // result is ignored because the chain was checked when it was loaded.
    forEachRecord(Bytes(m.bytes.data(), m.bytes.size()), [&](uint16_t function, const Bytes& r) {
        if (!playRecord(p, function, r, scaled)) p.fail();
        return true;
    });
    return p.ok();
}

} // namespace platform::metafile
