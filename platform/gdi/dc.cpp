// Device contexts, object selection and lifetime, stock objects and the simple state values.
#include "platform/gdi/dc.h"
#include "platform/gdi.h"
#include "platform/gdi/text_objects.h"

#include <QPainter>

#include <cstring>
#include <utility>

namespace platform::gdi {

namespace {

// Screen and memory DCs report this resolution and use it for their millimetre sizes.
constexpr int screenDpi = 96;
// GetDeviceCaps gives this bit depth for every DC, including memory DCs that hold other bitmaps.
constexpr int screenBits = 24;
// A screen size for the answers GDI gives about the display.
constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;

// The table is indexed by GetStockObject's index. Indexes that are not filled keep id 0.
struct Stock {
    Id objects[win::DEFAULT_GUI_FONT + 1] = {};
    // This is the 1×1 monochrome bitmap every memory DC starts with. GetStockObject cannot return
    // it.
    Id defaultBitmap = 0;
};

// No checks are made here; CreatePen and ExtCreatePen clamp and mask their values before calling
// it.
Id makePen(int style, int width, win::COLORREF color, bool stock) {
    auto pen = std::make_shared<Pen>();
    pen->style = static_cast<win::DWORD>(style);
    pen->width = width;
    pen->color = color;
    return addObject(Kind::Pen, pen, stock);
}

Id makeBrush(win::UINT style, win::COLORREF color, bool stock) {
    auto brush = std::make_shared<Brush>();
    brush->style = style;
    brush->color = color & 0x00FFFFFF;
    return addObject(Kind::Brush, brush, stock);
}

const Stock& stock() {
    // The static is built once, on the first call. Every object is registered as stock, so
    // DeleteObject reports success for it without removing it.
    static const Stock s = [] {
        Stock st;
        st.objects[win::WHITE_BRUSH] = makeBrush(win::BS_SOLID, 0xFFFFFF, true);
        st.objects[win::LTGRAY_BRUSH] = makeBrush(win::BS_SOLID, 0xC0C0C0, true);
        st.objects[win::GRAY_BRUSH] = makeBrush(win::BS_SOLID, 0x808080, true);
        st.objects[win::DKGRAY_BRUSH] = makeBrush(win::BS_SOLID, 0x404040, true);
        st.objects[win::BLACK_BRUSH] = makeBrush(win::BS_SOLID, 0, true);
        st.objects[win::NULL_BRUSH] = makeBrush(win::BS_NULL, 0, true);
        st.objects[win::WHITE_PEN] = makePen(win::PS_SOLID, 0, 0xFFFFFF, true);
        st.objects[win::BLACK_PEN] = makePen(win::PS_SOLID, 0, 0, true);
        st.objects[win::NULL_PEN] = makePen(win::PS_NULL, 0, 0, true);
        // One font object serves all three font indexes.
        const Id font = addObject(Kind::Font, makeDefaultFont(), true);
        st.objects[win::SYSTEM_FONT] = font;
        st.objects[win::DEVICE_DEFAULT_FONT] = font;
        st.objects[win::DEFAULT_GUI_FONT] = font;
        auto palette = std::make_shared<Palette>();
        palette->entries = {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};
        st.objects[win::DEFAULT_PALETTE] = addObject(Kind::Palette, palette, true);
        auto bitmap = makeSurface(1, 1, 1, false);
        bitmap->monochrome = true;
        bitmap->palette = {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};
        st.defaultBitmap = addObject(Kind::Bitmap, bitmap, true);
        return st;
    }();
    return s;
}

template <class T> Selected<T> selectedStock(Id id, Kind kind) {
    return Selected<T>{id, find<T>(id, kind)};
}

// Every DC starts with the black pen, white brush, system font and default palette. Only memory
// DCs get the default bitmap, which is not marked as selected because it is stock.
std::shared_ptr<Dc> makeDc(Device device) {
    auto dc = std::make_shared<Dc>();
    dc->device = device;
    const Stock& s = stock();
    dc->state.pen = selectedStock<Pen>(s.objects[win::BLACK_PEN], Kind::Pen);
    dc->state.brush = selectedStock<Brush>(s.objects[win::WHITE_BRUSH], Kind::Brush);
    dc->state.font = selectedStock<FontObject>(s.objects[win::SYSTEM_FONT], Kind::Font);
    dc->state.palette = selectedStock<Palette>(s.objects[win::DEFAULT_PALETTE], Kind::Palette);
    if (device == Device::Memory)
        dc->state.bitmap = selectedStock<Surface>(s.defaultBitmap, Kind::Bitmap);
    return dc;
}

// Bitmaps held by a DC that goes away become free for selection elsewhere.
void releaseBitmaps(Dc& dc, Id dcId) {
    // A bitmap is freed only if it is still marked for this DC. Saved states are checked too,
    // because RestoreDC can bring their bitmaps back.
    auto release = [dcId](Selected<Surface>& b) {
        if (b.object && b.object->selectedIn == dcId) b.object->selectedIn = 0;
    };
    release(dc.state.bitmap);
    for (auto& s : dc.saved)
        release(s.bitmap);
}

} // namespace

std::shared_ptr<Dc> findDc(win::HDC dc) {
    return find<Dc>(idOf(dc), Kind::Dc);
}

win::HDC createPageDc(std::shared_ptr<PageDevice> page) {
    auto dc = makeDc(Device::Page);
    dc->page = std::move(page);
    return handleOf<win::HDC>(addObject(Kind::Dc, dc));
}

// Outside MM_TEXT, the scale is viewport extent over window extent. A window extent of 1000 with a
// viewport extent of 96 gives 0.096, and device = viewportOrg + (logical - windowOrg) × scale.
QTransform Dc::toDevice() const {
    const DcState& s = state;
    double sx = 1, sy = 1;
    if (s.mapMode != win::MM_TEXT) {
        sx = static_cast<double>(s.viewportExt.cx) / s.windowExt.cx;
        sy = static_cast<double>(s.viewportExt.cy) / s.windowExt.cy;
    }
    const QTransform mapping(sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx,
                             s.viewportOrg.y - s.windowOrg.y * sy);
    // Without a world transform the product with the identity would be the mapping itself.
    if (s.graphicsMode != win::GM_ADVANCED) return mapping;
    const QTransform world(s.world.eM11, s.world.eM12, s.world.eM21, s.world.eM22, s.world.eDx,
                           s.world.eDy);
    // In Qt's row-vector order this applies the world transform first and the mapping second.
    return world * mapping;
}

// A memory DC's size is its bitmap's, and empty with no bitmap. A page DC's size is its page's.
// Screen DCs, and page DCs without a page, get the fixed screen size.
QRect Dc::bounds() const {
    if (device == Device::Memory) {
        const Surface* s = surface();
        return s ? QRect(0, 0, s->width, s->height) : QRect();
    }
    if (device == Device::Page && page) return QRect(0, 0, page->width, page->height);
    return QRect(0, 0, screenWidth, screenHeight);
}

QRegion Dc::drawable() const {
    QRegion area(bounds());
    return state.clipped ? area.intersected(state.clip) : area;
}

// This succeeds only for a single-rectangle clip. The rectangle is bounds intersected with the
// clip, and it must be non-empty.
bool Dc::drawableRect(QRect& out) const {
    out = bounds();
    if (state.clipped) {
        if (state.clip.rectCount() != 1) return false;
        out &= state.clip.boundingRect();
    }
    return !out.isEmpty();
}

} // namespace platform::gdi

using namespace platform::gdi;

namespace win {

HDC GetDC(HWND) {
    // The window is ignored; every call makes a new screen DC.
    return handleOf<HDC>(addObject(Kind::Dc, makeDc(Device::Screen)));
}

int ReleaseDC(HWND, HDC dc) {
    auto d = findDc(dc);
    // Only screen DCs are released here. They never hold bitmaps, so none are freed.
    if (!d || d->device != Device::Screen) return 0;
    removeObject(idOf(dc));
    return 1;
}

HDC CreateCompatibleDC(HDC reference) {
    // The reference DC is only checked. The new memory DC does not depend on it.
    if (reference != nullptr && !findDc(reference)) return nullptr;
    return handleOf<HDC>(addObject(Kind::Dc, makeDc(Device::Memory)));
}

BOOL DeleteDC(HDC dc) {
    auto d = findDc(dc);
    if (!d) return FALSE;
    // Bitmaps are freed before the DC goes, so they can be selected elsewhere or deleted.
    releaseBitmaps(*d, idOf(dc));
    removeObject(idOf(dc));
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    auto d = findDc(dc);
    if (!d) return 0;
    const PageDevice* page = d->device == Device::Page ? d->page.get() : nullptr;
    // Page DCs use the page's resolution; all others use screenDpi.
    const int dpiX = page ? page->dpiX : screenDpi;
    const int dpiY = page ? page->dpiY : screenDpi;
    const QRect area = d->bounds();
    switch (index) {
    case TECHNOLOGY:
        return page ? DT_RASPRINTER : DT_RASDISPLAY;
    case LOGPIXELSX:
        return dpiX;
    case LOGPIXELSY:
        return dpiY;
    case HORZRES:
        return area.width();
    case VERTRES:
        return area.height();
    case HORZSIZE:
        // The size is in millimetres, rounded: 1920 pixels at 96 dpi give 508.
        return static_cast<int>(area.width() * 25.4 / dpiX + 0.5);
    case VERTSIZE:
        return static_cast<int>(area.height() * 25.4 / dpiY + 0.5);
    case BITSPIXEL:
        // A memory DC answers for the device it is compatible with, whatever bitmap it holds.
        return screenBits;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // In GDI's meaning, -1 reports more than 8 bits per pixel.
        return -1;
    case SIZEPALETTE:
        return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DI_BITMAP | RC_DIBTODEV;
    case PHYSICALWIDTH:
        return page ? page->physicalWidth : 0;
    case PHYSICALHEIGHT:
        return page ? page->physicalHeight : 0;
    case PHYSICALOFFSETX:
        return page ? page->offsetX : 0;
    case PHYSICALOFFSETY:
        return page ? page->offsetY : 0;
    default:
        return 0;
    }
}

int SaveDC(HDC dc) {
    auto d = findDc(dc);
    if (!d) return 0;
    // The whole state is copied. The new depth is returned as the level, so the first save is 1.
    d->saved.push_back(d->state);
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
    auto d = findDc(dc);
    if (!d) return FALSE;
    const int depth = static_cast<int>(d->saved.size());
    // Negative levels count back from the newest save: with depth 3, level -1 gives 3 and level -3
    // gives 1. Restoring also drops that save and every later one.
    const int target = level < 0 ? depth + level + 1 : level;
    if (level == 0 || target < 1 || target > depth) return FALSE;
    Selected<Surface> before = d->state.bitmap;
    d->state = d->saved[static_cast<size_t>(target - 1)];
    d->saved.resize(static_cast<size_t>(target - 1));
    // The bitmap selected before is freed only if it changed and is still marked for this DC.
    if (before.object && before.object != d->state.bitmap.object &&
        before.object->selectedIn == idOf(dc))
        before.object->selectedIn = 0;
    // The restored bitmap is marked again as selected here. Stock bitmaps never are.
    if (d->state.bitmap.object && !isStock(d->state.bitmap.id))
        d->state.bitmap.object->selectedIn = idOf(dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    auto d = findDc(dc);
    const Id id = idOf(object);
    if (!d) return nullptr;
    DcState& s = d->state;
    switch (kindOf(id)) {
    case Kind::Pen: {
        const Id old = s.pen.id;
        s.pen = {id, find<Pen>(id, Kind::Pen)};
        return handleOf<HGDIOBJ>(old);
    }
    case Kind::Brush: {
        const Id old = s.brush.id;
        s.brush = {id, find<Brush>(id, Kind::Brush)};
        return handleOf<HGDIOBJ>(old);
    }
    case Kind::Font: {
        const Id old = s.font.id;
        s.font = {id, find<FontObject>(id, Kind::Font)};
        return handleOf<HGDIOBJ>(old);
    }
    case Kind::Bitmap: {
        // Bitmaps go only into memory DCs. A non-stock bitmap already selected in another DC is
        // refused with HGDI_ERROR.
        auto bitmap = find<Surface>(id, Kind::Bitmap);
        if (d->device != Device::Memory) return HGDI_ERROR;
        const bool stockBitmap = isStock(id);
        if (!stockBitmap && bitmap->selectedIn != 0 && bitmap->selectedIn != idOf(dc))
            return HGDI_ERROR;
        const Id old = s.bitmap.id;
        if (s.bitmap.object && s.bitmap.object->selectedIn == idOf(dc))
            s.bitmap.object->selectedIn = 0;
        s.bitmap = {id, bitmap};
        // Stock bitmaps are never marked, so any number of DCs can hold the default bitmap.
        if (!stockBitmap) bitmap->selectedIn = idOf(dc);
        return handleOf<HGDIOBJ>(old);
    }
    case Kind::Region: {
        // Regions go to SelectClipRgn, and its region-kind result comes back in place of an object
        // handle.
        const int kind = SelectClipRgn(dc, static_cast<HRGN>(object));
        return handleOf<HGDIOBJ>(static_cast<Id>(kind));
    }
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    const Id id = idOf(object);
    const Kind kind = kindOf(id);
    // DCs and unknown handles cannot be deleted here. Stock objects report success without being
    // removed.
    if (kind == Kind::None || kind == Kind::Dc) return FALSE;
    if (isStock(id)) return TRUE;
    // A bitmap still selected in a DC cannot be deleted.
    if (kind == Kind::Bitmap && find<Surface>(id, Kind::Bitmap)->selectedIn != 0) return FALSE;
    removeObject(id);
    return TRUE;
}

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index > win::DEFAULT_GUI_FONT) return nullptr;
    return handleOf<HGDIOBJ>(stock().objects[index]);
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    auto d = findDc(dc);
    if (!d) return nullptr;
    switch (type) {
    case OBJ_PEN:
        return handleOf<HGDIOBJ>(d->state.pen.id);
    case OBJ_BRUSH:
        return handleOf<HGDIOBJ>(d->state.brush.id);
    case OBJ_FONT:
        return handleOf<HGDIOBJ>(d->state.font.id);
    case OBJ_BITMAP:
        return handleOf<HGDIOBJ>(d->state.bitmap.id);
    case OBJ_PAL:
        return handleOf<HGDIOBJ>(d->state.palette.id);
    default:
        return nullptr;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    const Id id = idOf(object);
    switch (kindOf(id)) {
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Region:
        return OBJ_REGION;
    case Kind::Palette:
        return OBJ_PAL;
    case Kind::Dc:
        // Screen and page DCs both report OBJ_DC.
        return find<Dc>(id, Kind::Dc)->device == Device::Memory ? OBJ_MEMDC : OBJ_DC;
    default:
        return 0;
    }
}

namespace {

int copyOut(const void* record, int recordSize, int size, void* buffer) {
    // A null buffer asks for the size. A buffer that is too small gets 0 and nothing is copied.
    if (buffer == nullptr) return recordSize;
    if (size < recordSize) return 0;
    std::memcpy(buffer, record, static_cast<size_t>(recordSize));
    return recordSize;
}

int objectInfo(HGDIOBJ object, int size, void* buffer, bool wide) {
    const Id id = idOf(object);
    if (size < 0) return 0;
    switch (kindOf(id)) {
    case Kind::Bitmap: {
        auto s = find<Surface>(id, Kind::Bitmap);
        BITMAP bm{};
        bm.bmWidth = s->width;
        bm.bmHeight = s->height;
        // DIB sections report their real stride. Other bitmaps report the 2-byte padded row, as
        // CreateBitmap pads: width 10 at 24 bits gives 30 bytes.
        bm.bmWidthBytes = s->dibSection
                              ? s->stride
                              : static_cast<LONG>(((s->width * s->bitsPerPixel + 15) / 16) * 2);
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(s->bitsPerPixel);
        bm.bmBits = s->dibSection ? s->bits : nullptr;
        // A DIBSECTION is returned only with a buffer big enough for it. A null-buffer size query,
        // or a smaller buffer, gets the BITMAP record.
        if (s->dibSection && buffer != nullptr && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = s->width;
            ds.dsBmih.biHeight = s->topDown ? -s->height : s->height;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = static_cast<WORD>(s->bitsPerPixel);
            ds.dsBmih.biCompression = s->compression;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(s->stride) * static_cast<DWORD>(s->height);
            ds.dsBmih.biClrUsed = static_cast<DWORD>(s->palette.size());
            std::memcpy(ds.dsBitfields, s->masks, sizeof(ds.dsBitfields));
            return copyOut(&ds, sizeof(ds), size, buffer);
        }
        return copyOut(&bm, sizeof(bm), size, buffer);
    }
    case Kind::Pen: {
        auto p = find<Pen>(id, Kind::Pen);
        LOGPEN lp{static_cast<UINT>(p->style), {p->width, 0}, p->color};
        return copyOut(&lp, sizeof(lp), size, buffer);
    }
    case Kind::Brush: {
        auto b = find<Brush>(id, Kind::Brush);
        LOGBRUSH lb{b->style, b->color, 0};
        return copyOut(&lb, sizeof(lb), size, buffer);
    }
    case Kind::Palette: {
        auto p = find<Palette>(id, Kind::Palette);
        // For a palette, only the entry count is returned.
        const WORD count = static_cast<WORD>(p->entries.size());
        return copyOut(&count, sizeof(count), size, buffer);
    }
    case Kind::Font:
        return fontInfo(*find<FontObject>(id, Kind::Font), size, buffer, wide);
    default:
        return 0;
    }
}

} // namespace

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
    return objectInfo(object, size, buffer, false);
}
int GetObjectW(HGDIOBJ object, int size, void* buffer) {
    return objectInfo(object, size, buffer, true);
}
// GetObject gives the same answers as GetObjectA.
int GetObject(HGDIOBJ object, int size, void* buffer) {
    return objectInfo(object, size, buffer, false);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    // Only version 0x300 with at least one entry is accepted.
    if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0)
        return nullptr;
    auto p = std::make_shared<Palette>();
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return handleOf<HPALETTE>(addObject(Kind::Palette, p));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    auto d = findDc(dc);
    auto p = find<Palette>(idOf(palette), Kind::Palette);
    if (!d || !p) return nullptr;
    const Id old = d->state.palette.id;
    d->state.palette = {idOf(palette), p};
    return handleOf<HPALETTE>(old);
}

UINT RealizePalette(HDC dc) {
    // Nothing is realized: a valid DC gets 0 and an unknown one gets GDI_ERROR.
    return findDc(dc) ? 0 : GDI_ERROR;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    const int kind = style & PS_STYLE_MASK;
    if (kind > PS_INSIDEFRAME) return nullptr;
    // Styles past PS_INSIDEFRAME are refused. A negative width becomes 0, and the colour loses its
    // high byte.
    return handleOf<HPEN>(makePen(style, width < 0 ? 0 : width, color & 0x00FFFFFF, false));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (pen == nullptr) return nullptr;
    // Only the x part of lopnWidth is used.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles) {
    // Up to 16 style entries are accepted, and a nonzero count needs an array.
    if (brush == nullptr || (styleCount > 0 && styles == nullptr) || styleCount > 16)
        return nullptr;
    // Cosmetic pens must have width 1.
    if ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1) return nullptr;
    if (width > 0x7FFFFFFF) return nullptr;
    // A BS_NULL brush gives a PS_NULL pen. Otherwise the whole style value is kept, and only the
    // brush's colour is used.
    const Id id = makePen(brush->lbStyle == BS_NULL ? PS_NULL : static_cast<int>(style),
                          static_cast<int>(width), brush->lbColor & 0x00FFFFFF, false);
    if (styleCount > 0) find<Pen>(id, Kind::Pen)->userStyle.assign(styles, styles + styleCount);
    return handleOf<HPEN>(id);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return handleOf<HBRUSH>(makeBrush(BS_SOLID, color, false));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    // Only solid and null brushes can be made.
    if (brush == nullptr || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL))
        return nullptr;
    return handleOf<HBRUSH>(makeBrush(brush->lbStyle, brush->lbColor, false));
}

// --- State values ----------------------------------------------------------------------------

namespace {

template <class T, class F> T swapState(HDC dc, T failure, F&& member) {
    auto d = findDc(dc);
    if (!d) return failure;
    // Setters pass lambdas that use std::exchange, so they return the previous value. An unknown
    // DC gets the failure value.
    return member(d->state);
}

} // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return swapState(dc, CLR_INVALID, [color](DcState& s) {
        return std::exchange(s.textColor, color & 0x00FFFFFF);
    });
}
COLORREF GetTextColor(HDC dc) {
    return swapState(dc, CLR_INVALID, [](DcState& s) { return s.textColor; });
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return swapState(dc, CLR_INVALID,
                     [color](DcState& s) { return std::exchange(s.bkColor, color & 0x00FFFFFF); });
}
COLORREF GetBkColor(HDC dc) {
    return swapState(dc, CLR_INVALID, [](DcState& s) { return s.bkColor; });
}
int SetBkMode(HDC dc, int mode) {
    // An invalid mode returns 0 without touching the DC, the same answer as an unknown DC.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return swapState(dc, 0, [mode](DcState& s) { return std::exchange(s.bkMode, mode); });
}
int GetBkMode(HDC dc) {
    return swapState(dc, 0, [](DcState& s) { return s.bkMode; });
}
int SetPolyFillMode(HDC dc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return swapState(dc, 0, [mode](DcState& s) { return std::exchange(s.polyFillMode, mode); });
}
int GetPolyFillMode(HDC dc) {
    return swapState(dc, 0, [](DcState& s) { return s.polyFillMode; });
}
UINT SetTextAlign(HDC dc, UINT align) {
    // Any alignment value is stored without checks.
    return swapState(dc, GDI_ERROR,
                     [align](DcState& s) { return std::exchange(s.textAlign, align); });
}
UINT GetTextAlign(HDC dc) {
    return swapState(dc, GDI_ERROR, [](DcState& s) { return s.textAlign; });
}
int SetStretchBltMode(HDC dc, int mode) {
    // Modes from BLACKONWHITE to HALFTONE are accepted. HALFTONE makes shrinking blits average
    // source blocks.
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return swapState(dc, 0, [mode](DcState& s) { return std::exchange(s.stretchMode, mode); });
}
int GetStretchBltMode(HDC dc) {
    return swapState(dc, 0, [](DcState& s) { return s.stretchMode; });
}

BOOL GdiFlush() {
    // Drawing is never batched, so there is nothing to flush.
    return TRUE;
}

} // namespace win
